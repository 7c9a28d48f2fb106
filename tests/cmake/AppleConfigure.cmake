# Configures a scratch build of the project as a Mac does, as far as that can run here, and
# checks what it would build. It is a Darwin cross-configuration: CMAKE_SYSTEM_NAME Darwin,
# clang for x86_64-apple-macos, so CMake and JUCE take their Apple branches and JUCE makes
# the Mac's targets, the Audio Unit's among them. With no macOS SDK here, CMake's compiler
# checks build static libraries instead of linking programs, and the frameworks JUCE looks
# up are empty stand-in folders.
#
# Checked in its build.ninja: that it targets the oldest macOS the plug-in supports and
# builds no LV2; that it builds the Audio Unit, from the patched copy of its module; that no
# source of a module the version's Patches.cmake patches is compiled from the installed
# module; that every compilation finds those modules' copies ahead of the installed
# modules, in the target's own include order, the one every generator keeps; that nothing
# turns off JUCE's stop for Xcode 15.0's linker. A second configuration, with clang posing
# as Xcode 15.0's, must stop and say so.
#
# Not covered, and left to a Mac: nothing is compiled or linked (Apple's headers, the
# frameworks' symbols, ld64 and the deployment target's checks), JUCE's build steps after
# linking (the bundles' Info.plist from juceaide, the VST3 helper's moduleinfo.json) do not
# run, juceaide is the one built for this machine, and the Xcode generator is not tried.
# Without clang it says so and CTest counts it skipped.
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DJUCE_DIR=... -DDEPLOYMENT_TARGET=10.13
#         -P AppleConfigure.cmake

cmake_minimum_required(VERSION 3.22)

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR JUCE_DIR DEPLOYMENT_TARGET)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "AppleConfigure.cmake needs -D${_argument}=...")
    endif()
endforeach()

find_program(_clang NAMES clang NO_CACHE)
find_program(_clangxx NAMES clang++ NO_CACHE)
if(NOT _clang OR NOT _clangxx)
    message(STATUS "Skipped: clang, which can compile for macOS, is not installed")
    return()
endif()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(_frameworks "${SCRATCH_DIR}/stand-in-frameworks")
file(MAKE_DIRECTORY "${_frameworks}")
set(_toolchain "${SCRATCH_DIR}/darwin-toolchain.cmake")
file(WRITE "${_toolchain}"
     "set(CMAKE_SYSTEM_NAME Darwin)\n"
     "set(CMAKE_SYSTEM_PROCESSOR x86_64)\n"
     "set(CMAKE_C_COMPILER \"${_clang}\")\n"
     "set(CMAKE_CXX_COMPILER \"${_clangxx}\")\n"
     "set(CMAKE_C_COMPILER_TARGET x86_64-apple-macos)\n"
     "set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos)\n"
     "set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)\n"
     "list(APPEND CMAKE_FRAMEWORK_PATH \"${_frameworks}\")\n")

# Configures BUILD with the Darwin toolchain; each framework JUCE looks up and misses gets
# its stand-in, and the configuration runs again.
function(_configure_for_mac build result_out output_out)
    while(TRUE)
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G Ninja
                    "-DCMAKE_TOOLCHAIN_FILE=${_toolchain}" "-DJUCE_DIR=${JUCE_DIR}"
                    -DQUORIND_BUILD_TESTS=OFF ${ARGN}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(result EQUAL 0 OR NOT output MATCHES "Could not find juce_found_([A-Za-z0-9_]+) ")
            break()
        endif()
        if(EXISTS "${_frameworks}/${CMAKE_MATCH_1}.framework")
            break()
        endif()
        file(MAKE_DIRECTORY "${_frameworks}/${CMAKE_MATCH_1}.framework")
    endwhile()
    set(${result_out} ${result} PARENT_SCOPE)
    set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

_configure_for_mac("${SCRATCH_DIR}/build" _result _output)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The Mac configuration fails:\n${_output}")
endif()
set(_output_of_mac "${_output}")

# Xcode 15.0's clang gives its build number as __apple_build_version__, which makes CMake
# take it for AppleClang 15000040.
_configure_for_mac("${SCRATCH_DIR}/xcode-15.0" _result _output "-DCMAKE_CXX_FLAGS=-D__apple_build_version__=15000040")
string(REGEX REPLACE "[ \n]+" " " _flat "${_output}")
if(_result EQUAL 0 OR NOT _flat MATCHES "is Xcode 15\\.0's, whose linker may produce broken binaries")
    message(FATAL_ERROR "A configuration with Xcode 15.0's clang does not stop for its linker:\n${_output}")
endif()
message(STATUS "Xcode 15.0's clang stops the configuration")

set(_output "${_output_of_mac}")
set(_build "${SCRATCH_DIR}/build")

# The version the build reported, and its modules folder.
if(NOT _output MATCHES "-- JUCE ([^ ]+) from [^\n]* \\(modules in ([^\n]*)\\)\n")
    message(FATAL_ERROR "The Mac configuration reports no JUCE version:\n${_output}")
