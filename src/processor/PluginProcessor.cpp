/*
 * Builds the processor around one parameter state made from the shared parameter table: the engine
 * is constructed over that state, the preset library applies its first preset once construction is
 * done, and the telemetry getters, layout check and editor factory forward to or wrap those parts.
 */
#include "processor/PluginProcessor.h"
#include "processor/HostStateBlob.h"
#include "processor/ParameterLayout.h"
#include "engine/QuorindEngine.h"
#include "editor/PluginEditor.h"

// Members initialise in declaration order, so parameterState exists before the engine and the
// in-class presetLibrary take it, and engine binds to the object engineStorage already owns.
QuorindHalvoAudioProcessor::QuorindHalvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, hostStateRootTag, createParameterLayout()),
      engineStorage (std::make_unique<QuorindEngine> (parameterState)),
      engine (*engineStorage)
{
    presetLibrary.loadAndApplyFirstPreset();
}

QuorindHalvoAudioProcessor::~QuorindHalvoAudioProcessor() = default;

EnvelopeTelemetrySnapshot QuorindHalvoAudioProcessor::getEnvelopeTelemetrySnapshot() const
{
    return engine.getEnvelopeTelemetrySnapshot();
}

std::array<float, 3> QuorindHalvoAudioProcessor::getLfoDisplayPhases() const
{
    return engine.getLfoDisplayPhases();
}

juce::AudioProcessorValueTreeState::ParameterLayout QuorindHalvoAudioProcessor::createParameterLayout()
{
    return createQuorindParameterLayout();
}

// A layout without output buses reads as disabled and is refused.
bool QuorindHalvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                          : layouts.outputBuses.getReference (0);
    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* QuorindHalvoAudioProcessor::createEditor()
{
    return new QuorindHalvoAudioProcessorEditor (*this);
}

//==============================================================================
// Creates a processor instance for the plug-in wrappers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorindHalvoAudioProcessor();
}
