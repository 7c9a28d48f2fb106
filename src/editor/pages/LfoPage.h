/*
 * Declares the Motion page and the tables and indices that tie its thirty knobs to positions. The
 * LFO knobs sit at index lfo * numLfoSlots + slot, and each random generator's four knobs follow
 * them. The getters expose the knobs, the shape boxes and the rectangles computed by resized; the
 * rectangles stay empty until the first layout.
 */
#pragma once

#include "editor/pages/PageBackdrop.h"
#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"

#include <array>
#include <memory>
#include <vector>

class QuorindHalvoAudioProcessor;

// The Motion page: three LFO panels (shape box, six knobs, an animated preview of the shape
// the knobs give) and one panel with the three slow random generators (four knobs each).
class LfoPage : public juce::Component, private juce::Timer
{
public:
    // lfo1 to lfo3 have the values 0 to 2, so they double as the LFO index into the per-LFO arrays
    // and into getLfoKnob.
    enum Module { lfo1, lfo2, lfo3, rnd1, rnd2, rnd3, numModules };
    static constexpr int numLfos = 3;

    // An LFO's six knobs in table order; a random generator has Rate, Depth, Smooth, Bias.
    enum LfoSlot { rate, depth, phase, smooth, bend, bias, numLfoSlots };

    // One row of knobTable: the module that owns the knob, its caption, the parameter it binds to,
    // how its value is shown and its accent colour.
    struct KnobSpec
    {
        Module module;
        const char* caption;
        const char* parameterId;
        PageKnob::ValueStyle style;
        juce::uint32 accent;
    };

    static constexpr int numKnobs = 30;
    static const std::array<KnobSpec, numKnobs> knobTable;

    explicit LfoPage (QuorindHalvoAudioProcessor&);
    ~LfoPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    PageKnob& getKnob (int index) { return *knobs[(size_t) index]; }
    // Valid only for lfo 0 to 2. The random knobs are reached through getKnob at index 18 + 4 *
    // generator + slot, where slot counts Rate, Depth, Smooth and Bias.
    PageKnob& getLfoKnob (int lfo, LfoSlot slot) { return *knobs[(size_t) (lfo * numLfoSlots + slot)]; }
    juce::ComboBox& getShapeBox (int lfo) { return shapeBoxes[(size_t) lfo]; }
    juce::Rectangle<int> getLfoArea (int lfo) const { return lfoAreas[(size_t) lfo]; }
    juce::Rectangle<int> getRandomArea() const { return randomArea; }
    juce::Rectangle<int> getRandomCellArea (int cell) const { return randomCellAreas[(size_t) cell]; }
    juce::Rectangle<int> getDisplayArea (int lfo) const { return displayAreas[(size_t) lfo]; }
    juce::Rectangle<int> getCurveLabelArea (int lfo) const { return curveLabelAreas[(size_t) lfo]; }
    const PageControlBinding& getBinding() const { return binding; }

private:
    void layoutLfoModule (int lfo);
    void layoutLfo3Module();
    void layoutRandomModule();
    void drawBackdrop (juce::Graphics&) const;
    void drawComboLabel (juce::Graphics&, const juce::ComboBox&, const juce::String& text) const;
    void drawTargetLabel (juce::Graphics&, juce::Rectangle<int> area) const;
    void drawWaveformDisplay (juce::Graphics&, int lfo, double nowMilliseconds);

    QuorindHalvoAudioProcessor& processor;
    std::vector<std::unique_ptr<PageKnob>> knobs;
    std::array<juce::ComboBox, numLfos> shapeBoxes;
    PageControlBinding binding;

    std::array<juce::Rectangle<int>, numLfos> lfoAreas;
    juce::Rectangle<int> randomArea;
    std::array<juce::Rectangle<int>, 2> curveLabelAreas; // LFO 1 and LFO 2 only
    std::array<juce::Rectangle<int>, numLfos> displayAreas;
    // One cell per random generator, filled by layoutRandomModule.
    std::array<juce::Rectangle<int>, 3> randomCellAreas;
    PageBackdrop backdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
