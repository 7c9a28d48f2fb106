#pragma once

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <cmath>
#include <memory>

// Renders one block with a low, a middle and a high key struck at its start (a held key is
// struck again), so note starts and sounding voices both meet the current values. True
// when every output sample is finite.
inline bool renderedBlockWithKeysIsFinite (QuorindHalvoAudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int key : { 28, 64, 103 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

// Sets a parameter to a plain value through the host's path, as automation would.
inline void setPlainValue (QuorindHalvoAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A fresh processor per test, built and destroyed while HOME points at a temporary folder.
class ProcessorTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        processor = std::make_unique<QuorindHalvoAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<QuorindHalvoAudioProcessor> processor;
};
