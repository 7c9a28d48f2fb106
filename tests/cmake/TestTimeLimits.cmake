# Fails when a test CTest knows in the build has no time limit (TIMEOUT) of its own: a test
# that hangs would hold the suite for CTest's default. The tests come from CTest's own
# listing, those it discovers in the test program included.
#
#   cmake -DCTEST=... -DBUILD_DIR=... -DSCRATCH_DIR=... -P TestTimeLimits.cmake

cmake_minimum_required(VERSION 3.22)

include("${CMAKE_CURRENT_LIST_DIR}/RequiredArguments.cmake")
quorind_require_arguments(TestTimeLimits.cmake CTEST BUILD_DIR SCRATCH_DIR)

# Listed from a scratch folder that takes the build's tests in: CTest writes its log where it
# runs, and in the build folder it would overwrite the log of the run this test is part of.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(WRITE "${SCRATCH_DIR}/CTestTestfile.cmake" "subdirs([==[${BUILD_DIR}]==])\n")
execute_process(COMMAND "${CTEST}" --show-only=json-v1
                WORKING_DIRECTORY "${SCRATCH_DIR}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "ctest --show-only=json-v1 in ${BUILD_DIR} failed:\n${_errors}")
endif()

string(JSON _count LENGTH "${_listing}" tests)
if(_count EQUAL 0)
    message(FATAL_ERROR "CTest lists no test in ${BUILD_DIR}")
endif()

set(_unlimited "")
math(EXPR _last "${_count} - 1")
foreach(_index RANGE ${_last})
    string(JSON _name GET "${_listing}" tests ${_index} name)
    set(_limit "")
    string(JSON _properties ERROR_VARIABLE _none GET "${_listing}" tests ${_index} properties)
    if(NOT _none)
        string(JSON _propertyCount LENGTH "${_properties}")
        if(_propertyCount GREATER 0)
            math(EXPR _lastProperty "${_propertyCount} - 1")
            foreach(_property RANGE ${_lastProperty})
                string(JSON _propertyName GET "${_properties}" ${_property} name)
                if(_propertyName STREQUAL "TIMEOUT")
                    string(JSON _limit GET "${_properties}" ${_property} value)
                endif()
            endforeach()
        endif()
    endif()
    if(NOT _limit GREATER 0)
        list(APPEND _unlimited "${_name}")
    endif()
endforeach()

if(_unlimited)
    list(JOIN _unlimited "\n  " _report)
    message(FATAL_ERROR "Tests without a time limit (TIMEOUT):\n  ${_report}")
endif()
message(STATUS "Each of ${_count} tests has a time limit")
