# Runs every benchmark program briefly with HOME naming an empty folder; with TMPDIR naming
# no folder; with CFFIXED_USER_HOME (a Mac's way to move the user's folders, honoured here
# too) naming an empty folder; and with it naming a folder that already holds the
# instrument's folder. The first leaves HOME empty, and the program must have got as far as
# running its instrument. The second refuses with a non-zero exit, saying TMPDIR is at
# fault. The third runs as the first and leaves that folder empty, as it found it: nothing
# of the folders the instrument's folder is made in stays. The last refuses and leaves that
# folder as it was. Every time the program's own home is gone from TMPDIR afterwards:
#
#   cmake -DBENCH_DIR=... "-DPROGRAMS=EditorBenchmark;..." -DSCRATCH_DIR=... -P BenchmarkHomes.cmake

cmake_minimum_required(VERSION 3.22)

include("${CMAKE_CURRENT_LIST_DIR}/RequiredArguments.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/GlobLiteral.cmake")
quorind_require_arguments(BenchmarkHomes.cmake BENCH_DIR PROGRAMS SCRATCH_DIR)

# Program, the exit status of its run in an empty home, a pattern of what it prints only
# once its instrument has run, and its arguments: a run of a second at most in a Release
# build. EditorPictures stops at its first picture, which it cannot write under a file; the
# others run to their end.
set(_runs
    "EditorBenchmark|0|moving selector frames +best|frames|2"
    "EditorPictures|1|s0-885x540@1-t0-p0-c0\\.raw [0-9a-f]+|/dev/null/pictures"
    "EngineBenchmark|0|Ultra Saver +[0-9.]+x +[0-9.]+%|3|block32"
    "HostStateBenchmark|0|restore target [0-9]+ ms: [a-z]+|1"
    "RandomSoundSweep|0|sweep\\.bin \\([1-9][0-9]* bytes\\)|write|@SCRATCH@/sweep.bin|1"
    "RenderFingerprint|0|fingerprint\\.bin \\([1-9][0-9]* bytes\\)|write|@SCRATCH@/fingerprint.bin|1")

# Where XDG_RUNTIME_DIR is unset, the settings the framework's desktop asks gsettings for
# would be kept in the home: each program must keep them in memory itself.
set(_settingsLeftToTheProgram --unset=XDG_RUNTIME_DIR --unset=GSETTINGS_BACKEND)

# The instrument's folder where the framework puts it on Linux.
set(_instrumentFolder ".config/Bexom Audio/Quorind Halvo - Resonant String & Pluck Synth")

set(_failures "")
foreach(_program IN LISTS PROGRAMS)
    if(NOT _runs MATCHES "(^|;)${_program}\\|")
        string(APPEND _failures "\n${_program}: no run of it listed here")
    endif()
endforeach()

# Every file and folder below a folder, relative to it.
function(_contents folder out)
    quorind_glob_literal("${folder}" _pattern)
    file(GLOB_RECURSE _found LIST_DIRECTORIES true RELATIVE "${folder}" "${_pattern}/*" "${_pattern}/.*")
    list(SORT _found)
    set(${out} "${_found}" PARENT_SCOPE)
endfunction()

function(_expect_empty what folder)
    _contents("${folder}" _found)
    if(_found)
        list(JOIN _found ", " _list)
        set(_failures "${_failures}\n${what}: left ${_list}" PARENT_SCOPE)
    endif()
endfunction()

# A run that ended as wanted and printed what its instrument's work ends with: a run that
# stopped before it made its instrument would leave any home empty and prove nothing.
function(_expect_run what result output)
    if(NOT result STREQUAL _wanted)
        string(APPEND _failures "\n${what}: exit ${result}, not ${_wanted}:\n${output}")
    elseif(NOT output MATCHES "${_ranPattern}")
        string(APPEND _failures "\n${what}: stopped before its instrument ran (no \"${_ranPattern}\" in its output):\n${output}")
    endif()
    set(_failures "${_failures}" PARENT_SCOPE)
endfunction()

