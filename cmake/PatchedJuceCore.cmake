# Builds the framework's juce_core module from a patched copy under the build folder
# instead of the installed sources (what the patch mends, and why, is written at its top).
# The copy is made once per build folder and again only when the patch or the framework
# changes; the installed modules are never touched.

set(_juce_core_patch "${CMAKE_CURRENT_LIST_DIR}/juce_core-invalid-utf8.patch")
set(_juce_core_copy "${CMAKE_BINARY_DIR}/patched-juce")
set(_juce_core_original "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")

# Besides the patch and juce_core.cpp: the module's header, which carries the framework's
# version, and the two files the patch changes, so that an update of the framework that
# leaves juce_core.cpp as it was still renews the copy.
set(_juce_core_watched
    "${_juce_core_patch}"
    "${_juce_core_original}"
    "${JUCE_MODULES_DIR}/juce_core/juce_core.h"
    "${JUCE_MODULES_DIR}/juce_core/native/juce_linux_CommonFile.cpp"
    "${JUCE_MODULES_DIR}/juce_core/text/juce_String.cpp")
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

if(NOT _stamp STREQUAL _wanted_stamp)
    find_program(PATCH_PROGRAM patch)
    if(NOT PATCH_PROGRAM)
        message(FATAL_ERROR "The patch program is needed to build juce_core; scripts/setup.sh installs it.")
    endif()

    file(REMOVE_RECURSE "${_juce_core_copy}")
    file(COPY "${JUCE_MODULES_DIR}/juce_core" DESTINATION "${_juce_core_copy}")
    execute_process(
        COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --quiet -d "${_juce_core_copy}" -i "${_juce_core_patch}"
        RESULT_VARIABLE _patch_result
        OUTPUT_VARIABLE _patch_output
        ERROR_VARIABLE _patch_output)
    if(NOT _patch_result EQUAL 0)
        message(FATAL_ERROR "${_juce_core_patch} does not apply to ${JUCE_MODULES_DIR}/juce_core:\n${_patch_output}")
    endif()
    file(WRITE "${_stamp_file}" "${_wanted_stamp}")
endif()

get_target_property(_juce_core_sources juce_core INTERFACE_SOURCES)
list(FIND _juce_core_sources "${_juce_core_original}" _original_index)
if(_original_index EQUAL -1)
    message(FATAL_ERROR "juce_core does not build ${_juce_core_original}; the patched copy has nothing to replace.")
endif()
list(REMOVE_AT _juce_core_sources ${_original_index})
list(INSERT _juce_core_sources ${_original_index} "${_juce_core_copy}/juce_core/juce_core.cpp")
set_target_properties(juce_core PROPERTIES INTERFACE_SOURCES "${_juce_core_sources}")
