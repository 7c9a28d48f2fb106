#pragma once

#include "editor/pages/FxPerformanceRestrictions.h"
#include "editor/pages/PageBackdrop.h"
#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"

#include <array>
#include <memory>
#include <vector>

class QuorindHalvoAudioProcessor;

// The effect chain on one page: six section panels (chorus, ensemble, dimension, delay,
// reverb, glass and glow), each with its on/off toggle and a grid of knobs. The performance
// mode switches sections off; the editor applies that at construction and on every mode click.
class FxPage : public juce::Component, private juce::Timer
{
public:
    enum Section { chorus, ensemble, dimension, delay, reverb, glassGlow, numSections };

    struct KnobSpec
    {
        const char* caption;
        const char* parameterId;
        PageKnob::ValueStyle style;
        juce::uint32 accent;
        Section section;
        FxRestrictionGroup restriction;
    };

    struct SectionSpec
    {
        const char* toggleText;
        const char* parameterId;
        const char* title;
        const char* subtitle;
        juce::uint32 accent;
        int toggleWidth;
        int knobsInFirstRow;
        FxRestrictionGroup toggleRestriction;
    };

    static constexpr int numKnobs = 32;
    static const std::array<KnobSpec, numKnobs> knobTable;
    static const std::array<SectionSpec, numSections> sectionTable;

    explicit FxPage (QuorindHalvoAudioProcessor&);
    ~FxPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Enables and dims every control for the performance mode the parameters hold now.
    void updatePerformanceModeRestrictions();

    PageKnob& getKnob (int index) { return *knobs[(size_t) index]; }
    juce::TextButton& getToggle (Section section) { return toggles[(size_t) section]; }
    juce::Rectangle<int> getSectionArea (Section section) const { return sectionAreas[(size_t) section]; }
    const PageControlBinding& getBinding() const { return binding; }

private:
    void drawBackdrop (juce::Graphics&) const;

    QuorindHalvoAudioProcessor& processor;
    std::vector<std::unique_ptr<PageKnob>> knobs;
    std::array<juce::TextButton, numSections> toggles;
    PageControlBinding binding;
    std::array<juce::Rectangle<int>, numSections> sectionAreas;
    PageBackdrop backdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
