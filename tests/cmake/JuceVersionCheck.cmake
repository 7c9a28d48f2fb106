# Configures the stand-in project (juce-version/) against stand-in JUCE packages in a
# scratch folder whose path holds characters a pattern would read ("+", parentheses, a
# space; one prefix's brackets, "*" and "?" too), and checks which are taken and which stop
# the configuration:
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P JuceVersionCheck.cmake
#
# Where a case is about which packages CMake's search reaches, the expected answer is
# CMake's own: the stand-in project asks find_package for each version exactly, under the
# same settings, environment and working folder, and the case says what it expects CMake to
# answer, so that a case whose fixture CMake does not see as meant fails too.

cmake_minimum_required(VERSION 3.22)

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "JuceVersionCheck.cmake needs -D${_argument}=...")
    endif()
endforeach()

include(CMakePackageConfigHelpers)

set(_root "${SCRATCH_DIR}/c++ (checkout) 1")
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${_root}/empty")

# The versions the project builds with, and every version the stand-ins have.
file(GLOB _supported RELATIVE "${SOURCE_DIR}/cmake" "${SOURCE_DIR}/cmake/juce-*/Patches.cmake")
list(TRANSFORM _supported REPLACE "^juce-([^/]+)/Patches\\.cmake$" "\\1")
set(_versions 7.0.5 8.0.12 8.0.13)
foreach(_version IN LISTS _supported)
    if(NOT _version IN_LIST _versions)
        message(FATAL_ERROR "JUCE ${_version} is supported but has no stand-in here")
    endif()
endforeach()

# A package as JUCE installs it, only its exact version compatible, at a configuration
# file's path under the scratch folder; the version file is named after the configuration
# file, as CMake looks for it.
function(_package config version)
    get_filename_component(folder "${_root}/${config}" DIRECTORY)
    get_filename_component(file "${config}" NAME)
    string(REGEX REPLACE "[Cc]onfig\\.cmake$" "" stem "${file}")
    if(stem MATCHES "-$")
        set(version_file "${stem}config-version.cmake")
    else()
        set(version_file "${stem}ConfigVersion.cmake")
    endif()
    file(WRITE "${folder}/${file}" "set(JUCE_MODULES_DIR \"\${CMAKE_CURRENT_LIST_DIR}/modules\")\n")
    write_basic_package_version_file("${folder}/${version_file}" VERSION ${version} COMPATIBILITY ExactVersion)
endfunction()
function(_stand_in_juce prefix version)
    _package("${prefix}/lib/cmake/JUCE-${version}/JUCEConfig.cmake" ${version})
endfunction()
_stand_in_juce(juce-7 7.0.5)
_stand_in_juce(juce-8 8.0.12)
_stand_in_juce(juce-unsupported 8.0.13)
# One prefix with both supported versions, under a name that is a pattern to file(GLOB).
set(_both "both [7]*?")
_stand_in_juce("${_both}" 7.0.5)
_stand_in_juce("${_both}" 8.0.12)
_stand_in_juce("juce-8 [1]" 8.0.12)

# The test's own environment variables that name prefixes reach no configuration.
foreach(_variable IN ITEMS CMAKE_PREFIX_PATH JUCE_ROOT JUCE_DIR)
    unset(ENV{${_variable}})
endforeach()

