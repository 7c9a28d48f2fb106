#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small rotary knob of the main surface: a caption over a square knob area whose invisible
// slider does the mouse work; the knob paints a full-circle value ring from the slider.
class SmallMacroKnob : public juce::Component
{
public:
    SmallMacroKnob (const juce::String& name, juce::Colour accent);

    void paint (juce::Graphics&) override;
    void resized() override;

    // Where the value lies in the slider's range, 0..1, ignoring any skew.
    float shownProportion() const;

    const juce::String name;
    const juce::Colour accent;
    juce::Slider slider;
    juce::Label nameLabel;
    float modulationDisplayValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallMacroKnob)
};
