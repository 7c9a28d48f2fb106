#pragma once

#include "engine/EffectControls.h"
#include "engine/FrameworkReverb.h"
#include "engine/WrittenSpan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// One reverb character: the ranges that reverb size and damping sweep, the framework
// reverb's width, and what the full reverb adds around it.
struct ReverbCharacter
{
    const char* name;
    float roomLow, roomHigh, dampLow, dampHigh, width;
    float wetScale;
    float preDelayMs, preDelaySwingMs, swingRateHz;
    float highPassHz, lowPassHz;
};

const ReverbCharacter& reverbCharacterFor (int reverbType) noexcept;

// The framework reverb's parameters for a character at a size and damping amount (0..1).
juce::Reverb::Parameters makeReverbParameters (const ReverbCharacter& character, float size, float damping) noexcept;

// The reverb: pre-delay stage and the framework reverb in Full and Optimal, the framework
// reverb alone in CPU Saver, the light cross-coupled reverb in Ultra Saver; keeps the tail
// estimate that holds the reverb alive after the input stops. The full reverb works in the
// engine's two-channel scratch buffer, which the chorus shares.
class ReverbStage
{
public:
    // Sizes the pre-delay lines for the rate and the largest block.
    void prepare (double sampleRate, int maximumBlockSize);

    // The sound's character, size and damping into the framework reverb.
    void syncFromSound (const PresetData& sound) noexcept;

    // Empties the pre-delay lines (as far as a read can reach; the write index back to 0)
    // and the framework reverb, filters and modulation back to the start, no input pending;
    // the tail estimate is kept.
    void panic() noexcept;

    // Frees nothing but empties the pre-delay lines; the pre-delay stage skips itself until
    // prepared again.
    void release() noexcept;

    // The block's decisions (input, full-reverb wet, light reverb), then the clear of a
    // reverb that stopped being active. Runs after the modulation effects.
    void decideBlock (const EngineContext& context, const juce::AudioBuffer<float>& buffer,
                      const juce::AudioBuffer<float>& scratch, EffectBlockControls& controls) noexcept;

    // Whether a reverb will process audio in this block.
    static bool willProcess (const EffectBlockControls& controls) noexcept;

    void process (const EngineContext& context, juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& scratch,
                  const EffectBlockControls& controls, float blockPeak) noexcept;

    FrameworkReverb processor;
    juce::Reverb::Parameters parameters;
    std::array<std::vector<float>, 2> preLines;
    int preWriteIndex = 0;
    std::array<float, 2> preFilterStates {};
    std::array<float, 2> toneStates {}; // the pre-stage's low-pass, or the light reverb's two filters
    double preModPhase = 0.0;
    bool active = false;
    float tailLevel = 0.0f;
    int pendingSamples = 0; // as the delay's, for the pre-delay and the reverb's combs

private:
    WrittenSpan preWritten;
    int preReach = 0; // samples behind the write index that a pre-delay read can reach

    void clear() noexcept;
    void clearPreLines() noexcept;
    void resetPreStage() noexcept;
    void processPreStage (const EngineContext& context, const ReverbCharacter& character, juce::AudioBuffer<float>& scratch,
                          int numSamples) noexcept;
    void processFull (const EngineContext& context, juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& scratch,
                      const EffectBlockControls& controls, float blockPeak) noexcept;
};
