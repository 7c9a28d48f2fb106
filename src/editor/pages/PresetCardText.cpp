/*
 * Builds the text and level bars of the current-preset and engine-snapshot cards from a preset's
 * data. Small helpers format percentages and decibels, scale the cutoff to a 0..1 bar, and turn
 * mode indices into names. The row builders join these with a spaced bar separator into fixed-size
 * arrays, in display order.
 */
#include "editor/pages/PresetCardText.h"
#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String separator ("  |  ");

template <size_t N>
juce::String clampedName (const char* const (&names)[N], int index)
{
    // Indices past either end take the first or last name: for the wave names, 7 gives "Hybrid"
    // and -1 gives "Modal".
    return names[std::clamp (index, 0, (int) N - 1)];
}
} // namespace

juce::String cardPercent (float value)
{
    // std::round takes halves away from zero, unlike roundToInt.
    const auto percent = (int) std::round (std::clamp (value, 0.0f, 1.0f) * 100.0f);
    return juce::String (percent) + "%";
}

juce::String gainInDecibels (float gain)
{
    // Gain is floored at 0.0001, so silence shows as "-80.0 dB" instead of minus infinity. A gain
    // of 1 gives "0.0 dB" and 0.5 gives "-6.0 dB".
    return juce::String (20.0f * std::log10 (std::max (gain, 0.0001f)), 1) + " dB";
}

float cutoffBarLevel (float cutoffHz) noexcept
{
    // The bar fills linearly up to 18 kHz: 9000 Hz gives 0.5, and anything above 18 kHz gives a
    // full bar.
    return std::clamp (cutoffHz / 18000.0f, 0.0f, 1.0f);
}

juce::String getWaveName (int index)
{
    static const char* const names[] { "Modal", "Saw", "Triangle", "Square", "Hybrid" };
    return clampedName (names, index);
}

juce::String getEngineModeName (int index)
{
    static const char* const names[] { "Osc", "Wavetable", "Modal", "Utility", "Hybrid" };
    return clampedName (names, index);
}

juce::String getReverbTypeName (int index)
{
    return clampedName (reverbTypeNames, index);
}

juce::String getDelayTypeName (int index)
{
    return clampedName (delayTypeNames, index);
}

juce::String getMorphModeName (int index)
{
    return clampedName (bodyTypeNames, index);
}

juce::String currentPresetInfoLine (bool isFactory, const juce::String& category, int morphMode)
{
    // Example: a factory preset in "Pad" with body type 0 reads "Factory  |  Pad  |  Body Type: "
    // followed by the first body type name.
    return juce::String (isFactory ? "Factory" : "User / Unsaved") + separator + category
           + separator + "Body Type: " + getMorphModeName (morphMode);
}

std::array<PresetCardRow, 5> currentPresetRows (const QuorindHalvoAudioProcessor::PresetData& sound)
{
    // Five rows in display order. Every macro value goes through cardPercent, so each one is
    // clamped to 0..100%.
    return {{
        { "Macros", "Excite " + cardPercent (sound.aether) + "  Motion " + cardPercent (sound.drift)
                        + "  Hue " + cardPercent (sound.tone) },
        { "Motion", "Sway " + cardPercent (sound.motion) + "  Dive " + cardPercent (sound.depth)
                        + "  Span " + cardPercent (sound.width) },
        { "Resonance", "Body " + cardPercent (sound.space) + "  Mist " + cardPercent (sound.air)
                           + "  Heat " + cardPercent (sound.warmth) },
        { "Voice", juce::String (sound.unisonVoices) + " voices" + separator + "Spread "
                       + juce::String (sound.unisonSpread, 1) + " ct" + separator + "Glide "
                       + juce::String (sound.glideTime, 2) + " s" },
        { "Core Gain", gainInDecibels (sound.gain) + separator + "Seed " + juce::String (sound.seed) },
    }};
}

std::array<PresetCardLevelBar, 6> engineSnapshotBars (const QuorindHalvoAudioProcessor::PresetData& sound)
{
    // The mixes are passed through unclamped; only the cutoff is scaled into 0..1 by
    // cutoffBarLevel.
    return {{
        { "CORE MIX", sound.oscMix, juce::Colour (0xffe29a52) },
        { "CUTOFF", cutoffBarLevel (sound.cutoff), juce::Colour (0xffe9c07c) },
        { "REVERB", sound.reverbMix, juce::Colour (0xffeaaf73) },
        { "DELAY", sound.delayMix, juce::Colour (0xffeca056) },
        { "GLASS", sound.sparkleMix, juce::Colour (0xffebc27c) },
        { "GLOW", sound.glowMix, juce::Colour (0xffeaaf73) },
    }};
}

std::array<PresetCardRow, 4> engineSnapshotRows (const QuorindHalvoAudioProcessor::PresetData& sound)
{
    return {{
        { "Strings", getWaveName (sound.waveType) + " / " + getWaveName (sound.osc2WaveType)
                         + separator + "Coarse " + juce::String (sound.osc1Coarse) + " / "
                         + juce::String (sound.osc2Coarse) },
        { "Resonators", getEngineModeName (sound.engine1Mode) + separator + getEngineModeName (sound.engine2Mode)
                            + separator + getEngineModeName (sound.engine3Mode) },
        // The cutoff as general notation, at most six significant digits.
        { "Filters", "Cutoff " + juce::String ((double) sound.cutoff) + " Hz" + separator + "Res "
                         + cardPercent (sound.resonance) + separator + "Drive " + cardPercent (sound.filterDrive) },
        { "Space", "Reverb " + getReverbTypeName (sound.reverbType) + separator + "Delay "
                       + getDelayTypeName (sound.delayType) },
    }};
}
