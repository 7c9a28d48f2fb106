# Configures a copy of the project from a checkout whose path holds what file(GLOB) reads
# as a pattern (brackets, "*", "?") and checks that the build takes every source all the
# same: each of the instrument's, each test source in one of the test program's batches,
# each benchmark program, and the framework's modules from their patched copies.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DJUCE_DIR=... -DGENERATOR=... -P BracketedCheckout.cmake

cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/RequiredArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/GlobLiteral.cmake")
quorind_require_arguments(BracketedCheckout.cmake SOURCE_DIR SCRATCH_DIR JUCE_DIR GENERATOR)

set(_checkout "${SCRATCH_DIR}/checkout [1]*?")
set(_build "${_checkout}/build")
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${_checkout}")
foreach(_part IN ITEMS CMakeLists.txt cmake src host bench tests)
    file(COPY "${SOURCE_DIR}/${_part}" DESTINATION "${_checkout}")
endforeach()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${_checkout}" -B "${_build}" -G "${GENERATOR}"
            -DCMAKE_BUILD_TYPE=Release -DQUORIND_BUILD_TESTS=ON -DQUORIND_BUILD_PLUGIN_FORMATS=ON
            "-DJUCE_DIR=${JUCE_DIR}"
    RESULT_VARIABLE _result
    OUTPUT_VARIABLE _output
    ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The configuration in \"${_checkout}\" failed:\n${_output}")
endif()

# The project's own sources, found from the real checkout.
function(_sources folder pattern out)
    quorind_glob_literal("${SOURCE_DIR}/${folder}" _literal)
    file(GLOB_RECURSE _found RELATIVE "${SOURCE_DIR}/${folder}" "${_literal}/${pattern}")
    list(FILTER _found EXCLUDE REGEX "^cmake/")
    list(SORT _found)
    set(${out} "${_found}" PARENT_SCOPE)
endfunction()

file(READ "${_build}/build.ninja" _ninja)
set(_missing "")

_sources(src "*.cpp" _instrument)
foreach(_source IN LISTS _instrument)
    string(FIND "${_ninja}" "CMakeFiles/QuorindHalvo.dir/src/${_source}.o" _at)
    if(_at EQUAL -1)
        string(APPEND _missing "\n  src/${_source}")
    endif()
endforeach()

quorind_glob_literal("${_build}/tests/CMakeFiles/quorind-tests.dir/Unity" _unity)
file(GLOB _batches "${_unity}/*.cxx")
set(_included "")
foreach(_batch IN LISTS _batches)
    file(READ "${_batch}" _text)
    string(APPEND _included "${_text}")
endforeach()
_sources(tests "*.cpp" _tests)
foreach(_source IN LISTS _tests)
    string(FIND "${_included}" "/tests/${_source}\"" _at)
    if(_at EQUAL -1)
        string(APPEND _missing "\n  tests/${_source}")
    endif()
endforeach()

_sources(bench "*.cpp" _programs)
foreach(_source IN LISTS _programs)
    get_filename_component(_name "${_source}" NAME_WE)
    string(FIND "${_ninja}" "bench/CMakeFiles/${_name}.dir/${_source}.o" _at)
    if(_at EQUAL -1)
        string(APPEND _missing "\n  bench/${_source}")
    endif()
endforeach()

if(NOT _instrument OR NOT _tests OR NOT _programs)
    message(FATAL_ERROR "No sources found in ${SOURCE_DIR}")
endif()
if(_missing)
    message(FATAL_ERROR "Built from \"${_checkout}\", the build leaves out:${_missing}")
endif()

string(FIND "${_ninja}" "patched-juce/juce_core/juce_core/juce_core" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "Built from \"${_checkout}\", the framework's modules are not taken from their patched copies")
endif()

list(LENGTH _instrument _instrument_count)
list(LENGTH _tests _test_count)
list(LENGTH _programs _program_count)
message(STATUS "From \"${_checkout}\": ${_instrument_count} instrument sources, ${_test_count} test sources "
               "and ${_program_count} benchmark programs, the framework from its patched copies")