# Runs the stand-in project (or _source, a copy of it, where the caller sets it) in
# _working_folder (the scratch folder unless the caller sets it) with the environment
# variables _environment ("<name>=<value>" each), where the caller sets them. An argument's
# "<and>" is the ";" between two list entries, which the calls on the way here would have
# split the argument at.
function(_run build result_out output_out)
    if(NOT DEFINED _working_folder)
        set(_working_folder "${_root}")
    endif()
    if(NOT DEFINED _source)
        set(_source "${SOURCE_DIR}/tests/cmake/juce-version")
    endif()
    set(arguments "")
    foreach(argument IN LISTS ARGN)
        string(REPLACE "<and>" "\\;" argument "${argument}")
        list(APPEND arguments "${argument}")
    endforeach()
    # Set here for the one configuration, and put back after it.
    set(names "")
    foreach(setting IN LISTS _environment)
        string(REGEX MATCH "^([^=]+)=(.*)$" _ "${setting}")
        set(name "${CMAKE_MATCH_1}")
        list(APPEND names "${name}")
        set(had_${name} FALSE)
        if(DEFINED ENV{${name}})
            set(had_${name} TRUE)
            set(old_${name} "$ENV{${name}}")
        endif()
        set(ENV{${name}} "${CMAKE_MATCH_2}")
    endforeach()
    # A new build folder starts from the first one's record of the system, marked as CMake
    # marks a folder it configured: CMake reads the system from there instead of starting
    # uname again, one process a configuration instead of five.
    set(system_found_before "")
    if(DEFINED _system_record AND NOT EXISTS "${_root}/${build}/CMakeCache.txt")
        file(COPY "${_system_record}" DESTINATION "${_root}/${build}/CMakeFiles")
        set(system_found_before -DCMAKE_PLATFORM_INFO_INITIALIZED=1)
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${_source}" -B "${_root}/${build}"
                "-DSUPPORTED_JUCE=${SOURCE_DIR}/cmake/SupportedJuce.cmake"
                "-DVERSIONS_FOLDER=${SOURCE_DIR}/cmake"
                ${system_found_before} ${arguments}
        WORKING_DIRECTORY "${_working_folder}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    foreach(name IN LISTS names)
        if(had_${name})
            set(ENV{${name}} "${old_${name}}")
        else()
            unset(ENV{${name}})
        endif()
    endforeach()
    set(${result_out} "${result}" PARENT_SCOPE)
    set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

