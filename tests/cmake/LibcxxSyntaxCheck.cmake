# Compiles the project's own sources syntax-only with clang and libc++, the standard library
# of Apple's toolchain, which lacks parts of C++17 that libstdc++ has (floating-point
# from_chars, for one). Each source gets the include folders and definitions the real build
# gives it, taken from that build's compile database. The sources compile in parallel,
# through a small Ninja file in the scratch folder, JOBS at a time (2 unless given), which
# the test tells CTest it takes. Without clang or libc++'s headers it says which is
# missing and CTest counts it skipped; any other failure, of a first probe too, fails it.
#
# Reading the framework's headers takes most of each compilation, so the sources that
# include them anyway (directly or through the project's headers) share them precompiled,
# one header per set of flags. A source that reaches no framework header compiles on its
# own, so that a standard header it forgets to include is missed as on Apple's toolchain.
#
#   cmake -DCOMPILE_DATABASE=.../compile_commands.json -DSOURCE_DIR=... -DSCRATCH_DIR=...
#         -DSOURCE_FOLDERS="src;host" [-DJOBS=2] -P LibcxxSyntaxCheck.cmake

cmake_minimum_required(VERSION 3.22)

foreach(_argument IN ITEMS COMPILE_DATABASE SOURCE_DIR SCRATCH_DIR SOURCE_FOLDERS)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "LibcxxSyntaxCheck.cmake needs -D${_argument}=...")
    endif()
endforeach()

if(NOT DEFINED JOBS)
    set(JOBS 2)
endif()
if(NOT JOBS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "JOBS must be a count of jobs, not \"${JOBS}\"")
endif()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")

find_program(_clang NAMES clang++ NO_CACHE)
if(NOT _clang)
    message(STATUS "Skipped: clang++ is not installed")
    return()
endif()

# Whether libc++ is there for this clang: its own configuration header, __config, in one of
# the folders clang searches with -stdlib=libc++ (clang leaves out the folders missing).
file(WRITE "${SCRATCH_DIR}/empty.cpp" "")
execute_process(COMMAND "${_clang}" -std=c++17 -stdlib=libc++ -E -v "${SCRATCH_DIR}/empty.cpp"
                RESULT_VARIABLE _searched OUTPUT_QUIET ERROR_VARIABLE _search)
if(NOT _searched EQUAL 0 OR NOT _search MATCHES "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list")
    message(FATAL_ERROR "${_clang} did not say where it looks for libc++'s headers:\n${_search}")
endif()
string(REPLACE "\n" ";" _searchLines "${CMAKE_MATCH_1}")
set(_searchFolders "")
set(_libcxx "")
foreach(_folder IN LISTS _searchLines)
    string(STRIP "${_folder}" _folder)
    list(APPEND _searchFolders "${_folder}")
    if(NOT _libcxx AND EXISTS "${_folder}/__config")
        set(_libcxx "${_folder}")
    endif()
endforeach()
if(NOT _libcxx)
    list(JOIN _searchFolders ", " _searchText)
    message(STATUS "Skipped: libc++ is not installed for ${_clang}: no folder it searches holds libc++'s __config "
                   "(${_searchText})")
    return()
endif()

# With libc++ there, a source that includes it must compile: any failure here fails the test.
# Headers alone: a syntax check links nothing.
file(WRITE "${SCRATCH_DIR}/probe.cpp" "#include <charconv>\n#include <string>\n")
execute_process(COMMAND "${_clang}" -std=c++17 -stdlib=libc++ -fsyntax-only "${SCRATCH_DIR}/probe.cpp"
                RESULT_VARIABLE _probe OUTPUT_VARIABLE _probeOutput ERROR_VARIABLE _probeOutput)
if(NOT _probe EQUAL 0)
    message(FATAL_ERROR "${_clang} with libc++ (${_libcxx}) does not compile <charconv> and <string>:\n${_probeOutput}")
endif()

find_program(_ninja NAMES ninja ninja-build NO_CACHE)
if(NOT _ninja)
    message(FATAL_ERROR "Ninja, which runs the compilations in parallel, is not installed")
