#include "processor/PluginProcessor.h"

juce::File QuorindHalvoAudioProcessor::getUserPresetDirectory() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("Bexom Audio")
                      .getChildFile ("Quorind Halvo - Resonant String & Pluck Synth")
                      .getChildFile ("Presets");
    folder.createDirectory();
    return folder;
}

// Placeholder until the favourites file lands: no favourites.
void QuorindHalvoAudioProcessor::loadFavourites()
{
    favourites.clear();
}

// Placeholder until preset files land: no user presets.
void QuorindHalvoAudioProcessor::scanUserPresets()
{
    userPresets.clear();
}
