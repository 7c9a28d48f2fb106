/*
 * Checks that RadialGradientEllipse paints, pixel for pixel, what a plain gradient fill of the
 * same ellipse paints. For each case a parent with one GradientDisc is painted into a cleared
 * software image, once through the kept path and once through the ordinary fill, under the same
 * clip and transform. Each image gets two paints, and the gradient's centre moves between them, so
 * the kept path must also follow a changed gradient. The test counts the pixels that differ and
 * expects none.
 */
#include "editor/EditorTestSupport.h"
#include "editor/RadialGradientEllipse.h"

namespace
{
class RadialGradientEllipseTest : public TempHomeTest
{
};

// Paints one gradient ellipse, either through RadialGradientEllipse or as a gradient fill.
struct GradientDisc : juce::Component
{
    // True paints through RadialGradientEllipse; false paints the reference fill that the result
    // is compared with.
    bool kept = true;
    juce::ColourGradient gradient;
    juce::Rectangle<float> ellipse;
    // Held by the disc for both paints of a case, so anything it keeps carries over into the
    // second frame.
    RadialGradientEllipse fill;

    void paint (juce::Graphics& g) override
    {
        // Opaque, so each paint covers the disc's whole bounds and the second frame fully hides
        // the first.
        g.fillAll (juce::Colour (0xff20160f));
        g.setColour (juce::Colour (0x2ee4aa65)); // a translucent layer below, as the selector's halo
        g.fillEllipse (ellipse.expanded (9.0f));
        if (kept)
            fill.fill (g, *this, gradient, ellipse);
        else
        {
            g.setGradientFill (gradient);
            g.fillEllipse (ellipse);
        }
    }
};

juce::ColourGradient radial (juce::Point<float> centre, juce::Point<float> edge)
{
    // A radial gradient (the final true): the first colour sits at the centre, and the distance to
    // the edge sets the radius; the added stops fall at 27% and 58% of it.
    juce::ColourGradient gradient (juce::Colour (0xf04a2c18), centre, juce::Colour (0xfb140e0b), edge, true);
    gradient.addColour (0.27, juce::Colour (0x57e39e58));
    gradient.addColour (0.58, juce::Colour (0xdb6b4425));
    return gradient;
}
} // namespace

TEST_F (RadialGradientEllipseTest, DrawsWhatAGradientFillDraws)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;       // of the disc in its parent
        juce::AffineTransform transform;   // of the disc
        juce::Rectangle<float> ellipse;
        juce::Point<float> centre, edge;
        juce::Rectangle<int> clip;         // in the parent
    };
    // Clips are in the parent's coordinates. The last two transforms are not whole-pixel
    // translations, so, as their names say, the ordinary fill must draw them.
    const Case cases[] = {
        { "the selector's body", { 450, 30, 280, 320 }, {}, { 12, 32, 256, 256 }, { 190.3f, 199.8f }, { 95.1f, 112.4f }, { 0, 0, 1180, 720 } },
        { "the selector's nucleus, a frame's clip", { 450, 30, 280, 320 }, {}, { 58.08f, 78.08f, 163.84f, 163.84f },
          { 123.7f, 171.2f }, { 161.9f, 133.0f }, { 450, 46, 280, 288 } },
        { "centre outside the ellipse, clip cutting it", { 3, 8, 120, 90 }, {}, { 10.5f, 4.25f, 97.0f, 61.5f },
          { -20.0f, 30.0f }, { 90.0f, 40.0f }, { 40, 0, 33, 200 } },
        { "a whole-pixel translation", { 0, 0, 150, 150 }, juce::AffineTransform::translation (11.0f, 4.0f),
          { 20, 20, 100, 100 }, { 60.0f, 70.0f }, { 110.0f, 90.0f }, { 0, 0, 200, 200 } },
        { "half a pixel across: the ordinary fill", { 0, 0, 150, 150 }, juce::AffineTransform::translation (10.5f, 4.0f),
          { 20, 20, 100, 100 }, { 60.0f, 70.0f }, { 110.0f, 90.0f }, { 0, 0, 200, 200 } },
        { "scaled: the ordinary fill", { 0, 0, 150, 150 }, juce::AffineTransform::scale (0.75f).translated (3.0f, 2.0f),
          { 20, 20, 100, 100 }, { 60.0f, 70.0f }, { 110.0f, 90.0f }, { 0, 0, 200, 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto paintOne = [&c] (bool kept)
        {
            juce::Component parent;
            parent.setBounds (0, 0, 1180, 720);
            GradientDisc disc;
            disc.kept = kept;
            disc.gradient = radial (c.centre, c.edge);
            disc.ellipse = c.ellipse;
            disc.setBounds (c.bounds);
            disc.setTransform (c.transform);
            parent.addAndMakeVisible (disc);

            // Cleared to transparent, so pixels outside the disc stay equal in both images and
            // only the disc's area can differ.
            juce::Image image (juce::Image::ARGB, 1180, 720, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.reduceClipRegion (c.clip);
                parent.paintEntireComponent (g, true);
                // Twice: the second frame reuses the kept image.
                disc.gradient = radial (c.centre + juce::Point<float> (3.0f, -2.0f), c.edge);
                parent.paintEntireComponent (g, true);
            }
            return image;
        };

        const auto kept = paintOne (true), filled = paintOne (false);
        int differing = 0;
        // A single differing pixel anywhere in the 1180 by 720 frame fails the case, and the count
        // shows how many differ.
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1180; ++x)
                differing += kept.getPixelAt (x, y) != filled.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}
