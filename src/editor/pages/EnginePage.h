#pragma once

#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"
#include "editor/pages/PageBackdrop.h"
#include "editor/pages/RawParameter.h"

class QuorindHalvoAudioProcessor;

// The Exciter page: the exciter model's knobs in four panels over live pictures of what strikes
// the string, how it hits, how it rubs and what it passes on. The oscillator, noise, unison,
// resonator and filter controls, three switches and a performance-mode button are bound too
// but kept hidden.
class EnginePage : public juce::Component, private juce::Timer
{
public:
    static constexpr int numKnobs = 44;
    static constexpr int numComboBoxes = 11;

    explicit EnginePage (QuorindHalvoAudioProcessor& processor);
    ~EnginePage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Does nothing while the page is not showing.
    void timerCallback() override;

    // Status text, the performance button's text and state, and the engine and filter controls.
    void updateModeDependentVisibility();
    // The performance button's click: the next performance mode, wrapping after the last.
    void cyclePerformanceMode();

    PageKnob& getKnob (int row) { return knobs[(size_t) row]; }
    juce::ComboBox& getComboBox (int row) { return comboBoxes[(size_t) row]; }
    juce::TextButton& getPerformanceButton() { return performanceButton; }
    juce::Label& getStatusLabel() { return statusLabel; }
    const PageControlBinding& getBinding() const { return binding; }

private:
    void paintTypeCard (juce::Graphics&, float voiceLevel, float t) const;
    void paintContactCard (juce::Graphics&, float voiceLevel, float t) const;
    void paintFrictionCard (juce::Graphics&, float voiceLevel, float t) const;
    void paintToneCard (juce::Graphics&, float voiceLevel, float brightness, float t) const;

    QuorindHalvoAudioProcessor& processor;
    std::array<PageKnob, numKnobs> knobs;
    std::array<juce::ComboBox, numComboBoxes> comboBoxes;
    juce::TextButton performanceButton, pwmToggle, randomPhaseToggle, filterBypassToggle;
    juce::Label statusLabel;
    PageControlBinding binding;
    PageBackdrop backdrop;

    juce::Rectangle<int> exciterTypeArea, contactArea, frictionArea, toneArea;

    const RawParameter type, variant, energy, velocity, humanize;
    const RawParameter contact, hardness, mass, click, knock, thump;
    const RawParameter friction, scrape, bow, pressure, grain;
    const RawParameter tone, blur, bodySend, bridge, damping;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnginePage)
};
