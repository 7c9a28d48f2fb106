# Checks that git leaves every patch of the checkout byte for byte as committed: a patch
# whose framework file ends its lines in CR LF applies only with those CRs, which a
# checkout with core.autocrlf or eol settings would otherwise rewrite. Outside a git
# checkout, or without git, it says so and CTest counts it skipped.
#
#   cmake -DSOURCE_DIR=... -P PatchAttributes.cmake

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "PatchAttributes.cmake needs -DSOURCE_DIR=...")
endif()

find_package(Git QUIET)
if(NOT GIT_EXECUTABLE)
    message(STATUS "Skipped: git is not installed")
    return()
endif()
execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                RESULT_VARIABLE _result OUTPUT_QUIET ERROR_QUIET)
if(NOT _result EQUAL 0)
    message(STATUS "Skipped: ${SOURCE_DIR} is not a git checkout")
    return()
endif()

# Every patch committed or about to be, and the framework versions' folders' own.
execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" ls-files --cached --others --exclude-standard
                        -- "*.patch"
                OUTPUT_VARIABLE _patches RESULT_VARIABLE _result)
string(REGEX REPLACE "\n$" "" _patches "${_patches}")
string(REPLACE "\n" ";" _patches "${_patches}")
set(_framework_patches ${_patches})
list(FILTER _framework_patches INCLUDE REGEX "^cmake/juce-[^/]+/")
if(NOT _result EQUAL 0 OR NOT _framework_patches)
    message(FATAL_ERROR "No framework patch (cmake/juce-<version>/*.patch) found in ${SOURCE_DIR}")
endif()

execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" check-attr text -- ${_patches}
                OUTPUT_VARIABLE _attributes RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "git check-attr failed")
endif()
string(REGEX MATCHALL "[^\n]+: text: [^\n]+" _lines "${_attributes}")
set(_converted "")
foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES ": text: unset$")
        list(APPEND _converted "${_line}")
    endif()
endforeach()
list(LENGTH _patches _count)
list(LENGTH _lines _answered)
if(_converted OR NOT _answered EQUAL _count)
    string(REPLACE ";" "\n" _converted "${_converted}")
    message(FATAL_ERROR "Patches git may convert (they need \"-text\" in .gitattributes):\n${_converted}")
endif()
message(STATUS "${_count} patches are kept byte for byte (text unset)")
