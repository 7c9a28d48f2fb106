#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

// A preset library's lists, current-preset identity and name counter as its own fields, for
// a test that sets a state up, or reads one, directly where the operations would be slow to
// reach it or never do (a list of thousands, a name no file gives, the list in another
// order). On the test's thread only, with nothing else running: the lock is not taken.
struct PresetLibraryFields
{
    std::vector<PresetData>& factoryPresets;
    std::vector<UserPreset>& userPresets;
    juce::StringArray& favourites;
    int& currentPresetCombinedIndex;
    bool& currentPresetIsFactory;
    juce::String& currentPresetName;
    juce::String& currentPresetCategory;
    int& generatedPresetCounter;

    static PresetLibraryFields of (PresetLibrary& library)
    {
        return { library.factoryPresets,     library.userPresets,            library.favourites,
                 library.currentPresetCombinedIndex, library.currentPresetIsFactory, library.currentPresetName,
                 library.currentPresetCategory, library.generatedPresetCounter };
    }
};

inline PresetLibraryFields libraryFieldsOf (QuorindHalvoAudioProcessor& processor)
{
    return PresetLibraryFields::of (processor.presetLibrary);
}
