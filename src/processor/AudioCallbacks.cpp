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
    currentSampleRate = QuorindEngine::usableSampleRate (sampleRate);
    syncParametersToCurrentSound();

    // A sound applied before preparation (construction, state restore) starts without a panic.
    const auto seed = pendingPresetSeed.load();
    currentSound.seed = seed;
    presetApplyPending.store (false);

    engine.prepare (engineContextOf (*this), seed, maximumExpectedSamplesPerBlock);

    // The LV2 wrapper tells its host about a parameter only when it changes and ignores a
    // host's request for the current values, so a host's own controls would start at 0
    // instead of at the sound the constructor applied. It prepares once, right after
    // construction, with its listener in place: every value reported now reaches the host
    // on the first block. Hosts of other formats read the values themselves.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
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
