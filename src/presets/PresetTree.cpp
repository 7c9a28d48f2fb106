#include "processor/PluginProcessor.h"

// Placeholder until preset files land: the record defaults.
QuorindHalvoAudioProcessor::PresetData QuorindHalvoAudioProcessor::valueTreeToPresetData (const juce::ValueTree&) const
{
    PresetData sound;
    sound.category = "User";
    return sound;
}
