#pragma once

#include "sound/HostValueLimits.h"
#include "sound/PresetData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The render call's digest of the nine macros and the glass and glow amounts: shaped,
// coupled, pulled toward the body type's character, plus bipolar forms and a few
// derived controls. Fixed for one render call.
struct MacroFrame
{
    float aether = 0.0f, drift = 0.0f, tone = 0.0f, motion = 0.0f, depth = 0.0f, width = 0.0f,
          space = 0.0f, air = 0.0f, warmth = 0.0f, glass = 0.0f, glow = 0.0f;
    float aetherBipolar = 0.0f, toneBipolar = 0.0f, motionBipolar = 0.0f, depthBipolar = 0.0f,
          airBipolar = 0.0f, warmthBipolar = 0.0f;
    float unisonSpreadCents = 0.0f;
    float coreOscMix = 0.0f;
    float preDrive = 0.0f;
    float airSquared = 0.0f;
    float waveBrightness = 0.0f;
    float waveWarmth = 0.0f;
};

// The eleven live macro inputs as plain values, in the order the frame reads them.
struct MacroInputs
{
    float aether, drift, tone, motion, depth, width, space, air, warmth, sparkleAmount, glowAmount;
};

// Where the frame reads the live macros: the parameters' raw values, looked up once when
// the engine is built so the audio thread never searches by identifier, each held in its
// parameter's limits as the bridge holds it. A parameter the state does not hold falls
// back to the current sound's field of the same name.
class MacroParameterSource
{
public:
    MacroParameterSource() = default;
    explicit MacroParameterSource (juce::AudioProcessorValueTreeState& parameters);

    MacroInputs read (const PresetData& sound) const noexcept;

private:
    std::array<const std::atomic<float>*, 11> values {};
    std::array<HostValueLimits, 11> limits {};
};

MacroFrame buildMacroFrame (const MacroInputs& inputs, const PresetData& sound) noexcept;
