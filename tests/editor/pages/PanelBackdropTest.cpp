/*
 * Checks that PanelBackdrop's draw paints the same pixels as calling the layer callback straight
 * onto the context, and that it runs that callback only once across repeated draws until
 * invalidate is called. paintStill is the one layer used both ways, and largestDifference compares
 * the two results channel by channel.
 */
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PanelBackdrop.h"

#include <gtest/gtest.h>

namespace
{
void paintStill (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x14000000));
    g.fillRect (0, 0, 300, 200);
    drawModule (g, { 18, 18, 264, 164 }, "TITLE", "subtitle", juce::Colour (0xffe29a52));
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // Takes the largest absolute difference over every channel of every pixel; b is read
            // with a's dimensions, so both images must be the same size.
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

// The copied layer looks as the layer drawn directly would, at the design scale and on a
// scaled-up editor, and follows a change once invalidated.
TEST (PanelBackdrop, CopyMatchesDrawingDirectly)
{
    for (float scale : { 1.0f, 2.0f })
    {
        // At scale 2 the images are 600 by 400 pixels, while both paths still draw the logical 300
        // by 200 area through the transform.
        const int w = (int) (300 * scale), h = (int) (200 * scale);
        juce::Image direct (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Image copied (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale (scale));
            paintStill (g);
        }
        PanelBackdrop backdrop;
        int layersDrawn = 0;
        // Two frames: the second must reuse the layer built by the first, so layersDrawn stays at
        // 1.
        for (int frame = 0; frame < 2; ++frame)
        {
            // Cleared each frame, so the second frame's pixels come only from the reused layer and
            // not from what the first frame left.
            copied.clear (copied.getBounds());
            juce::Graphics g (copied);
            g.addTransform (juce::AffineTransform::scale (scale));
            backdrop.draw (g, { 0, 0, 300, 200 }, [&] (juce::Graphics& still) { ++layersDrawn; paintStill (still); });
        }
        EXPECT_EQ (layersDrawn, 1);
        // Allows up to 2 levels of difference in any channel between the copy and the direct
        // drawing.
        EXPECT_LE (largestDifference (direct, copied), 2) << "scale " << scale;

        // After invalidate the next draw must call the callback again, which takes the count from
        // 1 to 2.
        backdrop.invalidate();
        juce::Graphics g (copied);
        backdrop.draw (g, { 0, 0, 300, 200 }, [&] (juce::Graphics&) { ++layersDrawn; });
        EXPECT_EQ (layersDrawn, 2);
    }
}
} // namespace