endif()
set(_version "${CMAKE_MATCH_1}")
set(_modules "${CMAKE_MATCH_2}")
message(STATUS "JUCE ${_version}, modules in ${_modules}")

# CMake gives the compiler and linker -mmacosx-version-min from this on macOS alone.
file(STRINGS "${_build}/CMakeCache.txt" _deployment_target REGEX "^CMAKE_OSX_DEPLOYMENT_TARGET:")
string(REGEX REPLACE "^[^=]*=" "" _deployment_target "${_deployment_target}")
if(NOT _deployment_target STREQUAL DEPLOYMENT_TARGET)
    message(FATAL_ERROR "The Mac build should target macOS ${DEPLOYMENT_TARGET}; it targets \"${_deployment_target}\"")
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
# and its DEFINES, INCLUDES and FLAGS lines.
file(STRINGS "${_build}/build.ninja" _lines)
set(_target "")
set(_compiled_count 0)
set(_au_wrappers "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^build ((\\$.|[^ :$])+): [A-Za-z0-9_]+_COMPILER__[A-Za-z0-9_]* ((\\$.|[^ $|])+)")
        _unescape("${CMAKE_MATCH_1}" _object)
        _unescape("${CMAKE_MATCH_3}" _source)
        string(REGEX REPLACE "^(.*/)?CMakeFiles/([^/]+)\\.dir/.*$" "\\2" _target "${_object}")
        math(EXPR _compiled_count "${_compiled_count} + 1")
        if(_target MATCHES "_LV2$|^juce_lv2_helper$")
            message(FATAL_ERROR "The Mac build builds LV2 (${_target}: ${_source})")
        endif()
        foreach(_module IN LISTS _patched_modules)
            string(FIND "${_source}" "${_modules}/${_module}/" _at)
            if(_at EQUAL 0)
                message(FATAL_ERROR "${_target} compiles ${_source} from the installed module, not the patched copy")
            endif()
        endforeach()
        if(_target STREQUAL "QuorindHalvo_AU" AND _source MATCHES "/juce_audio_plugin_client_AU[^/]*\\.mm$")
            list(APPEND _au_wrappers "${_source}")
        endif()
    elseif(_line MATCHES "^  DEFINES = .*JUCE_SILENCE_XCODE_15_LINKER_WARNING" AND NOT _target STREQUAL "")
        message(FATAL_ERROR "${_target} turns off JUCE's stop for Xcode 15.0's linker")
    elseif(_line MATCHES "^  FLAGS = " AND NOT _target STREQUAL ""
           AND NOT _line MATCHES " -mmacosx-version-min=${DEPLOYMENT_TARGET} ")
        message(FATAL_ERROR "${_target} compiles without -mmacosx-version-min=${DEPLOYMENT_TARGET}:\n${_line}")
    elseif(_line MATCHES "^  INCLUDES = (.*)$" AND NOT _target STREQUAL "")
        string(REPLACE "$$" "$" _includes "${CMAKE_MATCH_1}")
        separate_arguments(_includes UNIX_COMMAND "${_includes}")
        _include_index("${_includes}" "${_modules}" _installed_at)
        foreach(_module IN LISTS _patched_modules)
            _include_index("${_includes}" "${_build}/patched-juce/${_module}" _copy_at)
            if(NOT _installed_at EQUAL -1 AND (_copy_at EQUAL -1 OR _copy_at GREATER _installed_at))
                message(FATAL_ERROR "${_target} finds the installed ${_module} ahead of its patched copy:\n${_includes}")
            endif()
        endforeach()
    elseif(_line STREQUAL "")
        set(_target "")
    endif()
endforeach()
if(_compiled_count EQUAL 0)
    message(FATAL_ERROR "No compile statement found in ${_build}/build.ninja")
endif()
message(STATUS "${_compiled_count} compilations, none of a patched module's installed source, each "
               "with the patched copies ahead of the installed modules")

# The Audio Unit's wrapper, from the copy wherever its module is patched.
if(NOT _au_wrappers)
    message(FATAL_ERROR "The Mac build builds no Audio Unit (no QuorindHalvo_AU compiles juce_audio_plugin_client_AU*.mm)")
endif()
if("juce_audio_plugin_client" IN_LIST _patched_modules)
    foreach(_source IN LISTS _au_wrappers)
        string(FIND "${_source}" "${_build}/patched-juce/juce_audio_plugin_client/" _at)
        if(NOT _at EQUAL 0)
            message(FATAL_ERROR "QuorindHalvo_AU compiles ${_source}, not the patched copy's")
        endif()
    endforeach()
endif()
list(TRANSFORM _au_wrappers REPLACE "^.*/" "")
string(REPLACE ";" ", " _au_wrappers "${_au_wrappers}")
message(STATUS "the Audio Unit compiles ${_au_wrappers} from the patched copy")
