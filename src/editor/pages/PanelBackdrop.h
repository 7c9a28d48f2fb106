#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A page's still layer (its veil and titled panels), drawn once for a size and a device scale
// and then copied on every paint: it changes only with the layout, and redrawing its large
// gradients each frame cost more than all the live pictures together.
class PanelBackdrop
{
public:
    // Call when the layout changes.
    void invalidate() { image = {}; }

    void draw (juce::Graphics& g, juce::Rectangle<int> pageBounds, const std::function<void (juce::Graphics&)>& paintStillLayer);

private:
    juce::Image image;
    float imageScale = 0.0f;
};
