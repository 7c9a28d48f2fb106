/*
 * Checks LfoCurve, the value model behind the LFO preview, and drawLfoShapePreview, which draws
 * it. fromControls takes shape, phase, smoothing, bend, bias and depth, and valueAt takes a
 * position in cycles and returns a value in −1…1. The drawing test paints into a black image and
 * probes pixels where the curve should and shouldn't be.
 */
#include <gtest/gtest.h>

#include "editor/pages/LfoShapePreview.h"

namespace
{
// A bend and bias of 0.5 leave the raw shape unchanged, which the first test relies on.
constexpr float neutral = 0.5f;

LfoCurve plainCurve (int shape, float phase = 0.0f)
{
    // No smoothing and a depth of 1, so valueAt returns the raw shape.
    return LfoCurve::fromControls (shape, phase, 0.0f, neutral, neutral, 1.0f);
}
} // namespace

TEST (LfoShapePreview, RawShapesOverOneCycle)
{
    struct Case { int shape; float position; float expected; };
    // Shape 0 is a sine, 1 a triangle starting at −1, 2 a rising ramp from −1, and 3 the sine held
    // over sixteen steps, each at its start value. Position 0.07 falls in the second step, so its
    // value is sin(2π/16).
    const std::vector<Case> cases {
        { 0, 0.0f, 0.0f }, { 0, 0.25f, 1.0f }, { 0, 0.75f, -1.0f },
        { 1, 0.0f, -1.0f }, { 1, 0.5f, 1.0f }, { 1, 0.25f, 0.0f },
        { 2, 0.0f, -1.0f }, { 2, 0.5f, 0.0f }, { 2, 1.0f, -1.0f }, // the end wraps to the start
        { 3, 0.25f + 1.0f / 32.0f, 1.0f }, { 3, 1.0f / 32.0f, 0.0f }, { 3, 0.07f, std::sin (6.2831855f / 16.0f) },
        { -1, 0.25f, 1.0f }, { 4, 0.07f, std::sin (6.2831855f / 16.0f) }, // out of range: sine and stepped
    };

    for (const auto& c : cases)
        EXPECT_NEAR (plainCurve (c.shape).valueAt (c.position), c.expected, 1.0e-5f)
            << "shape " << c.shape << " at " << c.position;
}

TEST (LfoShapePreview, BendBiasPhaseAndSmoothShapeTheCurve)
{
    const auto bentDown = LfoCurve::fromControls (0, 0.0f, 0.0f, 1.0f, neutral, 1.0f);
    // Full bend runs the level through a fifth power. Value 0 is 0.5 on a 0..1 scale, 0.5^5 =
    // 0.03125, and mapped back that is −0.9375.
    EXPECT_NEAR (bentDown.valueAt (0.0f), 2.0f * std::pow (0.5f, 5.0f) - 1.0f, 1.0e-6f); // hugs the bottom
    EXPECT_NEAR (bentDown.valueAt (0.25f), 1.0f, 1.0e-6f);

    const auto bentUp = LfoCurve::fromControls (0, 0.0f, 0.0f, 0.0f, neutral, 1.0f);
    EXPECT_NEAR (bentUp.valueAt (0.0f), 1.0f - 2.0f * std::pow (0.5f, 5.0f), 1.0e-6f);

    const auto lifted = LfoCurve::fromControls (0, 0.0f, 0.0f, neutral, 1.0f, 1.0f);
    // A bias of 1 lifts the sine by 0.6, so anything above 0.4 clips to 1.
    EXPECT_NEAR (lifted.valueAt (0.0f), 0.6f, 1.0e-6f);
    EXPECT_FLOAT_EQ (lifted.valueAt (0.2f), 1.0f); // clipped flat along the crest
    EXPECT_FLOAT_EQ (lifted.valueAt (0.3f), 1.0f);

    // A phase of one whole cycle shifts the curve by nothing.
    for (const float position : { 0.1f, 0.4f, 0.9f })
        EXPECT_FLOAT_EQ (plainCurve (0, 1.0f).valueAt (1.0f + position), plainCurve (0, 0.0f).valueAt (position));

    // Smoothing 0 maps to 1 and smoothing 1 to 0.14. Depth is clamped to 0..1 to give the
    // amplitude.
    EXPECT_FLOAT_EQ (LfoCurve::fromControls (0, 0, 0.0f, neutral, neutral, 1).smoothing, 1.0f);
    EXPECT_FLOAT_EQ (LfoCurve::fromControls (0, 0, 1.0f, neutral, neutral, 1).smoothing, 0.14f);
    EXPECT_FLOAT_EQ (LfoCurve::fromControls (0, 0, 0, neutral, neutral, 1.5f).amplitude, 1.0f);
    EXPECT_FLOAT_EQ (LfoCurve::fromControls (0, 0, 0, neutral, neutral, -0.5f).amplitude, 0.0f);
}

TEST (LfoShapePreview, SineCurvePeaksAQuarterAcrossAndZeroDepthStaysOnTheCentreLine)
{
    // Area 200 x 120 at the origin: plot (12, 9, 176, 86), centre line at y 52.
    const auto paint = [] (float depth, juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::RGB, 200, 120, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        drawLfoShapePreview (g, area, 0, 0.0f, 0.0f, neutral, neutral, depth, 0.75f, "LFO 1", juce::Colour (0xffe69d54));
        return image;
    };
    const auto brightness = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness(); };

    // The probes sit at x 56 = 12 + 176 / 4 and x 144 = 12 + 176 × 3 / 4. peakY = 52 − 0.42 × 86 ≈
    // 15.9, and y 88 is the trough mirrored about the centre line.
    const auto full = paint (1.0f, { 0, 0, 200, 120 });
    const float peakY = 52.0f - 0.42f * 86.0f;
    EXPECT_GT (brightness (full, 56, juce::roundToInt (peakY)), 0.5f);
    EXPECT_LT (brightness (full, 56, 88), 0.35f);  // nothing below the line at the peak's place
    EXPECT_GT (brightness (full, 144, 88), 0.5f); // the dot sits on the trough at three quarters

    // At zero depth the line stays flat on the centre, with nothing at the peak's height.
    const auto flat = paint (0.0f, { 0, 0, 200, 120 });
    EXPECT_GT (brightness (flat, 56, 52), 0.5f);
    EXPECT_LT (brightness (flat, 56, juce::roundToInt (peakY)), 0.35f);

    // A zero-width area leaves every sampled pixel black.
    const auto nothing = paint (1.0f, { 10, 10, 0, 80 });
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ (nothing.getPixelAt (x, y).getARGB(), 0xff000000u);
}
