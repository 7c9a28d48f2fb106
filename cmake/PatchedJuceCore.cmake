# Builds the framework's juce_core module from a patched copy under the build folder
# instead of the installed sources (what the patch mends, and why, is written at its top).
# The copy is made once per build folder and again only when the patch or the framework
# changes, or when a file of the copy has gone; the installed modules are never touched.

set(_juce_core_patch "${CMAKE_CURRENT_LIST_DIR}/juce_core-invalid-utf8.patch")
set(_juce_core_copy "${CMAKE_BINARY_DIR}/patched-juce")

# The module's one source: juce_core.cpp, or on Apple juce_core.mm, which includes it.
get_target_property(_juce_core_sources juce_core INTERFACE_SOURCES)
set(_juce_core_original "")
foreach(_candidate IN ITEMS juce_core.cpp juce_core.mm)
    list(FIND _juce_core_sources "${JUCE_MODULES_DIR}/juce_core/${_candidate}" _original_index)
    if(NOT _original_index EQUAL -1)
        set(_juce_core_source "${_candidate}")
        set(_juce_core_original "${JUCE_MODULES_DIR}/juce_core/${_candidate}")
        break()
    endif()
endforeach()
if(NOT _juce_core_original)
    message(FATAL_ERROR "juce_core builds neither juce_core.cpp nor juce_core.mm; the patched copy has nothing to replace.")
endif()

# Besides the patch and the module's sources: its header, which carries the framework's
# version, and the two files the patch changes, so that an update of the framework that
# leaves juce_core.cpp as it was still renews the copy.
set(_juce_core_watched
    "${_juce_core_patch}"
    "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp"
    "${_juce_core_original}"
    "${JUCE_MODULES_DIR}/juce_core/juce_core.h"
    "${JUCE_MODULES_DIR}/juce_core/native/juce_linux_CommonFile.cpp"
    "${JUCE_MODULES_DIR}/juce_core/text/juce_String.cpp")
list(REMOVE_DUPLICATES _juce_core_watched)
set(_juce_core_copied_source "${_juce_core_copy}/juce_core/${_juce_core_source}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_juce_core_watched})

set(_wanted_stamp "${JUCE_MODULES_DIR}")
foreach(_watched IN LISTS _juce_core_watched)
    file(SHA256 "${_watched}" _watched_hash)
    string(APPEND _wanted_stamp " ${_watched_hash}")
endforeach()
set(_stamp_file "${_juce_core_copy}/stamp.txt")
set(_stamp "")
if(EXISTS "${_stamp_file}")
    file(READ "${_stamp_file}" _stamp)
endif()

# A copy that lost any of its files is made again, whatever its stamp says; the build
# reconfigures when one goes.
file(GLOB_RECURSE _wanted_files LIST_DIRECTORIES FALSE RELATIVE "${JUCE_MODULES_DIR}/juce_core"
    "${JUCE_MODULES_DIR}/juce_core/*")
list(TRANSFORM _wanted_files PREPEND "${_juce_core_copy}/juce_core/" OUTPUT_VARIABLE _copied_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_copied_files})
set(_copy_complete TRUE)
foreach(_file IN LISTS _copied_files)
    if(NOT EXISTS "${_file}")
        set(_copy_complete FALSE)
        break()
    endif()
endforeach()

if(NOT _stamp STREQUAL _wanted_stamp OR NOT _copy_complete)
    find_program(PATCH_PROGRAM patch)
    if(NOT PATCH_PROGRAM)
        message(FATAL_ERROR "The patch program is needed to build juce_core; scripts/setup.sh installs it.")
    endif()

    file(REMOVE_RECURSE "${_juce_core_copy}")
    file(COPY "${JUCE_MODULES_DIR}/juce_core" DESTINATION "${_juce_core_copy}")
    # No fuzz: a framework change near a hunk stops the build instead of moving the hunk.
    execute_process(
        COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --quiet --fuzz=0 --no-backup-if-mismatch
                -d "${_juce_core_copy}" -i "${_juce_core_patch}"
        RESULT_VARIABLE _patch_result
        OUTPUT_VARIABLE _patch_output
        ERROR_VARIABLE _patch_output)
    if(NOT _patch_result EQUAL 0)
        file(REMOVE_RECURSE "${_juce_core_copy}")
        message(FATAL_ERROR "${_juce_core_patch} does not apply to ${JUCE_MODULES_DIR}/juce_core:\n${_patch_output}")
    endif()
    file(WRITE "${_stamp_file}" "${_wanted_stamp}")
endif()

list(REMOVE_AT _juce_core_sources ${_original_index})
list(INSERT _juce_core_sources ${_original_index} "${_juce_core_copied_source}")
set_target_properties(juce_core PROPERTIES INTERFACE_SOURCES "${_juce_core_sources}")
