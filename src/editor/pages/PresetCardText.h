#pragma once

#include "processor/PluginProcessor.h"

#include <array>

// The texts and levels of the Presets page's two information cards, built from a captured
// sound so the painting only lays them out.

struct PresetCardRow
{
    juce::String label, text;
};

struct PresetCardLevelBar
{
    juce::String label;
    float value;
    juce::Colour accent;
};

// Clamped to 0..1, then a whole percent with halves rounded away from zero: 0.125 is "13%".
juce::String cardPercent (float value);

// 20 log10 of the linear gain with one decimal and " dB"; -80.0 dB at and below 0.0001.
juce::String gainInDecibels (float gain);

// The CUTOFF bar's fill: full at 18 kHz and above, empty at 0 Hz and below.
float cutoffBarLevel (float cutoffHz) noexcept;

// Names of stored indices, clamped into their lists.
juce::String getWaveName (int index);
juce::String getEngineModeName (int index);
juce::String getReverbTypeName (int index);
juce::String getDelayTypeName (int index);
juce::String getMorphModeName (int index);

// "Factory" or "User / Unsaved", the category and the body type, joined by "  |  ".
juce::String currentPresetInfoLine (bool isFactory, const juce::String& category, int morphMode);

std::array<PresetCardRow, 5> currentPresetRows (const QuorindHalvoAudioProcessor::PresetData& sound);
std::array<PresetCardLevelBar, 6> engineSnapshotBars (const QuorindHalvoAudioProcessor::PresetData& sound);
std::array<PresetCardRow, 4> engineSnapshotRows (const QuorindHalvoAudioProcessor::PresetData& sound);