endif()

if(NOT EXISTS "${COMPILE_DATABASE}")
    message(FATAL_ERROR "No compile database at ${COMPILE_DATABASE}: the build writes it when it builds the tests")
endif()
file(READ "${COMPILE_DATABASE}" _database)
string(JSON _entries LENGTH "${_database}")

# One argument for a POSIX shell, and that text for a Ninja file.
function(_shell_word argument out)
    string(REPLACE "'" "'\\''" argument "${argument}")
    string(REPLACE "$" "$$" argument "'${argument}'")
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

function(_ninja_path path out)
    string(REGEX REPLACE "([$ :])" "$\\1" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Whether a file includes a framework module's header, itself or through a header it finds
# beside it or in the include folders. Each module header it names is kept for the
# precompiled header.
function(_reaches_framework file include_folders out)
    get_property(_known GLOBAL PROPERTY "_reaches:${file}" SET)
    if(_known)
        get_property(_reaches GLOBAL PROPERTY "_reaches:${file}")
        set(${out} ${_reaches} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "_reaches:${file}" FALSE)  # until known; ends include cycles

    set(_reaches FALSE)
    get_filename_component(_beside "${file}" DIRECTORY)
    file(STRINGS "${file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_include IN LISTS _includes)
        if(_include MATCHES "<(juce_[a-z_]+/juce_[a-z_]+\\.h)>")
            set_property(GLOBAL APPEND PROPERTY _framework_headers "${CMAKE_MATCH_1}")
            set(_reaches TRUE)
        elseif(_include MATCHES "\"([^\"]+)\"")
            set(_name "${CMAKE_MATCH_1}")
            foreach(_folder IN LISTS _beside include_folders)
                if(EXISTS "${_folder}/${_name}")
                    _reaches_framework("${_folder}/${_name}" "${include_folders}" _inner)
                    if(_inner)
                        set(_reaches TRUE)
                    endif()
                    break()
                endif()
            endforeach()
        endif()
    endforeach()

    set_property(GLOBAL PROPERTY "_reaches:${file}" ${_reaches})
    set(${out} ${_reaches} PARENT_SCOPE)
endfunction()

file(REAL_PATH "${SOURCE_DIR}" _root)
set(_checked "")
set(_groups "")
set(_ninja_file "")

math(EXPR _last "${_entries} - 1")
foreach(_index RANGE ${_last})
    string(JSON _file GET "${_database}" ${_index} file)
    string(JSON _directory GET "${_database}" ${_index} directory)
    if(NOT IS_ABSOLUTE "${_file}")
        set(_file "${_directory}/${_file}")
    endif()
    file(REAL_PATH "${_file}" _file)

    set(_ours FALSE)
    foreach(_folder IN LISTS SOURCE_FOLDERS)
        file(REAL_PATH "${SOURCE_DIR}/${_folder}" _folder_path)
        string(FIND "${_file}" "${_folder_path}/" _at)
        if(_at EQUAL 0 AND _file MATCHES "\\.cpp$")
            set(_ours TRUE)
        endif()
    endforeach()
    if(NOT _ours OR _file IN_LIST _checked)
        continue()
    endif()
    list(APPEND _checked "${_file}")

    string(JSON _command GET "${_database}" ${_index} command)
    separate_arguments(_arguments UNIX_COMMAND "${_command}")

    # The include folders and definitions; the compiler and the rest of its options are
    # the real build's.
    set(_flags "")
    set(_include_folders "")
    set(_takes_next "")
    foreach(_argument IN LISTS _arguments)
        if(_takes_next)
            set(_option "${_takes_next}")
            set(_value "${_argument}")
            set(_takes_next "")
        elseif(_argument MATCHES "^-(I|D|isystem|iquote|include)(.*)$")
            set(_option "${CMAKE_MATCH_1}")
            set(_value "${CMAKE_MATCH_2}")
            if(_value STREQUAL "")
                set(_takes_next "${_option}")
                continue()
            endif()
        else()
            continue()
        endif()

        _shell_word("-${_option}" _word)
        _shell_word("${_value}" _value_word)
        string(APPEND _flags " ${_word}${_value_word}")
        if(_option MATCHES "^(I|isystem|iquote)$")
            list(APPEND _include_folders "${_value}")
        endif()
    endforeach()

    _reaches_framework("${_file}" "${_include_folders}" _reaches)

    # A failure names the source.
    file(RELATIVE_PATH _name "${_root}" "${_file}")
    _ninja_path("${_file}" _source)
    _ninja_path("${_name}" _name)
    set(_statement "build ${_name}.checked: check ${_source}")

    if(_reaches)
        string(MD5 _group "${_flags}")
        if(NOT _group IN_LIST _groups)
            list(APPEND _groups "${_group}")
            set(_group_flags_${_group} "${_flags}")
            set(_group_statements_${_group} "")
        endif()
        list(APPEND _group_statements_${_group} "${_statement}")
    else()
        string(APPEND _ninja_file "${_statement}\n  flags =${_flags}\n")
    endif()
endforeach()

list(LENGTH _checked _count)
if(_count EQUAL 0)
    message(FATAL_ERROR "The compile database ${COMPILE_DATABASE} names no source under ${SOURCE_FOLDERS}")
endif()

get_property(_framework_headers GLOBAL PROPERTY _framework_headers)
list(REMOVE_DUPLICATES _framework_headers)
list(SORT _framework_headers)
set(_framework_text "")
foreach(_header IN LISTS _framework_headers)
    string(APPEND _framework_text "#include <${_header}>\n")
endforeach()
file(WRITE "${SCRATCH_DIR}/framework.h" "${_framework_text}")

# A precompiled header costs about two sources' time: a set of flags that only a few
# sources share does without.
set(_precompiled 0)
foreach(_group IN LISTS _groups)
    list(LENGTH _group_statements_${_group} _sharing)
    set(_flags "${_group_flags_${_group}}")
    if(_sharing LESS 4)
        list(TRANSFORM _group_statements_${_group} APPEND "\n  flags =${_flags}\n")
    else()
        math(EXPR _precompiled "${_precompiled} + 1")
        string(APPEND _ninja_file "build framework-${_group}.pch: precompile framework.h\n  flags =${_flags}\n")
        list(TRANSFORM _group_statements_${_group} APPEND " | framework-${_group}.pch\n  flags =${_flags} -include-pch framework-${_group}.pch\n")
    endif()
    string(JOIN "" _statements ${_group_statements_${_group}})
    string(APPEND _ninja_file "${_statements}")
endforeach()

_shell_word("${_clang}" _clang_word)
set(_options "-std=c++17 -stdlib=libc++ -w")
file(WRITE "${SCRATCH_DIR}/build.ninja"
     "rule precompile\n"
     "  command = ${_clang_word} ${_options} -x c++-header $flags $in -o $out\n"
     "  description = precompiling the framework headers\n"
     "rule check\n"
     "  command = ${_clang_word} ${_options} -fsyntax-only $flags $in && touch $out\n"
     "  description = clang++ -stdlib=libc++ $in\n"
     "${_ninja_file}")

execute_process(COMMAND "${_ninja}" -C "${SCRATCH_DIR}" -k 0 -j ${JOBS}
                RESULT_VARIABLE _result
                OUTPUT_VARIABLE _output
                ERROR_VARIABLE _output)

if(NOT _result EQUAL 0)
    string(REGEX MATCHALL "FAILED: [^\n]*\\.checked" _failed "${_output}")
    list(LENGTH _failed _failed_count)
    # The compilers' messages without the progress lines and the long commands.
    string(REGEX REPLACE "(^|\n)(\\[[0-9]+/[0-9]+\\]|ninja: |'[^\n]*-fsyntax-only)[^\n]*" "" _output "${_output}")
    message(FATAL_ERROR "${_failed_count} of ${_count} sources do not compile with clang++ and libc++:\n${_output}")
endif()

message(STATUS "${_count} sources compile with clang++ and libc++ (precompiled framework headers: ${_precompiled})")
