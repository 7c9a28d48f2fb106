# Configures a scratch build of the project as the Apple platforms do (configure only: no
# Mac is needed for that), against the JUCE the build uses, and checks in its build.ninja:
# that it names the oldest macOS the plug-in supports and builds no LV2; that no source of a
# module the version's Patches.cmake patches is compiled from the installed module; and
# that every compilation finds those modules' copies ahead of the installed modules, in
# the target's own include order, the one every generator keeps.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DJUCE_DIR=... -DDEPLOYMENT_TARGET=10.13
#         -P AppleConfigure.cmake

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR JUCE_DIR DEPLOYMENT_TARGET)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "AppleConfigure.cmake needs -D${_argument}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G Ninja -DAPPLE=TRUE
            "-DJUCE_DIR=${JUCE_DIR}" -DQUORIND_BUILD_TESTS=OFF
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The Apple configuration fails:\n${_output}")
endif()

# The version the build reported, and its modules folder.
if(NOT _output MATCHES "-- JUCE ([^ ]+) from [^\n]* \\(modules in ([^\n]*)\\)\n")
    message(FATAL_ERROR "The Apple configuration reports no JUCE version:\n${_output}")
endif()
set(_version "${CMAKE_MATCH_1}")
set(_modules "${CMAKE_MATCH_2}")
message(STATUS "JUCE ${_version}, modules in ${_modules}")

# CMake gives the compiler and linker -mmacosx-version-min from this on macOS alone.
file(STRINGS "${SCRATCH_DIR}/CMakeCache.txt" _deployment_target REGEX "^CMAKE_OSX_DEPLOYMENT_TARGET:")
string(REGEX REPLACE "^[^=]*=" "" _deployment_target "${_deployment_target}")
if(NOT _deployment_target STREQUAL DEPLOYMENT_TARGET)
    message(FATAL_ERROR "The Apple build should target macOS ${DEPLOYMENT_TARGET}; it targets \"${_deployment_target}\"")
endif()
message(STATUS "targets macOS ${_deployment_target}")

# The modules that version patches, as its Patches.cmake names them.
file(STRINGS "${SOURCE_DIR}/cmake/juce-${_version}/Patches.cmake" _calls REGEX "^[ \t]*quorind_patch_juce_module[ \t]*\\(")
set(_patched_modules "")
foreach(_call IN LISTS _calls)
    string(REGEX REPLACE "^[ \t]*quorind_patch_juce_module[ \t]*\\([ \t]*([A-Za-z0-9_]+).*$" "\\1" _module "${_call}")
    list(APPEND _patched_modules "${_module}")
endforeach()
list(REMOVE_DUPLICATES _patched_modules)
string(REPLACE ";" ", " _listing "${_patched_modules}")
message(STATUS "patched modules: ${_listing}")

# A Ninja path without its escapes ($ for space, colon and dollar).
function(_unescape text out)
    string(REGEX REPLACE "\\$(.)" "\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Where a folder stands among a compilation's include options (-I<folder> or -isystem <folder>).
function(_include_index includes folder out)
    list(FIND includes "-I${folder}" at)
    if(at EQUAL -1)
        list(FIND includes "${folder}" at)
    endif()
    set(${out} ${at} PARENT_SCOPE)
endfunction()

# Every compile statement, "build [DIR/]CMakeFiles/TARGET.dir/OBJECT: RULE SOURCE || ...",
# and its INCLUDES line.
file(STRINGS "${SCRATCH_DIR}/build.ninja" _lines)
set(_target "")
set(_compiled_count 0)
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^build ((\\$.|[^ :$])+): [A-Za-z0-9_]+_COMPILER__[A-Za-z0-9_]* ((\\$.|[^ $|])+)")
        _unescape("${CMAKE_MATCH_1}" _object)
        _unescape("${CMAKE_MATCH_3}" _source)
        string(REGEX REPLACE "^(.*/)?CMakeFiles/([^/]+)\\.dir/.*$" "\\2" _target "${_object}")
        math(EXPR _compiled_count "${_compiled_count} + 1")
        if(_target MATCHES "_LV2$|^juce_lv2_helper$")
            message(FATAL_ERROR "The Apple build builds LV2 (${_target}: ${_source})")
        endif()
        foreach(_module IN LISTS _patched_modules)
            string(FIND "${_source}" "${_modules}/${_module}/" _at)
            if(_at EQUAL 0)
                message(FATAL_ERROR "${_target} compiles ${_source} from the installed module, not the patched copy")
            endif()
        endforeach()
    elseif(_line MATCHES "^  INCLUDES = (.*)$" AND NOT _target STREQUAL "")
        string(REPLACE "$$" "$" _includes "${CMAKE_MATCH_1}")
        separate_arguments(_includes UNIX_COMMAND "${_includes}")
        _include_index("${_includes}" "${_modules}" _installed_at)
        foreach(_module IN LISTS _patched_modules)
            _include_index("${_includes}" "${SCRATCH_DIR}/patched-juce/${_module}" _copy_at)
            if(NOT _installed_at EQUAL -1 AND (_copy_at EQUAL -1 OR _copy_at GREATER _installed_at))
                message(FATAL_ERROR "${_target} finds the installed ${_module} ahead of its patched copy:\n${_includes}")
            endif()
        endforeach()
    elseif(_line STREQUAL "")
        set(_target "")
    endif()
endforeach()
if(_compiled_count EQUAL 0)
    message(FATAL_ERROR "No compile statement found in ${SCRATCH_DIR}/build.ninja")
endif()
message(STATUS "${_compiled_count} compilations, none of a patched module's installed source, each "
               "with the patched copies ahead of the installed modules")
