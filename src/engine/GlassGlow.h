#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// Glass and glow: a high-band shimmer and a low-band warm saturation mixed into one
// saturating output.
class GlassGlow
{
public:
    // Filters, levels and phases back to the start; settings from the sound. Preparation
    // and a panic both start here.
    void reset (const PresetData& sound) noexcept;

    // Levels, filters and shimmer phases back to silence (the saver modes' clear and the
    // stage's own once it has faded); the smoothed settings are kept.
    void silence() noexcept;

    // Stereo buffers only; returns whether it processed audio in this block. The glass's
    // noise draws from `noiseState`, the generator it shares with the output stage's
    // texture. Once both levels and both targets are silent it silences itself.
    bool process (const EngineContext& context, juce::AudioBuffer<float>& buffer, const EffectBlockControls& controls,
                  std::uint32_t& noiseState) noexcept;

    std::array<float, 12> filterStates {};
    std::array<float, 3> glassSettings { 0.22f, 0.62f, 0.28f }; // amount, colour, motion
    float glassLevel = 0.0f;
    std::array<float, 3> glowSettings { 0.28f, 0.60f, 0.38f };  // amount, warmth, bloom
    float glowLevel = 0.0f;
    std::array<double, 2> phases {};
};
