#pragma once

#include "editor/pages/EnvelopeGraph.h"
#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"
#include "editor/pages/PageBackdrop.h"
#include "editor/pages/RawParameter.h"

class QuorindHalvoAudioProcessor;

// The String page: the string model and the three envelopes of a voice. Two panels of string
// knobs over live pictures of the string and its resonance, two panels each with an envelope
// graph over its knobs; the resonance envelope is bound but never laid out.
class EnvPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int numKnobs = 28;

    explicit EnvPage (QuorindHalvoAudioProcessor& processor);
    ~EnvPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Does nothing while the page is not showing.
    void timerCallback() override;

    PageKnob& getKnob (int row) { return knobs[(size_t) row]; }
    EnvelopeGraph& getAmpGraph() { return ampGraph; }
    EnvelopeGraph& getFilterGraph() { return filterGraph; }
    EnvelopeGraph& getResonanceGraph() { return resonanceGraph; }
    const PageControlBinding& getBinding() const { return binding; }

private:
    void paintStringCore (juce::Graphics&, float t) const;
    void paintStringResonance (juce::Graphics&, float t) const;

    QuorindHalvoAudioProcessor& processor;
    EnvelopeGraph ampGraph, filterGraph, resonanceGraph;
    std::array<PageKnob, numKnobs> knobs;
    PageControlBinding binding;
    PageBackdrop backdrop;

    juce::Rectangle<int> stringCoreArea, stringResonanceArea, ampArea, filterArea, resonanceEnvelopeArea;

    const RawParameter drift, damping, stiffness, dual, harmonic, sympathetic, bodySend, bow, overtone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvPage)
};
