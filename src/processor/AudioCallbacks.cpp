#include "processor/PluginProcessor.h"
#include "engine/QuorindEngine.h"

namespace
{
EngineContext engineContextOf (const QuorindHalvoAudioProcessor& processor) noexcept
{
    return { processor.currentSound, processor.currentSampleRate, processor.currentPerformanceMode,
             processor.modulationBypassState };
}
} // namespace

void QuorindHalvoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    syncParametersToCurrentSound();

    // A sound applied before preparation (construction, state restore) starts without a panic.
    const auto seed = pendingPresetSeed.load();
    currentSound.seed = seed;
    presetApplyPending.store (false);

    engine.prepare (engineContextOf (*this), seed, maximumExpectedSamplesPerBlock);
}

void QuorindHalvoAudioProcessor::releaseResources()
{
    engine.release (currentSound);
}

void QuorindHalvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    syncParametersToCurrentSound();
    const auto context = engineContextOf (*this);

    if (presetApplyPending.exchange (false))
    {
        const auto seed = pendingPresetSeed.load();
        currentSound.seed = seed;
        engine.handOverSound (context, seed);
    }

    engine.processBlock (buffer, midi, context, outputGain);
}
