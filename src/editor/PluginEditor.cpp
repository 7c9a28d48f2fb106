#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

QuorindHalvoAudioProcessorEditor::QuorindHalvoAudioProcessorEditor (QuorindHalvoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (designWidth, designHeight);
}

QuorindHalvoAudioProcessorEditor::~QuorindHalvoAudioProcessorEditor() = default;

void QuorindHalvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101418));
}
