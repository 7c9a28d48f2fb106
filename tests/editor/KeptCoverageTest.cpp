/*
 * Checks that drawing through KeptCoverage gives the same pixels as drawing straight with
 * juce::Graphics. The helper frames runs one drawing three times on a single image under a given
 * transform and clip, once through kept coverage and once plainly, and the two images must not
 * differ in any pixel. The first test layers translucent fills, outlines and a clip under six
 * placements. The colour and one rectangle change from frame to frame while the shapes stay put,
 * so kept tables are reused across frames. The second test drives one slot through a repeated
 * shape, a new shape and a moved clip.
 */
#include "editor/KeptCoverage.h"

#include <gtest/gtest.h>

namespace
{
// Every image is 160 x 160 pixels.
constexpr int side = 160;

// Counts over a's size, pixel by pixel, comparing colours exactly.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

juce::Path disc (juce::Rectangle<float> box)
{
    juce::Path p;
    p.addEllipse (box);
    return p;
}

// A drawing under test, given whether it goes through the kept coverage; it runs three times on
// one image, as frames do, with the colours moving and the kept tables used again.
template <typename Draw>
juce::Image frames (juce::AffineTransform transform, const juce::RectangleList<int>& clip, Draw&& draw)
{
    // Cleared once, not per frame, so each frame draws over the previous one as repaints do.
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    for (int frame = 0; frame < 3; ++frame)
    {
        // A new context each frame starts the clip and transform afresh before they are applied
        // again.
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        g.addTransform (transform);
        draw (g, frame);
    }
    return image;
}

struct Placement
{
    const char* what;
    juce::AffineTransform transform;
    juce::RectangleList<int> clip;
};

// Covers whole-pixel and fractional shifts, a scale down with a clip of two rectangles, a
// doubling, and a 0.3-radian turn about the image centre.
std::vector<Placement> placements()
{
    juce::RectangleList<int> twoBands;
    twoBands.add ({ 0, 10, side, 30 });
    twoBands.add ({ 20, 70, 90, 60 });
    return {
        { "one to one, whole", {}, juce::RectangleList<int> ({ 0, 0, side, side }) },
        { "whole pixels across, clip cutting the shapes", juce::AffineTransform::translation (7.0f, -3.0f),
          juce::RectangleList<int> ({ 41, 0, 57, side }) },
        { "a fraction of a pixel across", juce::AffineTransform::translation (0.37f, 0.81f), juce::RectangleList<int> ({ 0, 0, side, side }) },
        { "scaled down, two bands", juce::AffineTransform::scale (0.75f).translated (2.0f, 5.0f), twoBands },
        { "twice the pixel density", juce::AffineTransform::scale (2.0f).translated (-40.0f, -30.0f), juce::RectangleList<int> ({ 0, 0, side, side }) },
        { "turned", juce::AffineTransform::rotation (0.3f, 80.0f, 80.0f), juce::RectangleList<int> ({ 5, 5, 140, 120 }) },
    };
}
} // namespace

TEST (KeptCoverage, FillsAndClipsAsTheRendererDoesFrameAfterFrame)
{
    const juce::Rectangle<float> core (24.5f, 18.25f, 110.0f, 110.0f);

    for (const auto& placement : placements())
    {
        SCOPED_TRACE (placement.what);
        // Translucent layers over each other, as the selector's halo, rim and rings, and a
        // square drawn through the disc as a clip, as its gradients.
        auto draw = [&core] (bool kept)
        {
            // Four slots, one per shape used below; the shared pointer makes every copy of this
            // drawing share one KeptCoverage, while each call of draw (true) gets a fresh one.
            return [&core, kept, coverage = std::make_shared<KeptCoverage> (4)] (juce::Graphics& g, int frame)
            {
                // The red channel runs 0x30, 0x55, 0x7a over the three frames, so a kept table
                // must hold coverage only, not colour.
                const auto moving = (juce::uint8) (0x30 + 0x25 * frame);
                g.setColour (juce::Colour (moving, 0x90, 0x40, (juce::uint8) 0x2e));
                const auto halo = disc (core.expanded (16.0f));
                kept ? coverage->fill (g, 0, halo) : g.fillPath (halo);

                g.setColour (juce::Colour (0x5c000000));
                kept ? coverage->fill (g, 1, KeptCoverage::circleOutline (core, 3.2f)) : g.drawEllipse (core, 3.2f);
                g.setColour (juce::Colour ((juce::uint8) 0xff, moving, 0xff, (juce::uint8) 0x12));
                kept ? coverage->fill (g, 2, KeptCoverage::circleOutline (core.reduced (16.0f), 1.0f))
                     : g.drawEllipse (core.reduced (16.0f), 1.0f);

                {
                    // The clip first: the framework's save of the state is still pending.
                    const juce::Graphics::ScopedSaveState saved (g);
                    const auto inner = disc (core.reduced (30.0f));
                    // The branch depends on whether the clip left anything, and kept coverage must
                    // report that the same way reduceClipRegion does.
                    if (kept ? coverage->clipTo (g, 3, inner) : g.reduceClipRegion (inner))
                    {
                        g.setColour (juce::Colour (0xc0204080));
                        // Shrinks by one more pixel each frame (20, 21, 22), so what is filled
                        // inside the unchanged clip moves.
                        g.fillRect (core.reduced (20.0f + (float) frame));
                    }
                }
                // The clip ends with its scope.
                g.setColour (juce::Colour (0x80ffffff));
                // Drawn after the saved state is restored, so the disc clip must no longer apply.
                g.fillRect (core.getX(), core.getCentreY() - 2.0f, core.getWidth(), 4.0f);
            };
        };

        const auto expected = frames (placement.transform, placement.clip, draw (false));
        EXPECT_EQ (differingPixels (frames (placement.transform, placement.clip, draw (true)), expected), 0);
    }
}

TEST (KeptCoverage, MakesAFreshTableWhenTheShapeOrTheClipMoves)
{
    // One slot, so every step reuses slot 0 and must notice when its shape or clip no longer
    // matches.
    KeptCoverage coverage (1);
    juce::Image kept (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Image filled (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());

    struct Step
    {
        juce::Rectangle<float> box;
        juce::Rectangle<int> clip;
    };
    const Step steps[] = {
        { { 10, 10, 80, 80 }, { 0, 0, side, side } },
        { { 10, 10, 80, 80 }, { 0, 0, side, side } },   // the kept table
        { { 30, 20, 100, 60 }, { 0, 0, side, side } },  // another shape in the same slot
        { { 30, 20, 100, 60 }, { 60, 0, 40, side } },   // the clip's bounds moved
        { { 30, 20, 100, 60 }, { 0, 0, side, side } },
    };
    for (const auto& step : steps)
    {
        for (auto* image : { &kept, &filled })
        {
            juce::Graphics g (*image);
            g.reduceClipRegion (step.clip);
            g.setColour (juce::Colour (0x6633aa77));
            // Both images get the same colour and shape, one through the slot and one filled
            // plainly, and keep their earlier steps underneath.
            image == &kept ? coverage.fill (g, 0, disc (step.box)) : g.fillPath (disc (step.box));
        }
        // Checked after every step, so a stale table shows up at the step that should have
        // replaced it.
        EXPECT_EQ (differingPixels (kept, filled), 0);
    }
}
