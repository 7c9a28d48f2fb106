/*
 * Sets up, clears and re-syncs the engine's voices, noise generators and effect stages. prepare
 * fixes the sample rate and block size for every voice's envelopes and filters and for the chorus,
 * ensemble, dimension, delay and reverb, then ends by pushing the sound's settings into them
 * through syncLegacyEngineFromSound. release returns the state to silence. handOverSound reseeds
 * and panics before that same sync, and panicQuorindVoices also zeroes the LFO and drift phases
 * and reseeds the noise generators from the clock.
 */
#include "engine/QuorindEngine.h"

#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/FilterSection.h"
#include "engine/MorphWavetableBank.h"

#include <algorithm>

using namespace quorind;

namespace
{
// The generators are reseeded from the millisecond clock, read anew for every seed.
std::uint32_t clockSeed (std::uint32_t constructionSeed) noexcept
{
    // XORing in the per-generator seed keeps generators seeded in the same millisecond apart
    // whenever their seeds differ; the result is not reproducible between runs.
    return juce::Time::getMillisecondCounter() ^ constructionSeed;
}

// Only filter model 0 has band-pass (mode 1) and high-pass (mode 2); any other model or mode, for
// example model 1 with mode 2, gets low-pass.
juce::dsp::StateVariableTPTFilterType stateVariableTypeFor (const PresetData& sound) noexcept
{
    if (sound.filterModel == 0 && sound.filterMode == 1)
        return juce::dsp::StateVariableTPTFilterType::bandpass;
    if (sound.filterModel == 0 && sound.filterMode == 2)
        return juce::dsp::StateVariableTPTFilterType::highpass;
    return juce::dsp::StateVariableTPTFilterType::lowpass;
}
} // namespace

//==============================================================================
double QuorindEngine::usableSampleRate (double requested) noexcept
{
    // A rate inside the range passes through and one above it is capped at highestSampleRate;
    // anything below lowestSampleRate falls back to 44100.
    return requested >= lowestSampleRate ? std::min (requested, highestSampleRate) : 44100.0; // NaN fails the test
}

void QuorindEngine::prepare (const EngineContext& context, std::int64_t seed, int maximumBlockSize)
{
    const auto& sound = context.sound;
    const double sampleRate = usableSampleRate (context.sampleRate);
    // A zero or negative maximum still prepares for one sample, and no stage is sized beyond
    // longestPreparedBlock.
    const int preparedBlock = clampValue (maximumBlockSize, 1, longestPreparedBlock);
    const auto blockSize = (juce::uint32) preparedBlock;

    engineRandom.setSeed (seed);

    outputStage.resetSlew();
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);
    heldNoteCounts.fill (0);

    reseedRandomSources();

    lfoSmoothed.fill (0.0f);
    effectiveUnisonVoices = clampValue (sound.unisonVoices, 1, 16);

    const juce::dsp::ProcessSpec voiceSpec { sampleRate, blockSize, 1 };
    for (auto& voice : voices)
    {
        voice.reset();
        voice.ampEnvelope.setSampleRate (sampleRate);
        voice.env2Envelope.setSampleRate (sampleRate);
        voice.env3Envelope.setSampleRate (sampleRate);
        voice.filter1.prepare (voiceSpec);
        voice.filter2.prepare (voiceSpec);
    }

    chorusStage.prepare (sampleRate, preparedBlock);
    ensemble.prepare (sampleRate, preparedBlock);
    // Reset after prepare, so the ensemble starts from the sound's rate, depth and spread rather
    // than its member defaults.
    ensemble.reset (sound);
    dimension.prepare (sampleRate, preparedBlock);
    dimension.reset (sound);
    glassGlow.reset (sound);
    delay.prepare (sampleRate, preparedBlock);
    reverb.prepare (sampleRate, preparedBlock);
    // Two channels at the prepared length; with avoidReallocating set, a later call no larger than
    // the current allocation keeps the memory.
    effectScratchBuffer.setSize (2, preparedBlock, false, false, true);

    // Built here, once per process, so that no render has to.
    getMorphWavetableBank();

    // Runs after every filter's prepare, so the sound's filter type, cutoff and resonance apply to
    // the prepared filters.
    syncLegacyEngineFromSound (context);
}

void QuorindEngine::release (const PresetData& sound)
{
    heldNoteCounts.fill (0);
    for (auto& voice : voices)
        voice.reset();

    outputStage.resetSlew();
    lfoSmoothed.fill (0.0f);
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);

    chorusStage.reset();
    ensemble.release (sound);
    dimension.release (sound);
    delay.release();
    reverb.release();

    effectiveUnisonVoices = 1;
}

void QuorindEngine::handOverSound (const EngineContext& context, std::int64_t seed)
{
    engineRandom.setSeed (seed);
    panicQuorindVoices (context.sound);
    syncLegacyEngineFromSound (context);
}

void QuorindEngine::panicQuorindVoices (const PresetData& sound)
{
    heldNoteCounts.fill (0);
    for (auto& voice : voices)
        voice.reset();

    ensemble.panic (sound);
    dimension.panic (sound);
    glassGlow.reset (sound);
    reverb.panic();

    lfoPhases.fill (0.0);
    driftPhase = 0.0;
    lfoSmoothed.fill (0.0f);
    outputStage.panic (sound);

    sharedNoiseState = clockSeed (sharedNoiseSeed);
    textureNoiseState = clockSeed (textureNoiseSeed);
    reseedRandomSources();

    pinkNoiseStates.fill (0.0f);
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);

    effectiveUnisonVoices = clampValue (sound.unisonVoices, 1, 16);

    chorusStage.reset();
    delay.panic();
}

void QuorindEngine::syncLegacyEngineFromSound (const EngineContext& context)
{
    const auto& sound = context.sound;
    chorusStage.syncFromSound (sound);
    reverb.syncFromSound (sound);

    const auto type = stateVariableTypeFor (sound);
    // Flooring at 0.01 keeps a zero or negative resonance from reaching the filters.
    const float resonance = std::max (sound.resonance, 0.01f);

    for (auto& voice : voices)
    {
        for (auto* filter : { &voice.filter1, &voice.filter2 })
        {
            filter->setType (type);
            filter->setCutoffFrequency (limitFilterCutoff (sound.cutoff, context.sampleRate));
            filter->setResonance (resonance);
        }

        // Only sounding voices get a new phase step; idle voices are left alone.
        if (voice.active)
            updateVoicePhaseDelta (voice, sound, context.sampleRate, effectiveUnisonVoices);
    }
}

//==============================================================================
void QuorindEngine::reseedRandomSources() noexcept
{
    // Each source takes the seed entry at its own index, so randomSourceSeeds needs at least as
    // many entries as randomSourceStates.
    for (size_t i = 0; i < randomSourceStates.size(); ++i)
        randomSourceStates[i] = clockSeed (randomSourceSeeds[i]);
}
