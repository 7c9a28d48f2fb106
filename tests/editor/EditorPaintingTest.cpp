/*
 * Checks the editor's drawing by painting it into images and reading pixels. The tests cover the
 * output-level text, the output knob's pointer and level bar at several window sizes, a knob with
 * no width, and the frame drawn in design coordinates. They also check that a clipped repaint
 * matches a whole one pixel for pixel. Design-space points are mapped to window pixels with
 * Editor::designTransformFor, and brightestAround is used where a thin stroke has to be found near
 * a mapped point.
 */
#include "editor/EditorTestSupport.h"

#include <cmath>

namespace
{
// Sum of the three channels, 0..765; the thresholds 150, 300 and 450 below are on this scale.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}
} // namespace

TEST (EditorOutputText, LevelShowsOneDecimalAndNoSignForZero)
{
    // The cases fit a straight line from 0..1 onto -24..+9 dB: 0.5 gives -24 + 16.5 = -7.5, and
    // 0.727 gives -0.009, which has to print as 0.0 with no minus sign.
    const std::pair<float, const char*> cases[] = { { 0.0f, "-24.0 dB" }, { 1.0f, "9.0 dB" },  { 24.0f / 33.0f, "0.0 dB" },
                                                     { 0.727f, "0.0 dB" },  { 0.5f, "-7.5 dB" }, { 0.7f, "-0.9 dB" } };
    for (auto [value, text] : cases)
        EXPECT_EQ (QuorindHalvoAudioProcessorEditor::outputLevelText (value), text) << value;
}

TEST_F (EditorTest, OutputKnobPointsAndFillsItsLevelAtEveryScale)
{
    // Design geometry of the output knob: centre (810, 668), radius 21.84; level bar from x 851, y 660..668.
    const juce::Point<float> centre (810.0f, 668.0f);
    const float radius = 21.84f;

    // The design size of 1180 by 720 at scales 1, 0.75 and 2.
    for (auto [width, height] : { std::pair { 1180, 720 }, { 885, 540 }, { 2360, 1440 } })
    {
        editor->setSize (width, height);
        const auto transform = Editor::designTransformFor (width, height);
        auto pixel = [&] (const juce::Image& image, juce::Point<float> design)
        {
            const auto p = design.transformedBy (transform);
            return brightestAround (image, juce::roundToInt (p.x), juce::roundToInt (p.y));
        };
        auto pointerPixel = [&] (const juce::Image& image, float degrees)
        {
            const float radians = juce::degreesToRadians (degrees);
            // Samples halfway along the pointer, at half the knob's radius from its centre.
            return pixel (image, centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * (0.5f * radius));
        };

        SCOPED_TRACE (width);
        setPlainValue ("output", 1.0f);
        const auto full = paintIntoImage (*editor);
        setPlainValue ("output", 0.0f);
        const auto silent = paintIntoImage (*editor);

        // Angles run clockwise from +x because y points down. Full level points at 408°, 48° past
        // a full turn, and silence at 132°: a sweep of 276°.
        EXPECT_GT (brightness (pointerPixel (full, 408.0f)), 450);
        EXPECT_LT (brightness (pointerPixel (full, 132.0f)), 300);
        EXPECT_GT (brightness (pointerPixel (silent, 132.0f)), 450);

        // The level bar is bright and mostly red at full level, and dark when silent.
        const auto bar = pixel (full, { 900.0f, 664.0f });
        EXPECT_GT (bar.getRed(), 200);
        EXPECT_GT (bar.getRed(), bar.getBlue() + 80);
        EXPECT_LT (pixel (silent, { 900.0f, 664.0f }).getRed(), 80);

        // The window's background outside everything drawn.
        const auto corner = full.getPixelAt (1, height - 2);
        // A tolerance of 3 lets the background shade differ slightly between sizes.
        EXPECT_NEAR (corner.getRed(), 0x15, 3);
        EXPECT_NEAR (corner.getBlue(), 0x0c, 3);
    }
}

TEST_F (EditorTest, AnOutputKnobWithoutSizeDrawsNoKnobNorLevel)
{
    setPlainValue ("output", 1.0f);
    auto& output = Access::outputSlider (*editor);
    // Zero width but full height, so the test isolates the case where the knob's drawing area is
    // empty.
    output.setBounds (784, 642, 0, 52);
    const auto image = paintIntoImage (*editor);
    EXPECT_LT (image.getPixelAt (900, 664).getRed(), 80);
    // 846 - 36 is 810, the knob's design centre x, where the pointer would otherwise be drawn.
    EXPECT_LT (brightness (image.getPixelAt (846 - 36, 668)), 150);
}

TEST_F (EditorTest, WholeEditorPaintsAtEverySizeWithTheFrameInDesignUnits)
{
    // A point on the frame's lower arc under the selector, clear of every child: the frame's
    // strokes make it lighter than the background just below the frame's shadow.
    for (auto [width, height] : { std::pair { 1180, 720 }, { 885, 540 }, { 1400, 720 }, { 2360, 1440 } })
    {
        editor->setSize (width, height);
        const auto image = paintIntoImage (*editor);
        const auto transform = Editor::designTransformFor (width, height);
        const auto onFrame = juce::Point<float> (590.0f, 370.0f).transformedBy (transform);
        const auto below = juce::Point<float> (590.0f, 392.0f).transformedBy (transform);
        // The frame point must be at least 20 brighter, on the channel-sum scale, than the
        // background 22 design units below it.
        EXPECT_GT (brightness (brightestAround (image, juce::roundToInt (onFrame.x), juce::roundToInt (onFrame.y))),
                   brightness (image.getPixelAt (juce::roundToInt (below.x), juce::roundToInt (below.y))) + 20)
            << width;
    }
}

// A repaint of part of the window (the selector's frames, a moved knob) draws that part
// exactly as a whole repaint does, the kept backdrop and images included.
TEST_F (EditorTest, PartialRepaintsDrawWhatAWholeRepaintDraws)
{
    auto& core = Access::visionCore (*editor);
    for (auto [width, height] : { std::pair { 1180, 720 }, { 885, 540 }, { 1400, 720 }, { 2360, 1440 } })
    {
        editor->setSize (width, height);
        const auto whole = paintIntoImage (*editor);
        // The output knob's value text ends at x 934 in design units, its pill spans y 653..675.
        const auto pillEnd = juce::Rectangle<float> (925.0f, 630.0f, 20.0f, 30.0f)
                                 .transformedBy (Editor::designTransformFor (width, height))
                                 .getSmallestIntegerContainer();
        // The clips are the selector's animated area in editor coordinates, a small area near the
        // corner, one mid-window, and the area round the end of the output pill.
        for (const auto clip : { editor->getLocalArea (&core, core.animatedArea()), juce::Rectangle<int> (3, 5, 101, 67),
                                 juce::Rectangle<int> (width / 3, height / 2, 77, 40), pillEnd })
        {
            // A new transparent image for each clip, so every pixel it holds comes from this one
            // clipped paint.
            juce::Image part (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            {
                // The Graphics is destroyed at the end of this block, before any pixel is read.
                juce::Graphics g (part);
                g.reduceClipRegion (clip);
                editor->paintEntireComponent (g, true);
            }
            int differing = 0;
            // Only pixels inside the clip are compared; everything outside it stays transparent.
            for (int y = clip.getY(); y < clip.getBottom(); ++y)
                for (int x = clip.getX(); x < clip.getRight(); ++x)
                    differing += part.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << width << " x " << height << ", " << clip.toString();
        }
    }
}
