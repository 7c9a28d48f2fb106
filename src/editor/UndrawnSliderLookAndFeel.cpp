#include "editor/UndrawnSliderLookAndFeel.h"

void UndrawnSliderLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}

UndrawnSliderLookAndFeel& undrawnSliderLookAndFeel()
{
    // Built on first use, after the framework's colours exist, and kept until the program ends.
    static UndrawnSliderLookAndFeel instance;
    return instance;
}
