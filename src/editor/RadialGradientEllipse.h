#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/KeptCoverage.h"

// Fills an ellipse with a radial gradient, pixel for pixel as Graphics::fillEllipse with a
// gradient fill does, but cheaper where the component is drawn one to one on the screen's
// pixel grid: the renderer's gradient filler pays a square root and a table look-up inside
// its blending loop for every pixel, which the selector's two large gradients repeat 30
// times a second. There the colours are worked out into a kept image, with the renderer's
// own colour table and pixel arithmetic, and the image is drawn through the ellipse as a
// clip, which gives the same edge. Scaled or rotated drawing takes the ordinary fill.
class RadialGradientEllipse
{
public:
    void fill (juce::Graphics&, const juce::Component& owner, const juce::ColourGradient& radialGradient, juce::Rectangle<float> ellipse);

private:
    juce::Image colours;
    juce::HeapBlock<juce::PixelARGB> table;
    KeptCoverage outline { 1 }; // the ellipse as a clip
};
