# Builds the stand-in project (stand-in-module/) on a scratch copy of its framework module
# and changes that module as a framework update would, checking after each step what the
# patched copy holds and what the probe built from it prints:
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DCXX_COMPILER=... -P PatchedModuleRenewal.cmake

cmake_minimum_required(VERSION 3.22)

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR CXX_COMPILER)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "PatchedModuleRenewal.cmake needs -D${_argument}=...")
    endif()
endforeach()

set(_project "${SOURCE_DIR}/tests/cmake/stand-in-module")
set(_modules "${SCRATCH_DIR}/modules")
set(_installed "${_modules}/standin_module")
set(_build "${SCRATCH_DIR}/build")
set(_copy "${_build}/patched-juce/standin_module/standin_module")
set(_renewal "Patching a copy of standin_module")

file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(COPY "${_project}/modules" DESTINATION "${SCRATCH_DIR}")

# Runs a command; its output lands in _output. WANT is OK or FAIL, RENEWAL YES or NO.
function(_run step want renewal)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(want STREQUAL "OK" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: failed:\n${output}")
    elseif(want STREQUAL "FAIL" AND result EQUAL 0)
        message(FATAL_ERROR "${step}: succeeded where it should stop:\n${output}")
    endif()
    string(FIND "${output}" "${_renewal}" at)
    if(renewal STREQUAL "YES" AND at EQUAL -1)
        message(FATAL_ERROR "${step}: the patched copy was not made again:\n${output}")
    elseif(renewal STREQUAL "NO" AND NOT at EQUAL -1)
        message(FATAL_ERROR "${step}: the patched copy was made again:\n${output}")
    endif()
    set(_output "${output}" PARENT_SCOPE)
    # CMake wraps a message's long lines, where a path may break them.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    set(_flat_output "${flat}" PARENT_SCOPE)
endfunction()

find_program(_git NAMES git REQUIRED NO_CACHE)

# Further arguments go to the configuration.
function(_configure step want renewal)
    _run("${step}" ${want} ${renewal}
         "${CMAKE_COMMAND}" -S "${_project}" -B "${_build}" -G Ninja
         "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DJUCE_MODULES_DIR=${_modules}"
         "-DPATCHED_JUCE_MODULE=${SOURCE_DIR}/cmake/PatchedJuceModule.cmake"
         "-DGIT_EXECUTABLE=${_git}" ${ARGN})
    set(_output "${_output}" PARENT_SCOPE)
    set(_flat_output "${_flat_output}" PARENT_SCOPE)
endfunction()

# Builds (reconfiguring as the build decides) and checks what the probe prints.
function(_build_and_probe step renewal printed)
    _run("${step}" OK ${renewal} "${CMAKE_COMMAND}" --build "${_build}")
    set(built "${_output}")
    _run("${step}" OK ANY "${_build}/standin_probe")
    string(STRIP "${_output}" _output)
    if(NOT _output STREQUAL printed)
        message(FATAL_ERROR "${step}: the probe prints \"${_output}\", not \"${printed}\"; the build said:\n${built}")
    endif()
    message(STATUS "${step}: ${printed}")
    set(_output "${built}" PARENT_SCOPE)
endfunction()

function(_expect_copy_line step file line)
    file(STRINGS "${_copy}/${file}" lines)
    if(NOT line IN_LIST lines)
        message(FATAL_ERROR "${step}: the copy's ${file} lacks \"${line}\"; it reads:\n${lines}")
    endif()
endfunction()

_configure("First configuration" OK YES)
_build_and_probe("First build, both patches in their order" ANY "version 1, patches first, second")

_configure("Second configuration, nothing changed" OK NO)
_run("Second build, nothing changed" OK NO "${CMAKE_COMMAND}" --build "${_build}")
if(NOT _output MATCHES "no work to do")
    message(FATAL_ERROR "The build after a configuration that changed nothing compiled again:\n${_output}")
endif()

# Gives a file of the stand-in module new contents with a time older than anything built.
function(_write_with_old_time path contents)
    file(WRITE "${path}" "${contents}")
    execute_process(COMMAND touch -d "2001-01-01 00:00:00" "${path}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "touch -d failed")
    endif()
endfunction()

set(_version_file "${_installed}/version/standin_version.h")

# A file no patch touches, edited in place: the build alone notices.
file(WRITE "${_version_file}" "#define STANDIN_VERSION 2\n")
_build_and_probe("Build after an unpatched file changed" YES "version 2, patches first, second")
_expect_copy_line("Build after an unpatched file changed" version/standin_version.h "#define STANDIN_VERSION 2")

# The same file as a package update leaves it: replaced by a new file that keeps the
# package's older time. The build notices by the folder, and the copy's file must be
# newer than the object that includes it.
_write_with_old_time("${_version_file}.new" "#define STANDIN_VERSION 1\n")
file(RENAME "${_version_file}.new" "${_version_file}")
_build_and_probe("Build after a package-style update with an old time" YES "version 1, patches first, second")

# Edited in place with an old time, which only a configuration can see.
_write_with_old_time("${_version_file}" "#define STANDIN_VERSION 3\n")
_configure("Configuration after an in-place change with an old time" OK YES)
_expect_copy_line("Configuration after an in-place change with an old time" version/standin_version.h "#define STANDIN_VERSION 3")
_build_and_probe("Build after that configuration" NO "version 3, patches first, second")

file(REMOVE "${_copy}/version/standin_version.h")
_build_and_probe("Build after a file of the copy was deleted" YES "version 3, patches first, second")

# A patch tool that answers success and changes nothing, as an old patch program did when
# it did not know an option.
set(_silent_tool "${SCRATCH_DIR}/silent-tool/git")
file(WRITE "${_silent_tool}" "#!/bin/sh\nexit 0\n")
file(CHMOD "${_silent_tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(REMOVE "${_copy}/version/standin_version.h")
_configure("Configuration with a patch tool that changes nothing" FAIL YES "-DGIT_EXECUTABLE=${_silent_tool}")
if(NOT _flat_output MATCHES "first\\.patch did not take")
    message(FATAL_ERROR "The configuration stopped for another reason than the patch that did not take:\n${_output}")
endif()
message(STATUS "A patch tool that changes nothing stops the configuration")
_configure("Configuration with git again" OK YES)
_build_and_probe("Build with git again" NO "version 3, patches first, second")

# A change under a hunk: the patches no longer apply exactly.
file(WRITE "${_installed}/patched/standin_patches.h"
     "// The patches applied, in their order.\n#define STANDIN_PATCHES \"moved\"\n")
_configure("Configuration after a patched line changed" FAIL ANY)
if(NOT _flat_output MATCHES "first\\.patch does not apply")
    message(FATAL_ERROR "The configuration stopped for another reason than the hunk:\n${_output}")
endif()
message(STATUS "A hunk that does not apply stops the configuration")
