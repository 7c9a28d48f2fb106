# Builds the framework's juce_audio_processors module from a patched copy under the build
# folder (what the patch mends, and why, is written at its top). The copy is made once per
# build folder and again only when the patch or a file it touches changes.

set(_jap_patch "${CMAKE_CURRENT_LIST_DIR}/juce_audio_processors-host-values.patch")
set(_jap_copy "${CMAKE_BINARY_DIR}/patched-juce-audio-processors")
set(_jap_original "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp")
set(_jap_watched
    "${_jap_patch}"
    "${_jap_original}"
    "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.h"
    "${JUCE_MODULES_DIR}/juce_audio_processors/processors/juce_AudioProcessor.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_jap_watched})

set(_jap_wanted_stamp "${JUCE_MODULES_DIR}")
foreach(_watched IN LISTS _jap_watched)
    file(SHA256 "${_watched}" _watched_hash)
    string(APPEND _jap_wanted_stamp " ${_watched_hash}")
endforeach()
set(_jap_stamp "")
if(EXISTS "${_jap_copy}/stamp.txt")
    file(READ "${_jap_copy}/stamp.txt" _jap_stamp)
endif()

if(NOT _jap_stamp STREQUAL _jap_wanted_stamp)
    find_program(PATCH_PROGRAM patch)
    file(REMOVE_RECURSE "${_jap_copy}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors" DESTINATION "${_jap_copy}")
    execute_process(
        COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --quiet --fuzz=0 -d "${_jap_copy}" -i "${_jap_patch}"
        RESULT_VARIABLE _patch_result
        OUTPUT_VARIABLE _patch_output
        ERROR_VARIABLE _patch_output)
    if(NOT _patch_result EQUAL 0)
        message(FATAL_ERROR "${_jap_patch} does not apply:\n${_patch_output}")
    endif()
    file(WRITE "${_jap_copy}/stamp.txt" "${_jap_wanted_stamp}")
endif()

get_target_property(_jap_sources juce_audio_processors INTERFACE_SOURCES)
list(FIND _jap_sources "${_jap_original}" _jap_index)
if(_jap_index EQUAL -1)
    message(FATAL_ERROR "juce_audio_processors does not build ${_jap_original}")
endif()
list(REMOVE_AT _jap_sources ${_jap_index})
list(INSERT _jap_sources ${_jap_index} "${_jap_copy}/juce_audio_processors/juce_audio_processors.cpp")
set_target_properties(juce_audio_processors PROPERTIES INTERFACE_SOURCES "${_jap_sources}")
