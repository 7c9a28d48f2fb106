#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A processor that does nothing, for tests that need a framework processor around
// something else (a parameter state, a host driver). Override only what a test watches.
class StubProcessor : public juce::AudioProcessor
{
public:
    explicit StubProcessor (const BusesProperties& buses = BusesProperties())
        : juce::AudioProcessor (buses)
    {
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Stub"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
