#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a component's drawing as an image until it is repainted, as the framework's
// buffered-to-image mode does, and draws the image only when the clip reaches the part the
// component actually painted. A large component with a wide transparent margin then costs
// nothing when a neighbour repaints over that margin (the orbs beside the animated selector).
class TrimmedImageCache : public juce::CachedComponentImage
{
public:
    explicit TrimmedImageCache (juce::Component& owner);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // The owner's area that holds a painted pixel, in its own coordinates; empty before the
    // first paint or when nothing was drawn.
    juce::Rectangle<int> getPaintedArea() const { return paintedArea; }

private:
    void render (float scale);

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::Rectangle<int> paintedArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrimmedImageCache)
};
