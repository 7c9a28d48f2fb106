#pragma once

#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"
#include "editor/pages/PageBackdrop.h"
#include "editor/pages/RawParameter.h"

class QuorindHalvoAudioProcessor;

// The Body page: the modal body's knobs and body type in four panels over animated pictures
// of the body, its resonance, its material mix and its surface. Eleven further knobs, the
// resonance character box and a status line are bound but kept hidden.
class MorphPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int numKnobs = 31;

    explicit MorphPage (QuorindHalvoAudioProcessor& processor);
    ~MorphPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Advances the animation and refreshes the status; does nothing while the page is not showing.
    void timerCallback() override;

    // One tick's step of the body animation; past 64 pi the phase starts again from 0.
    static float advancedAnimationPhase (float phase, float auraRate, float materialMotion, float slowDrift);

    // Names the current body type in the status line; keeps the spare buttons hidden.
    void updateArchitectureStatus();

    PageKnob& getKnob (int row) { return knobs[(size_t) row]; }
    juce::ComboBox& getMorphModeBox() { return morphModeBox; }
    juce::ComboBox& getAuraCharacterBox() { return auraCharacterBox; }
    juce::Label& getStatusLabel() { return statusLabel; }
    const juce::TextButton& getSpareButton (int index) const { return index == 0 ? spareButton1 : spareButton2; }
    const PageControlBinding& getBinding() const { return binding; }
    float getAnimationPhase() const { return animationPhase; }

private:
    struct Pulse;
    void paintBodyModelCard (juce::Graphics&, const Pulse&) const;
    void paintResonanceCard (juce::Graphics&, const Pulse&) const;
    void paintMaterialCard (juce::Graphics&, const Pulse&) const;
    void paintSurfaceCard (juce::Graphics&, const Pulse&) const;

    QuorindHalvoAudioProcessor& processor;
    float animationPhase = 0.0f;
    int lastStatusMode = -1;
    std::array<PageKnob, numKnobs> knobs;
    juce::ComboBox morphModeBox, auraCharacterBox;
    // Never added to the page; kept hidden and disabled.
    juce::TextButton spareButton1, spareButton2;
    juce::Label statusLabel;
    PageControlBinding binding;
    PageBackdrop backdrop;

    juce::Rectangle<int> bodyModelArea, resonanceCoreArea, materialBlendArea, surfaceCharacterArea;

    const RawParameter auraRate, materialMotion, slowDrift;
    const RawParameter morphMode, variant, size, thickness, density, knock, drive;
    const RawParameter modalQ, resonance, decay, spread, damping;
    const RawParameter wood, glass, metal, dark, cavity;
    const RawParameter bloom, shimmer, air, warp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorphPage)
};