foreach(_run IN LISTS _runs)
    string(REPLACE "@SCRATCH@" "${SCRATCH_DIR}" _run "${_run}")
    string(REPLACE "|" ";" _run "${_run}")
    list(POP_FRONT _run _program _wanted _ranPattern)
    list(JOIN _run " " _arguments)
    set(_home "${SCRATCH_DIR}/${_program}/home")
    set(_tmp "${SCRATCH_DIR}/${_program}/tmp")
    set(_fixed "${SCRATCH_DIR}/${_program}/fixed")
    set(_emptyFixed "${SCRATCH_DIR}/${_program}/empty-fixed")
    set(_noFolder "${SCRATCH_DIR}/${_program}/no-such-folder")
    file(REMOVE_RECURSE "${SCRATCH_DIR}/${_program}")
    file(MAKE_DIRECTORY "${_home}" "${_tmp}" "${_emptyFixed}" "${_fixed}/${_instrumentFolder}")
    file(WRITE "${_fixed}/${_instrumentFolder}/Presets/Mine.adpreset" "a user's preset")
    _contents("${_fixed}" _fixedBefore)

    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CFFIXED_USER_HOME ${_settingsLeftToTheProgram} "HOME=${_home}" "TMPDIR=${_tmp}"
                            "${BENCH_DIR}/${_program}" ${_run}
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    _expect_run("${_program} ${_arguments}" "${_result}" "${_output}")
    _expect_empty("${_program} in an empty HOME" "${_home}")
    _expect_empty("${_program}'s TMPDIR" "${_tmp}")

    execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${_settingsLeftToTheProgram} "HOME=${_home}" "TMPDIR=${_tmp}" "CFFIXED_USER_HOME=${_emptyFixed}"
                            "${BENCH_DIR}/${_program}" ${_run}
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    _expect_run("${_program} ${_arguments} in an empty CFFIXED_USER_HOME" "${_result}" "${_output}")
    _expect_empty("${_program} in an empty CFFIXED_USER_HOME" "${_emptyFixed}")
    _expect_empty("${_program} in an empty CFFIXED_USER_HOME, in HOME" "${_home}")
    _expect_empty("${_program} in an empty CFFIXED_USER_HOME, in TMPDIR" "${_tmp}")

    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CFFIXED_USER_HOME "HOME=${_home}" "TMPDIR=${_noFolder}"
                            "${BENCH_DIR}/${_program}" ${_run}
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(_result EQUAL 0 OR NOT _output MATCHES "TMPDIR" OR _output MATCHES "CFFIXED_USER_HOME")
        string(APPEND _failures "\n${_program} with TMPDIR naming no folder: exit ${_result}, not a refusal naming TMPDIR:\n${_output}")
    endif()
    if(EXISTS "${_noFolder}")
        string(APPEND _failures "\n${_program} made the folder TMPDIR named")
    endif()
    _expect_empty("${_program} with TMPDIR naming no folder, in HOME" "${_home}")

    file(REMOVE_RECURSE "${_home}" "${_tmp}")
    file(MAKE_DIRECTORY "${_home}" "${_tmp}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "HOME=${_home}" "TMPDIR=${_tmp}" "CFFIXED_USER_HOME=${_fixed}"
                            "${BENCH_DIR}/${_program}" ${_run}
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(_result EQUAL 0 OR NOT _output MATCHES "CFFIXED_USER_HOME")
        string(APPEND _failures "\n${_program} over a home holding the instrument's folder: exit ${_result}:\n${_output}")
    endif()
    _contents("${_fixed}" _fixedAfter)
    if(NOT _fixedAfter STREQUAL _fixedBefore)
        string(APPEND _failures "\n${_program} changed the home it refused: ${_fixedAfter}")
    endif()
    _expect_empty("${_program} refusing, in HOME" "${_home}")
    _expect_empty("${_program} refusing, in TMPDIR" "${_tmp}")
endforeach()

if(_failures)
    message(FATAL_ERROR "Benchmark homes:${_failures}")
endif()
message(STATUS "Every benchmark ran in a home of its own")
