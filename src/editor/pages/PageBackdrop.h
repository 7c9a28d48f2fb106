#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What a page draws the same way on every repaint (its veil or background, panels and fixed
// captions) kept as one image at the device's pixel scale. A repaint then blends that image
// instead of filling every panel again, which keeps a whole-page repaint within budget; the
// live parts are drawn over it as before. The owner invalidates it whenever its layout changes.
class PageBackdrop
{
public:
    void invalidate() { image = {}; }

    // Draws the backdrop over the component's local bounds, rendering it first with `draw`
    // when the layout or the pixel scale has changed since.
    void paint (juce::Graphics& g, juce::Rectangle<int> localBounds, const std::function<void (juce::Graphics&)>& draw);

private:
    juce::Image image;
    float scale = 0.0f;
};
