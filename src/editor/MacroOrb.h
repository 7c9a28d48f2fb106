#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Large seven-step selector of the main surface ("EXCITER" or "STRING"). Its slider is the
// value model the editor binds; the orb turns presses, drags and wheel moves into a step
// and writes step / 6.
class MacroOrb : public juce::Component
{
public:
    MacroOrb (const juce::String& name, juce::Colour accent);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The shown step of a value: value x 6 rounded half to even, clamped to 0..6.
    static int stepOfValue (double value);

    // The step the pointer at an angle (degrees, clockwise from pointing right) selects when
    // currentStep is shown; the rules for the gap at the bottom and for short moves.
    static int stepForAngle (float degrees, double currentValue);

    juce::String getStepName (int step) const;

    struct StepStyle;

    const juce::String name;
    const juce::Colour accent;
    juce::Slider slider;
    float modulationDisplayValue = 0.0f;

private:
    bool isStringOrb() const { return name == "STRING"; }
    const StepStyle& stepStyle (int step) const;
    juce::Colour stepColour (int step) const;
    void updateValueFromMouse (juce::Point<float> position);
    void selectStep (int step);

    // The working area: the slider square reduced by 8, its centre and the disc inside it.
    struct Geometry
    {
        juce::Point<float> centre;
        float side = 0.0f;       // m: the shorter side of the reduced square
        float discDiameter = 0.0f;
        juce::Point<float> discCorner;
    };
    Geometry geometry() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroOrb)
};
