# Configures a scratch build of the project as the Apple platforms do (configure only: no
# Mac is needed for that) and checks in its build.ninja which framework sources it
# compiles: each patched source from the copy under the scratch folder, never the
# installed one; and that it names the oldest macOS the plug-in supports.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DJUCE_MODULES_DIR=... -DPATCHED_SOURCES="a/x.mm;b/y.mm"
#         -DDEPLOYMENT_TARGET=10.13 -P AppleConfigure.cmake
#
# PATCHED_SOURCES names each source by its module folder, as the Apple build lists it, after
# "TARGET:" when only that target's compilation of it counts (the plug-in format wrappers
# all list every format's source but compile in only their own).

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR JUCE_MODULES_DIR PATCHED_SOURCES DEPLOYMENT_TARGET)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "AppleConfigure.cmake needs -D${_argument}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G Ninja -DAPPLE=TRUE
            -DQUORIND_BUILD_TESTS=OFF
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The Apple configuration fails:\n${_output}")
endif()

# CMake gives the compiler and linker -mmacosx-version-min from this on macOS alone.
file(STRINGS "${SCRATCH_DIR}/CMakeCache.txt" _deployment_target REGEX "^CMAKE_OSX_DEPLOYMENT_TARGET:")
string(REGEX REPLACE "^[^=]*=" "" _deployment_target "${_deployment_target}")
if(NOT _deployment_target STREQUAL DEPLOYMENT_TARGET)
    message(FATAL_ERROR "The Apple build should target macOS ${DEPLOYMENT_TARGET}; it targets \"${_deployment_target}\"")
endif()
message(STATUS "targets macOS ${_deployment_target}")

# Every compile statement, "build [DIR/]CMakeFiles/TARGET.dir/OBJECT: RULE SOURCE || ...",
# as "TARGET:SOURCE".
file(STRINGS "${SCRATCH_DIR}/build.ninja" _statements REGEX "^build [^:]+: [A-Z]+_COMPILER__")
set(_compiled "")
foreach(_statement IN LISTS _statements)
    string(REGEX REPLACE "^build ([^ ]+/)?CMakeFiles/([^/]+)\\.dir/[^:]+: [^ ]+ ([^|]+).*$" "\\2:\\3" _compiled_source "${_statement}")
    string(STRIP "${_compiled_source}" _compiled_source)
    list(APPEND _compiled "${_compiled_source}")
endforeach()

foreach(_patched IN LISTS PATCHED_SOURCES)
    set(_target "[^:]+")
    set(_where "")
    if(_patched MATCHES "^([^:]+):(.+)$")
        set(_target "${CMAKE_MATCH_1}")
        set(_patched "${CMAKE_MATCH_2}")
        set(_where " for ${_target}")
    endif()
    string(REGEX REPLACE "/.*$" "" _module "${_patched}")
    set(_wanted "${SCRATCH_DIR}/patched-juce/${_module}/${_patched}")
    set(_same_name ${_compiled})
    list(FILTER _same_name INCLUDE REGEX "^${_target}:")
    list(TRANSFORM _same_name REPLACE "^[^:]+:" "")
    list(FILTER _same_name INCLUDE REGEX "/${_patched}$")
    list(REMOVE_DUPLICATES _same_name)
    if(NOT _same_name STREQUAL _wanted)
        list(FILTER _compiled INCLUDE REGEX "/juce_")
        string(REPLACE ";" "\n  " _listing "${_compiled}")
        message(FATAL_ERROR "The Apple build should compile ${_patched}${_where} from ${_wanted} alone; "
                            "it compiles:\n  ${_listing}")
    endif()
    message(STATUS "compiled from the patched copy${_where}: ${_patched}")
endforeach()
