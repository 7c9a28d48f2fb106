# JUCE 7.0.5's framework faults, mended in patched copies of its modules (see
# cmake/PatchedJuceModule.cmake); each patch's first lines say what it mends and why.
quorind_patch_juce_module(juce_core
    PATCH juce_core-invalid-utf8.patch
          juce_core-special-files-are-not-folders.patch
    SOURCES juce_core.cpp juce_core.mm)
quorind_patch_juce_module(juce_audio_processors
    PATCH juce_audio_processors-host-values.patch
    SOURCES juce_audio_processors.cpp juce_audio_processors.mm)
# Each format's wrapper target lists every format's sources and compiles in only its own.
quorind_patch_juce_module(juce_audio_plugin_client
    PATCH juce_audio_plugin_client-lv2-parameter-values.patch
          juce_audio_plugin_client-vst3-host-values.patch
          juce_audio_plugin_client-vst3-midi-mapping.patch
    SOURCES juce_audio_plugin_client_LV2.cpp juce_audio_plugin_client_LV2.mm
            juce_audio_plugin_client_VST3.cpp
    TARGETS juce_audio_plugin_client_LV2 juce_audio_plugin_client_VST3)
quorind_patch_juce_module(juce_gui_basics
    PATCH juce_gui_basics-exact-child-names.patch
    SOURCES juce_gui_basics.cpp juce_gui_basics.mm)
