#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Fills, and clips to, shapes whose outline stays the same from one frame to the next while
// their colours move, pixel for pixel as Graphics::fillPath and Graphics::reduceClipRegion do.
// The software renderer turns a path into a table of anti-aliased edges on every call, and
// for large circles that costs more than filling them: the flat rows at their top and bottom
// take hundreds of edge points. Here the table is kept for each slot and used again while the
// path, the renderer's transform and the clip's bounds (which the table is built within) are
// the ones it was made for; anything else rebuilds it. Other renderers take the ordinary calls.
class KeptCoverage
{
public:
    explicit KeptCoverage (size_t slots);
    ~KeptCoverage();

    // Graphics::fillPath (shape) with the current colour or fill.
    void fill (juce::Graphics&, size_t slot, const juce::Path& shape);

    // Graphics::reduceClipRegion (shape); false when nothing is left to draw in.
    bool clipTo (juce::Graphics&, size_t slot, const juce::Path& shape);

    // The path Graphics::drawEllipse fills for a circle: the ring between two circles, half
    // the thickness outside and half inside the given square.
    static juce::Path circleOutline (juce::Rectangle<float> square, float thickness);

private:
    struct Slot;
    // The slot's table of the shape within the clip's bounds, over the rows of the given box.
    const juce::EdgeTable* tableFor (Slot&, const juce::Path& shape, juce::Rectangle<int> clipBounds, juce::Rectangle<int> rowsBox,
                                     const juce::AffineTransform&);

    std::vector<std::unique_ptr<Slot>> kept;

    JUCE_DECLARE_NON_COPYABLE (KeptCoverage)
};
