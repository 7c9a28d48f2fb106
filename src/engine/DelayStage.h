#pragma once

#include "engine/EffectControls.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// The delay: two modulated feedback lines in one of six characters, added to the dry
// signal, with a tail estimate for the next block's decision.
class DelayStage
{
public:
    static constexpr int lineCapacity = 192000;

    void prepare (double sampleRate, int maximumBlockSize);

    // Lines, filters and modulation back to the start, no input pending; the tail estimate
    // is kept.
    void panic() noexcept;

    // As a panic, and the tail estimate to silence.
    void release() noexcept;

    // Clears the lines at once when the delay stops running, then remembers whether it runs.
    void settleActivity (const EffectBlockControls& controls) noexcept;

    // Whether the delay will process audio in this block.
    static bool willProcess (const EffectBlockControls& controls) noexcept;

    // On a mono buffer it reads the one channel as both inputs and writes only that channel.
    void process (const EngineContext& context, juce::AudioBuffer<float>& buffer, const EffectBlockControls& controls,
                  float blockPeak) noexcept;

    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    Line lineLeft { lineCapacity };
    Line lineRight { lineCapacity };
    std::array<float, 4> filterStates {}; // high-pass 1, 2, low-pass 1, 2
    double modPhase = 0.0;
    bool active = false;
    float tailLevel = 0.0f;
    // Samples for which the lines may still hold input that has not come out yet; the tail
    // estimate only sees what has come out, so a short sound would otherwise be cut.
    int pendingSamples = 0;

private:
    void clearLines() noexcept;

    bool linesHoldInput = false; // something was pushed since the lines were last cleared
};