# Configures a build folder; WANT is OK or FAIL, and the output must hold each of SAYS. The
# output is left in _configured_output.
function(_configure step build want says)
    _run("${build}" result output ${ARGN})
    set(_configured_output "${output}" PARENT_SCOPE)
    if(want STREQUAL "OK" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: failed:\n${output}")
    elseif(want STREQUAL "FAIL" AND result EQUAL 0)
        message(FATAL_ERROR "${step}: succeeded where it should stop:\n${output}")
    endif()
    # The messages wrap long lines.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    foreach(text IN LISTS says)
        string(FIND "${flat}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${step}: the output does not say \"${text}\":\n${output}")
        endif()
    endforeach()
    list(GET says 0 first)
    message(STATUS "${step}: ${first}")
endfunction()

# The packages of LINES ("<version>|<folder>" each, as CMake's own search took them), each
# once by its real path: their versions to <versions_out> and folders to <folders_out>.
# Their versions, sorted, must be CLAIM.
function(_taken_answer step lines claim versions_out folders_out)
    set(versions "")
    set(folders "")
    set(seen "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${line}")
        file(REAL_PATH "${CMAKE_MATCH_2}" real)
        if(NOT real IN_LIST seen)
            list(APPEND seen "${real}")
            list(APPEND versions "${CMAKE_MATCH_1}")
            list(APPEND folders "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(sorted "${versions}")
    list(SORT sorted COMPARE NATURAL)
    set(claimed "${claim}")
    list(SORT claimed COMPARE NATURAL)
    if(NOT "${sorted}" STREQUAL "${claimed}")
        message(FATAL_ERROR "${step}: CMake's own search takes [${sorted}], where the case expects "
                            "[${claimed}]:\n${lines}")
    endif()
    set(${versions_out} "${versions}" PARENT_SCOPE)
    set(${folders_out} "${folders}" PARENT_SCOPE)
endfunction()

# The packages CMake's own search takes, as _taken_answer gives them.
function(_cmake_takes step build claim versions_out folders_out)
    string(REPLACE ";" "," versions "${_versions}")
    _run("${build}-cmake" result output "-DTAKEN=${versions}" ${ARGN})
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: CMake's own search failed:\n${output}")
    endif()
    file(STRINGS "${_root}/${build}-cmake/taken.txt" lines REGEX "\\|")
    _taken_answer("${step}" "${lines}" "${claim}" versions folders)
    set(${versions_out} "${versions}" PARENT_SCOPE)
    set(${folders_out} "${folders}" PARENT_SCOPE)
endfunction()

# Configures a build folder as _configure does, the answer expected being CMake's own
# (_cmake_takes): the project must take the one package CMake's search takes, stop where it
# takes none, or stop naming every one where it takes more. A JUCE_DIR among the arguments
# is the one folder looked in.
function(_agree step build claim)
    _cmake_takes("${step}" "${build}" "${claim}" versions folders ${ARGN})
    _agree_with("${step}" "${build}" "${versions}" "${folders}" ${ARGN})
endfunction()

# Configures a build folder as _agree does, CMake's own search having taken VERSIONS from
# FOLDERS.
function(_agree_with step build versions folders)
    set(named FALSE)
    foreach(argument IN LISTS ARGN)
        if(argument MATCHES "^-DJUCE_DIR=")
            set(named TRUE)
        endif()
    endforeach()
    list(LENGTH versions count)
    if(count EQUAL 0 AND named)
        _configure("${step}" "${build}" FAIL "JUCE_DIR names" ${ARGN})
    elseif(count EQUAL 0)
        _configure("${step}" "${build}" FAIL "JUCE was not found" ${ARGN})
    elseif(count EQUAL 1 AND versions IN_LIST _supported)
        _configure("${step}" "${build}" OK "JUCE ${versions} from ${folders}" ${ARGN})
    elseif(count EQUAL 1)
        _configure("${step}" "${build}" FAIL "JUCE ${versions} (${folders}) is not a version" ${ARGN})
    else()
        set(says "hold ${count} JUCE packages")
        foreach(version folder IN ZIP_LISTS versions folders)
            list(APPEND says "JUCE ${version} (${folder})")
        endforeach()
        _configure("${step}" "${build}" FAIL "${says}" ${ARGN})
    endif()
endfunction()

# The JUCE_DIR entry of a build folder's CMakeCache.txt, as "<type>\n<value>\n<help>\n". The
# help is the "//" lines above the entry, none where it is empty, wrapped where it is long.
function(_cached_juce_dir build out)
    file(READ "${_root}/${build}/CMakeCache.txt" cache)
    if(NOT cache MATCHES "\n\n((//[^\n]*\n)*)JUCE_DIR:([A-Z]+)=([^\n]*)\n")
        message(FATAL_ERROR "${_root}/${build}/CMakeCache.txt holds no JUCE_DIR entry")
    endif()
    set(entry "${CMAKE_MATCH_3}\n${CMAKE_MATCH_4}\n")
    string(REPLACE "\n//" "" help "\n${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n$" "" help "${help}")
    set(${out} "${entry}${help}\n" PARENT_SCOPE)
endfunction()

# Configures a build folder as _configure does, first with ARGUMENT, which gives JUCE_DIR
# (CMake must record it typed TYPE, with VALUE), then again with nothing changed.
function(_named_twice step build want says argument type value)
    set(first_output "")
    set(given "")
    foreach(run IN ITEMS first second)
        set(arguments "")
        if(run STREQUAL "first")
            set(arguments "${argument}")
        endif()
        _configure("${step}, ${run} run" "${build}" ${want} "${says}" ${arguments})
        if(run STREQUAL "first")
            file(READ "${_root}/${build}/given-entry.txt" given)
            string(REGEX MATCH "^([^\n]*)\n([^\n]*)\n" _ "${given}")
            if(NOT CMAKE_MATCH_1 STREQUAL type OR NOT CMAKE_MATCH_2 STREQUAL value)
                message(FATAL_ERROR "${step}: CMake records ${argument} as JUCE_DIR:${CMAKE_MATCH_1}="
                                    "${CMAKE_MATCH_2}, where the case expects JUCE_DIR:${type}=${value}")
            endif()
        endif()
        _cached_juce_dir("${build}" cached)
        if(NOT cached STREQUAL given)
            message(FATAL_ERROR "${step}, ${run} run: the cache holds the JUCE_DIR entry (type, value, help)\n"
                                "${cached}where the command line gave\n${given}${_configured_output}")
        endif()
        # Only the time CMake took, which later versions print, may differ.
        string(REGEX REPLACE " \\([0-9.]+s\\)" "" output "${_configured_output}")
        if(run STREQUAL "first")
            set(first_output "${output}")
        elseif(NOT output STREQUAL first_output)
            message(FATAL_ERROR "${step}: the second run answers\n${output}\nwhere the first answered\n"
                                "${first_output}")
        endif()
    endforeach()
endfunction()

# The system, found once for every configuration below.
_run(system _result _output "-DTAKEN=")
set(_system_record "${_root}/system/CMakeFiles/${CMAKE_VERSION}")
if(NOT _result EQUAL 0 OR NOT EXISTS "${_system_record}/CMakeSystem.cmake")
    message(FATAL_ERROR "No record of the system in ${_system_record} (${_result}):\n${_output}")
endif()

set(_juce7 "${_root}/juce-7/lib/cmake/JUCE-7.0.5")
set(_juce8 "${_root}/juce-8/lib/cmake/JUCE-8.0.12")
set(_unsupported "${_root}/juce-unsupported/lib/cmake/JUCE-8.0.13")

_agree("A supported version named by JUCE_DIR" named-7 7.0.5 "-DJUCE_DIR=${_juce7}")
_agree("The other supported version" named-8 8.0.12 "-DJUCE_DIR=${_juce8}")
_agree("An unsupported version" unsupported 8.0.13 "-DJUCE_DIR=${_unsupported}")
_agree("An unsupported version through a prefix" unsupported-prefix 8.0.13
       "-DCMAKE_PREFIX_PATH=${_root}/juce-unsupported")

# JUCE_DIR naming a folder without the package, while a prefix holds one.
_agree("JUCE_DIR naming no package" named-none "" "-DJUCE_DIR=${_root}/empty" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("The same build configured again" named-none FAIL "JUCE_DIR names ${_root}/empty")

# A prefix named after an earlier run found another JUCE: each run searches again, the
# JUCE found by an earlier one is not kept.
_agree("A JUCE found through a prefix" by-prefix 7.0.5 "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("Another prefix named later" by-prefix OK "JUCE 8.0.12 from ${_juce8}"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-8")
_agree("A JUCE found through a prefix" by-bracketed-prefix 7.0.5 "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("A prefix with brackets named later" by-bracketed-prefix OK
           "JUCE 8.0.12 from ${_root}/juce-8 [1]/lib/cmake/JUCE-8.0.12"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-8 [1]")
# A JUCE_DIR given naming what the search found before is the user's all the same.
_configure("The found JUCE then named, another prefix beside it" by-prefix OK "JUCE 8.0.12 from ${_juce8}"
           "-DJUCE_DIR=${_juce8}" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
# A JUCE_DIR the user gave still wins in later runs over a prefix that holds another JUCE.
_configure("The same build configured again" by-prefix OK "JUCE 8.0.12 from ${_juce8}")
_agree("JUCE_DIR beside a prefix with another JUCE" named-beside-prefix 8.0.12
       "-DJUCE_DIR=${_juce8}" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("The same build configured again" named-beside-prefix OK "JUCE 8.0.12 from ${_juce8}")

# Two JUCE versions in the prefixes named, and no JUCE_DIR: which one CMake takes depends on
# its sort settings, so neither is.
_agree("A prefix holding both versions" both "7.0.5;8.0.12" "-DCMAKE_PREFIX_PATH=${_root}/${_both}")
_configure("The same build configured again" both FAIL "hold 2 JUCE packages")
_agree("One of them named by JUCE_DIR" both-named 8.0.12 "-DJUCE_DIR=${_root}/${_both}/lib/cmake/JUCE-8.0.12")
_configure("One of them named in the build that stopped" both OK
           "JUCE 8.0.12 from ${_root}/${_both}/lib/cmake/JUCE-8.0.12"
           "-DJUCE_DIR=${_root}/${_both}/lib/cmake/JUCE-8.0.12")
_agree("Two prefixes, one version each" two-prefixes "7.0.5;8.0.12"
       "-DCMAKE_PREFIX_PATH=${_root}/juce-7<and>${_root}/juce-8")
# JUCE_ROOT comes first in the search, CMAKE_PREFIX_PATH's other JUCE is seen all the same.
_agree("JUCE_ROOT and a prefix with others" root-beside-prefix "7.0.5;7.0.5;8.0.12"
       "-DJUCE_ROOT=${_root}/juce-7" "-DCMAKE_PREFIX_PATH=${_root}/${_both}")
# One package reached through two prefix paths (a link, as /lib and /usr/lib on a merged
# /usr) is one JUCE.
file(CREATE_LINK "${_root}/juce-7" "${_root}/juce-7-link" SYMBOLIC)
_agree("One JUCE through a prefix and a link to it" linked-prefix 7.0.5
       "-DCMAKE_PREFIX_PATH=${_root}/juce-7-link<and>${_root}/juce-7")

# A package CMake refuses for this build, though the version it asks for: its version file
# marks it unsuitable (as write_basic_package_version_file does for another pointer size,
# adding the size to the version). Neither is taken.
# The version file's part that decides.
set(_version_check [[
set(PACKAGE_VERSION "@VERSION@")
if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
    set(PACKAGE_VERSION_EXACT TRUE)
endif()
]])
_stand_in_juce(juce-64-bit 7.0.5)
string(REPLACE "@VERSION@" 7.0.5 _text "${_version_check}")
file(WRITE "${_root}/juce-64-bit/lib/cmake/JUCE-7.0.5/JUCEConfigVersion.cmake" "${_text}" [[
if(NOT CMAKE_SIZEOF_VOID_P STREQUAL "8")
    set(PACKAGE_VERSION "${PACKAGE_VERSION} (64bit)")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
]])
_agree("A 64-bit package in a 64-bit build" bits-64 7.0.5 "-DCMAKE_PREFIX_PATH=${_root}/juce-64-bit"
       -DCMAKE_SIZEOF_VOID_P=8)
_cmake_takes("A 64-bit package in a 32-bit build" bits-32 "" _taken _from
             "-DCMAKE_PREFIX_PATH=${_root}/juce-64-bit" -DCMAKE_SIZEOF_VOID_P=4)
_configure("A 64-bit package in a 32-bit build" bits-32 FAIL "JUCE 7.0.5 (64bit) (${_root}/juce-64-bit/lib/cmake/JUCE-7.0.5) is not a version"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-64-bit" -DCMAKE_SIZEOF_VOID_P=4)
_stand_in_juce(juce-unsuitable 8.0.12)
string(REPLACE "@VERSION@" 8.0.12 _text "${_version_check}")
file(WRITE "${_root}/juce-unsuitable/lib/cmake/JUCE-8.0.12/JUCEConfigVersion.cmake" "${_text}"
     "set(PACKAGE_VERSION_UNSUITABLE TRUE)\n")
_cmake_takes("A package its version file refuses" unsuitable "" _taken _from
             "-DJUCE_DIR=${_root}/juce-unsuitable/lib/cmake/JUCE-8.0.12")
# find_package writes over the JUCE_DIR entry where it refuses the package; the entry given
# stays all the same.
_named_twice("A package its version file refuses" unsuitable FAIL "CMake refuses the JUCE 8.0.12 package in ${_root}/juce-unsuitable/lib/cmake/JUCE-8.0.12"
             "-DJUCE_DIR=${_root}/juce-unsuitable/lib/cmake/JUCE-8.0.12" UNINITIALIZED
             "${_root}/juce-unsuitable/lib/cmake/JUCE-8.0.12")
_configure("A package its version file refuses, through a prefix" unsuitable-prefix FAIL "CMake refuses the JUCE 8.0.12 package"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-unsuitable")

# A version file that accepts any version leaves nothing to tell the packages apart by.
_stand_in_juce(juce-any 7.0.5)
file(WRITE "${_root}/juce-any/lib/cmake/JUCE-7.0.5/JUCEConfigVersion.cmake"
     "set(PACKAGE_VERSION 7.0.5)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
_configure("A package accepting any version" any-version FAIL "accepts version 999999999, which no JUCE has"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-any")
# A user who requires the package gets it all the same.
_configure("JUCE required by CMAKE_REQUIRE_FIND_PACKAGE_JUCE" required OK "JUCE 7.0.5 from ${_juce7}"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-7" -DCMAKE_REQUIRE_FIND_PACKAGE_JUCE=ON)

# A "~" in JUCE_DIR or a prefix is the home folder, as CMake reads it; the shell leaves it
# in "-DJUCE_DIR=~/...".
_stand_in_juce("home/p" 7.0.5)
_stand_in_juce("home/p" 8.0.12)
set(_environment "HOME=${_root}/home")
_agree("JUCE_DIR under ~" tilde-named 8.0.12 "-DJUCE_DIR=~/p/lib/cmake/JUCE-8.0.12")
_agree("Both versions in a prefix under ~" tilde-prefix "7.0.5;8.0.12" "-DCMAKE_PREFIX_PATH=~/p")
_agree("Both versions in a JUCE_ROOT under ~" tilde-root "7.0.5;8.0.12" "-DJUCE_ROOT=~/p")
set(_environment "HOME=${_root}/home" "CMAKE_PREFIX_PATH=~/p")
_agree("Both versions in a prefix under ~ in the environment" tilde-environment "7.0.5;8.0.12"
       -DCMAKE_FIND_USE_CMAKE_ENVIRONMENT_PATH=ON)
unset(_environment)

# A relative prefix is taken from where find_package takes it: CMAKE_PREFIX_PATH's from the
# source folder, JUCE_ROOT's and the environment's from the working folder. There a prefix
# holds both versions, and the configuration runs in a folder beside it. An empty entry in
# the environment (":/x", as `export CMAKE_PREFIX_PATH=$CMAKE_PREFIX_PATH:/x` leaves it) is
# the working folder.
_stand_in_juce("relative/L01" 7.0.5)
_stand_in_juce("relative/L01" 8.0.12)
_stand_in_juce("relative/L07" 7.0.5)
function(_agree_in_folder folder environment step build claim)
    set(_working_folder "${folder}")
    set(_environment "${environment}")
    _agree("${step}" "${build}" "${claim}" -DCMAKE_FIND_USE_CMAKE_ENVIRONMENT_PATH=ON ${ARGN})
endfunction()
file(MAKE_DIRECTORY "${_root}/relative/run")
set(_run_folder "${_root}/relative/run")
foreach(_variable IN ITEMS CMAKE_PREFIX_PATH JUCE_ROOT JUCE_DIR)
    _agree_in_folder("${_run_folder}" "${_variable}=../L01" "Both versions by a relative ${_variable} in the environment"
                     "relative-env-${_variable}" "7.0.5;8.0.12")
    _agree_in_folder("${_root}/relative/L01" "${_variable}=:${_root}/empty"
                     "Both versions in the working folder by an empty entry in ${_variable}"
                     "empty-entry-${_variable}" "7.0.5;8.0.12")
endforeach()
_agree_in_folder("${_run_folder}" "" "Both versions by a relative JUCE_ROOT" relative-root "7.0.5;8.0.12"
                 "-DJUCE_ROOT=../L01")
file(RELATIVE_PATH _from_source "${SOURCE_DIR}/tests/cmake/juce-version" "${_root}/relative/L01")
_agree_in_folder("${_run_folder}" "" "Both versions by a relative CMAKE_PREFIX_PATH" relative-variable "7.0.5;8.0.12"
                 "-DCMAKE_PREFIX_PATH=${_from_source}")
_agree_in_folder("${_run_folder}" "CMAKE_PREFIX_PATH=../L07" "One version by a relative prefix in the environment"
                 relative-one 7.0.5)
# An empty entry in the CMAKE_PREFIX_PATH variable is no entry to CMake.
_agree_in_folder("${_root}/relative/L01" "" "An empty entry in the CMAKE_PREFIX_PATH variable" empty-entry-variable
                 8.0.12 "-DCMAKE_PREFIX_PATH=<and>${_root}/juce-8")

# A relative JUCE_DIR is read as find_package reads it, from the source folder and not the
# working folder, as `cmake .. -DJUCE_DIR=../...` from a build folder below a checkout (a copy
# of the stand-in project) gives it. "../juce-8/..." reaches JUCE 8.0.12 from the checkout
# and a 7.0.5 from the build folder; "../../juce-7/..." reaches a package from the build
# folder only. Whatever its type, the entry stays as the command line left it (CMake's
# own record, given-entry.txt) through two runs, and the second answers as the first.
set(_checkout "${_root}/checkout")
file(COPY "${SOURCE_DIR}/tests/cmake/juce-version/CMakeLists.txt" DESTINATION "${_checkout}")
_package(checkout/juce-8/lib/cmake/JUCE-8.0.12/JUCEConfig.cmake 7.0.5)
file(MAKE_DIRECTORY "${_checkout}/build")
set(_from_checkout ../juce-8/lib/cmake/JUCE-8.0.12)
set(_from_build ../../juce-7/lib/cmake/JUCE-7.0.5)
foreach(_relative IN ITEMS "${_from_checkout}" "${_from_build}")
    if(NOT EXISTS "${_checkout}/build/${_relative}/JUCEConfig.cmake")
        message(FATAL_ERROR "${_relative} reaches no package from the build folder: the cases below would not "
                            "tell the source folder's reading from the working folder's")
    endif()
endforeach()

set(_source "${_checkout}")
set(_working_folder "${_checkout}/build")
_cmake_takes("A relative JUCE_DIR the checkout reaches" checkout/build 8.0.12 _taken _checkout_reaches
             "-DJUCE_DIR=${_from_checkout}")
_cmake_takes("A relative JUCE_DIR only the build folder reaches" checkout/build "" _taken _unused
             "-DJUCE_DIR=${_from_build}")
# The stop says where CMake looked, and how to name the package instead.
set(_read_from_checkout
    "JUCE_DIR names ${_from_build}, which holds no JUCE package"
    "from the source folder, ${_checkout}, not the working folder: this one names ${_checkout}/${_from_build}."
    "by its absolute path")
foreach(_type IN ITEMS UNINITIALIZED PATH STRING FILEPATH)
    set(_form ":${_type}")
    if(_type STREQUAL "UNINITIALIZED")
        set(_form "")
    endif()
    _named_twice("A relative JUCE_DIR${_form} the checkout reaches" checkout/build OK
                 "JUCE 8.0.12 from ${_checkout_reaches}" "-DJUCE_DIR${_form}=${_from_checkout}" ${_type}
                 "${_from_checkout}")
    _named_twice("A relative JUCE_DIR${_form} only the build folder reaches" checkout/build FAIL "${_read_from_checkout}"
                 "-DJUCE_DIR${_form}=${_from_build}" ${_type} "${_from_build}")
endforeach()
unset(_source)
unset(_working_folder)

# With a language, the compiler sets the library architecture the search uses: a package in
# lib/<architecture> beside another stops the configuration, and one in lib/CMake does not,
# where the architecture is not "CMake".
_run(architecture result output "-DTAKEN=" -DLANGUAGES=C)
set(_architecture "")
if(result EQUAL 0)
    file(READ "${_root}/architecture/architecture.txt" _architecture)
endif()
if(_architecture STREQUAL "")
    message(FATAL_ERROR "The compiler reports no library architecture to search (${result}):\n${output}")
endif()
_stand_in_juce("with-language/architecture" 8.0.12)
_package("with-language/architecture/lib/${_architecture}/cmake/JUCE-7.0.5/JUCEConfig.cmake" 7.0.5)
_agree("A package in lib/${_architecture} beside another, with a language" language-architecture "7.0.5;8.0.12"
       -DLANGUAGES=C "-DCMAKE_PREFIX_PATH=${_root}/with-language/architecture")
_stand_in_juce("with-language/CMake" 8.0.12)
_package("with-language/CMake/lib/CMake/JUCE-7.0.5/JUCEConfig.cmake" 7.0.5)
_agree("A package in lib/CMake beside another, with a language" language-CMake 8.0.12
       -DLANGUAGES=C "-DCMAKE_PREFIX_PATH=${_root}/with-language/CMake")

# A JUCE 7.0.5 in each layout of the table, under its settings: alone in its prefix it is
# taken where CMake's search takes it and stops the configuration where it does not; beside
# JUCE 8.0.12 in lib/cmake it stops the configuration where CMake's search takes it too, and
# leaves 8.0.12 taken where it does not. CMake's own answers for every case come from one
# configuration, each case's settings set as variables there.
file(STRINGS "${SOURCE_DIR}/tests/cmake/juce-package-layouts.txt" _layouts REGEX "^[^#]")
set(_layout_cases "${_root}/layout-cases.txt")
file(WRITE "${_layout_cases}" "")
set(_row 0)
set(_verdicts "")
foreach(_layout IN LISTS _layouts)
    math(EXPR _row "${_row} + 1")
    if(NOT _layout MATCHES "^(taken|never) +([^ ]+) *(.*)$")
        message(FATAL_ERROR "juce-package-layouts.txt, row ${_row}: not <taken|never> <file> [<settings>]: ${_layout}")
    endif()
    list(APPEND _verdicts "${CMAKE_MATCH_1}")
    set(_settings "${CMAKE_MATCH_3}")
    _package("layout ${_row} alone/${CMAKE_MATCH_2}" 7.0.5)
    _package("layout ${_row} beside/${CMAKE_MATCH_2}" 7.0.5)
    _stand_in_juce("layout ${_row} beside" 8.0.12)
    foreach(_placement IN ITEMS alone beside)
        set(_case "layout-${_row}-${_placement}|CMAKE_PREFIX_PATH=${_root}/layout ${_row} ${_placement}")
        if(NOT _settings STREQUAL "")
            string(APPEND _case "|${_settings}")
        endif()
        file(APPEND "${_layout_cases}" "${_case}\n")
    endforeach()
endforeach()
string(REPLACE ";" "," _all_versions "${_versions}")
_run(layouts-cmake _result _output "-DTAKEN=${_all_versions}" "-DCASES=${_layout_cases}")
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The layouts: CMake's own search failed:\n${_output}")
endif()
file(STRINGS "${_root}/layouts-cmake/taken.txt" _layout_answers REGEX "\\|")

set(_row 0)
foreach(_layout IN LISTS _layouts)
    math(EXPR _row "${_row} + 1")
    string(REGEX MATCH "^(taken|never) +([^ ]+) *(.*)$" _ "${_layout}")
    set(_verdict "${CMAKE_MATCH_1}")
    set(_config "${CMAKE_MATCH_2}")
    set(_shown "${CMAKE_MATCH_3}")
    string(REPLACE "|" ";" _settings "${CMAKE_MATCH_3}")
    list(TRANSFORM _settings PREPEND "-D")
    if(_verdict STREQUAL "taken")
        set(_alone 7.0.5)
        set(_beside "7.0.5;8.0.12")
    else()
        set(_alone "")
        set(_beside 8.0.12)
    endif()
    foreach(_placement IN ITEMS alone beside)
        set(_step "${_verdict} ${_config} ${_shown}, ${_placement}")
        if(_placement STREQUAL "beside")
            set(_step "${_step} 8.0.12")
        endif()
        set(_lines "${_layout_answers}")
        list(FILTER _lines INCLUDE REGEX "^layout-${_row}-${_placement}\\|")
        list(TRANSFORM _lines REPLACE "^layout-${_row}-${_placement}\\|" "")
        _taken_answer("${_step}" "${_lines}" "${_${_placement}}" _taken _from)
        _agree_with("${_step}" "layout-${_row}-${_placement}" "${_taken}" "${_from}"
                    "-DCMAKE_PREFIX_PATH=${_root}/layout ${_row} ${_placement}" ${_settings})
    endforeach()
endforeach()
# A table that lost its rows of either kind would check half of what it is for.
foreach(_verdict IN ITEMS taken never)
    if(NOT _verdict IN_LIST _verdicts)
        message(FATAL_ERROR "tests/cmake/juce-package-layouts.txt has no \"${_verdict}\" row")
    endif()
endforeach()
