#include "editor/ArcStroke.h"
#include "editor/WidgetDrawing.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Draw = std::function<void (juce::Graphics&)>;

// Draws over an opaque ground under a transform and a clip in design units, the shape either
// plainly or through drawWithinBounds.
juce::Image paintShape (const juce::AffineTransform& transform, const juce::RectangleList<int>& clip, juce::Rectangle<float> bounds,
                        const Draw& draw, bool withinBounds)
{
    juce::Image image (juce::Image::ARGB, 300, 260, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff140f0c));
    g.addTransform (transform);
    g.reduceClipRegion (clip);
    if (withinBounds)
        widgetdrawing::drawWithinBounds (g, bounds, [&] { draw (g); });
    else
        draw (g);
    return image;
}
} // namespace

// Narrowing the clip to a shape draws every pixel the plain fill draws, at scales below and
// above one, off the pixel grid, and under clips that cut the shape along rows, across
// columns, or as lists of rectangles whose bounds cut it.
TEST (DrawWithinBounds, DrawsWhatThePlainDrawingDraws)
{
    juce::Path arc;
    makeArcStrokeOutline (arc, { 100.0f, 90.0f }, 61.3f, juce::degreesToRadians (-150.0f), juce::degreesToRadians (-40.0f), 2.6f);
    const juce::Rectangle<float> dot (131.3f, 77.9f, 6.0f, 6.0f);
    const juce::Point<float> from (97.0f, 101.0f), to (70.2f, 131.7f);

    struct Shape
    {
        const char* what;
        juce::Rectangle<float> bounds;
        Draw draw;
    };
    const Shape shapes[] = {
        { "thin arc", arc.getBounds(), [&] (juce::Graphics& g) { g.setColour (juce::Colour (0x5ae9c07c)); g.fillPath (arc); } },
        { "dot with its shadow", dot.expanded (2.0f),
          [&] (juce::Graphics& g)
          {
              g.setColour (juce::Colour (0x85000000));
              g.fillEllipse (dot.expanded (2.0f));
              g.setColour (juce::Colour (0xf5bce8e0));
              g.fillEllipse (dot);
          } },
        { "round-ended segment", juce::Rectangle<float> (from, to).expanded (1.3f),
          [&] (juce::Graphics& g)
          {
              juce::Path segment;
              segment.startNewSubPath (from);
              segment.lineTo (to);
              g.setColour (juce::Colour (0xf0e4aa60));
              g.strokePath (segment, widgetdrawing::roundStroke (2.6f));
          } },
    };

    // The editor's scales at 885, 1180, 1400 and 2360 wide, some off the pixel grid.
    const juce::AffineTransform transforms[] = { juce::AffineTransform::scale (0.75f).translated (0.0f, 0.5f),
                                                 {},
                                                 juce::AffineTransform::translation (0.37f, 0.81f),
                                                 juce::AffineTransform::scale (1400.0f / 1180.0f).translated (0.0f, 21.3f),
                                                 juce::AffineTransform::scale (2.0f).translated (-70.0f, -30.0f) };

    for (const auto& shape : shapes)
    {
        // Clips in design units through the shape's middle; lists as two dirty areas would give.
        const auto middle = shape.bounds.getCentre().roundToInt();
        juce::RectangleList<int> splitAcross, splitAlong;
        // The right part lies below the shape, so the clip's bounds around it end in its middle.
        const int below = (int) shape.bounds.getBottom() + 8;
        splitAcross.add ({ 0, 0, middle.x, 260 });
        splitAcross.add ({ middle.x, below, 300 - middle.x, 260 - below });
        splitAlong.add ({ 0, 0, 300, middle.y });
        splitAlong.add ({ 40, middle.y, 200, 260 });
        const std::pair<const char*, juce::RectangleList<int>> clips[] = {
            { "whole image", juce::RectangleList<int> ({ 0, 0, 300, 260 }) },
            { "cut across", juce::RectangleList<int> ({ 0, 0, middle.x, 260 }) },
            { "cut along", juce::RectangleList<int> ({ 0, middle.y, 300, 260 }) },
            { "list whose bounds cut across", splitAcross },
            { "list cut along", splitAlong },
        };

        for (const auto& transform : transforms)
            for (const auto& [clipName, clip] : clips)
            {
                const auto plain = paintShape (transform, clip, shape.bounds, shape.draw, false);
                const auto narrowed = paintShape (transform, clip, shape.bounds, shape.draw, true);
                int differing = 0, drawn = 0;
                for (int y = 0; y < plain.getHeight(); ++y)
                    for (int x = 0; x < plain.getWidth(); ++x)
                    {
                        differing += plain.getPixelAt (x, y) != narrowed.getPixelAt (x, y) ? 1 : 0;
                        drawn += plain.getPixelAt (x, y) != juce::Colour (0xff140f0c) ? 1 : 0;
                    }
                EXPECT_GT (drawn, 0) << shape.what << ", " << clipName << ", scale " << transform.mat00;
                EXPECT_EQ (differing, 0) << shape.what << ", " << clipName << ", scale " << transform.mat00;
            }
    }
}
