#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorindHalvoAudioProcessor;

// Plain window of the design size until the painted surface lands.
class QuorindHalvoAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1180;
    static constexpr int designHeight = 720;

    explicit QuorindHalvoAudioProcessorEditor (QuorindHalvoAudioProcessor&);
    ~QuorindHalvoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    QuorindHalvoAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorindHalvoAudioProcessorEditor)
};
