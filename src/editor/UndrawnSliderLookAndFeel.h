#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// For the transparent sliders that serve the main-surface widgets as value models: their
// owners paint the picture, so the slider itself draws nothing. The base class would trace
// its arcs in transparent colours on every repaint, 30 times a second under the selector.
class UndrawnSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UndrawnSliderLookAndFeel() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
};

// The one object shared by every editor of every instance; sliders point at it without owning it.
UndrawnSliderLookAndFeel& undrawnSliderLookAndFeel();
