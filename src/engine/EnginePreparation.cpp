#include "engine/QuorindEngine.h"

#include "engine/CoreOscillator.h"
#include "engine/EffectChain.h"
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
    return juce::Time::getMillisecondCounter() ^ constructionSeed;
}

// Refills both lines with zeros when their length is not the one wanted; returns whether
// they were refilled.
bool sizeLines (std::array<std::vector<float>, 2>& lines, size_t length)
{
    if (lines[0].size() == length && lines[1].size() == length)
        return false;

    for (auto& line : lines)
        line.assign (length, 0.0f);
    return true;
}

void zeroLines (std::array<std::vector<float>, 2>& lines) noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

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
void QuorindEngine::prepare (const EngineContext& context, std::int64_t seed, int maximumBlockSize)
{
    const auto& sound = context.sound;
    const double sampleRate = context.sampleRate;
    const auto blockSize = (juce::uint32) std::max (1, maximumBlockSize);

    engineRandom.setSeed (seed);

    slewLastOutput.fill (0.0f);
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);
    saturationBandStates.fill (0.0f);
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

    const auto fourBlocks = (size_t) std::max (0, 4 * maximumBlockSize);
    if (sizeLines (ensembleLines, std::max ((size_t) (0.08 * sampleRate) + 8, fourBlocks)))
        ensembleWriteIndex = 0;
    if (sizeLines (dimensionLines, std::max ((size_t) (0.09 * sampleRate) + 8, fourBlocks)))
        dimensionWriteIndex = 0;

    const auto preDelayLength = std::max ((size_t) (1.2 * sampleRate), fourBlocks);
    if (reverbPreLines[0].size() != preDelayLength)
    {
        for (auto& line : reverbPreLines)
            line.assign (preDelayLength, 0.0f);
        reverbPreWriteIndex = 0;
    }

    // The chorus always processes the two scratch channels, also on a mono output.
    chorusProcessor.prepare ({ sampleRate, blockSize, 2 });
    chorusProcessor.reset();

    resetEnsembleState (sound);
    resetDimensionState (sound);
    resetGlassGlowState (sound);

    const juce::dsp::ProcessSpec delaySpec { sampleRate, blockSize, 1 };
    delayLineLeft.prepare (delaySpec);
    delayLineRight.prepare (delaySpec);
    delayLineLeft.reset();
    delayLineRight.reset();
    delayFilterStates.fill (0.0f);
    delayModPhase = 0.0;
    delayActive = false;

    effectScratchBuffer.setSize (2, (int) blockSize, false, false, true);

    reverbPreFilterStates.fill (0.0f);
    reverbToneStates.fill (0.0f);
    reverbPreModPhase = 0.0;
    reverbActive = false;
    reverbProcessor.reset();
    reverbProcessor.setSampleRate (sampleRate);

    // Built here, once per process, so that no render has to.
    getMorphWavetableBank();

    syncLegacyEngineFromSound (context);
}

