#include "processor/PluginProcessor.h"

void QuorindHalvoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    syncParametersToCurrentSound();
    presetApplyPending.store (false);
}

void QuorindHalvoAudioProcessor::releaseResources() {}

void QuorindHalvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    syncParametersToCurrentSound();
    buffer.clear();
    midi.clear();
}
