# Fails when a library of the instrument's own code refers to the compiler runtime's
# processor model (__cpu_model, __cpu_indicator_init, what __builtin_cpu_supports becomes),
# which a Mac's linker need not find:
#
#   cmake -DNM=... "-DLIBRARIES=a.a;b.a" -P NoCompilerRuntimeCpuModel.cmake

cmake_minimum_required(VERSION 3.22)

include("${CMAKE_CURRENT_LIST_DIR}/RequiredArguments.cmake")
quorind_require_arguments(NoCompilerRuntimeCpuModel.cmake NM LIBRARIES)

set(_found "")
foreach(_library IN LISTS LIBRARIES)
    # -A names the archive's member (the object) on each line.
    execute_process(COMMAND "${NM}" -A "${_library}"
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _symbols ERROR_VARIABLE _errors)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${NM} ${_library} failed:\n${_errors}")
    endif()
    # A library nm lists no symbols of (LTO objects read without its plug-in) would pass unread.
    if(NOT _symbols MATCHES "[^\n]+ [TtDdBbRrU] [^\n]+")
        message(FATAL_ERROR "${NM} shows no symbols in ${_library}:\n${_symbols}${_errors}")
    endif()
    string(REGEX MATCHALL "[^\n]*__cpu_(model|indicator_init)[^\n]*" _lines "${_symbols}")
    list(APPEND _found ${_lines})
endforeach()

if(_found)
    list(JOIN _found "\n" _report)
    message(FATAL_ERROR "Compiler runtime processor checks referred to:\n${_report}")
endif()
list(LENGTH LIBRARIES _count)
message(STATUS "No __cpu_model in ${_count} libraries")