void QuorindEngine::release (const PresetData& sound)
{
    heldNoteCounts.fill (0);
    for (auto& voice : voices)
        voice.reset();

    slewLastOutput.fill (0.0f);
    lfoSmoothed.fill (0.0f);
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);
    saturationBandStates.fill (0.0f);

    chorusProcessor.reset();

    // Emptied but not freed: the stages that use the lines skip themselves until the next
    // preparation sizes them again.
    for (auto* lines : { &ensembleLines, &dimensionLines })
        for (auto& line : *lines)
            line.clear();
    ensembleWriteIndex = 0;
    dimensionWriteIndex = 0;
    ensemblePhases = {};
    dimensionPhases = {};
    ensembleFilterStates.fill (0.0f);
    dimensionFilterStates.fill (0.0f);
    ensembleWetMix = 0.0f;
    dimensionWetMix = 0.0f;
    ensembleSettings = { sound.ensembleRate, sound.ensembleDepth, sound.ensembleSpread };
    dimensionSettings = { sound.dimensionRate, sound.dimensionDepth, sound.dimensionSpread, sound.dimensionTone };

    delayLineLeft.reset();
    delayLineRight.reset();
    delayFilterStates.fill (0.0f);
    delayModPhase = 0.0;
    delayTailLevel = 0.0f;
    delayActive = false;

    reverbProcessor.reset();
    reverbPreFilterStates.fill (0.0f);
    reverbToneStates.fill (0.0f);
    reverbPreModPhase = 0.0;
    reverbActive = false;
    for (auto& line : reverbPreLines)
        line.clear();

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

    zeroLines (ensembleLines);
    resetEnsembleState (sound);
    zeroLines (dimensionLines);
    resetDimensionState (sound);
    resetGlassGlowState (sound);

    zeroLines (reverbPreLines);
    reverbPreWriteIndex = 0;
    resetReverbPreStage();

    lfoPhases.fill (0.0);
    driftPhase = 0.0;
    lfoSmoothed.fill (0.0f);
    texturePhase = 0.0;
    texturePhaseStep = 0.0;
    textureLevel = 0.0f;
    textureTarget = 0.0f;
    textureFilter = 0.0f;
    texturePan = 0.0f;
    textureCountdown = 0;
    slewLastOutput.fill (0.0f);
    saturationBandStates.fill (0.0f);

    sharedNoiseState = clockSeed (sharedNoiseSeed);
    textureNoiseState = clockSeed (textureNoiseSeed);
    reseedRandomSources();

    pinkNoiseStates.fill (0.0f);
    randomSourceTargets.fill (0.0f);
    randomSourceSmoothed.fill (0.0f);

    smoothedCoreGain = sound.gain;
    effectiveUnisonVoices = clampValue (sound.unisonVoices, 1, 16);

    chorusProcessor.reset();
    delayLineLeft.reset();
    delayLineRight.reset();
    reverbProcessor.reset();
    delayFilterStates.fill (0.0f);
    delayModPhase = 0.0;
    delayActive = false;
}

void QuorindEngine::syncLegacyEngineFromSound (const EngineContext& context)
{
    const auto& sound = context.sound;
    syncEffectChainFromSound (*this, sound);

    const auto type = stateVariableTypeFor (sound);
    const float resonance = std::max (sound.resonance, 0.01f);

    for (auto& voice : voices)
    {
        for (auto* filter : { &voice.filter1, &voice.filter2 })
        {
            filter->setType (type);
            filter->setCutoffFrequency (limitFilterCutoff (sound.cutoff, context.sampleRate));
            filter->setResonance (resonance);
        }

        if (voice.active)
            updateVoicePhaseDelta (voice, sound, context.sampleRate, effectiveUnisonVoices);
    }
}

//==============================================================================
void QuorindEngine::resetEnsembleState (const PresetData& sound) noexcept
{
    ensembleWriteIndex = 0;
    ensemblePhases = { 0.0, twoPi * 0.185 };
    ensembleFilterStates.fill (0.0f);
    ensembleSettings = { sound.ensembleRate, sound.ensembleDepth, sound.ensembleSpread };
    ensembleWetMix = 0.0f;
}

void QuorindEngine::resetDimensionState (const PresetData& sound) noexcept
{
    dimensionWriteIndex = 0;
    dimensionPhases = { 0.0, twoPi * 0.305 };
    dimensionFilterStates.fill (0.0f);
    dimensionSettings = { sound.dimensionRate, sound.dimensionDepth, sound.dimensionSpread, sound.dimensionTone };
    dimensionWetMix = 0.0f;
}

void QuorindEngine::resetGlassGlowState (const PresetData& sound) noexcept
{
    glassGlowFilterStates.fill (0.0f);
    glassSettings = { sound.sparkleAmount, sound.sparkleColor, sound.sparkleMotion };
    glassLevel = 0.0f;
    glowSettings = { sound.glowAmount, sound.glowWarmth, sound.glowBloom };
    glowLevel = 0.0f;
    glassGlowPhases = { 0.0, twoPi * 0.145 };
}

void QuorindEngine::resetReverbPreStage() noexcept
{
    reverbPreFilterStates.fill (0.0f);
    reverbToneStates.fill (0.0f);
    reverbPreModPhase = 0.0;
    reverbActive = false;
}

void QuorindEngine::reseedRandomSources() noexcept
{
    for (size_t i = 0; i < randomSourceStates.size(); ++i)
        randomSourceStates[i] = clockSeed (randomSourceSeeds[i]);
}
