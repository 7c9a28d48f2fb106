/*
 * Draws the small LFO previews. LfoCurve::fromControls clamps the knob values and maps them to a
 * shape, start phase, bend, offset, smoothing and amplitude. valueAt turns a cycle position into a
 * level in -1..1. drawLfoShapePreview paints a rounded panel with a grid, runs one full cycle from
 * the start phase through a one-pole smoother into a path, puts a dot at the motion phase on the
 * unsmoothed curve, and writes a caption with the shape name and amplitude. Nothing is kept
 * between calls.
 */
#include "editor/pages/LfoShapePreview.h"
#include "editor/EditorFont.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr int curvePoints = 160;
constexpr float verticalScale = 0.42f;
constexpr float cornerRadius = 9.0f;

float clamp01 (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }
float fractionalPart (float v) noexcept { return v - std::floor (v); }

// Each shape spans -1..1 over one cycle, f from 0 to 1. Shape 1 rises from -1 at f = 0 to 1 at f =
// 0.5 and falls back. Shape 2 ramps up. Shape 3 holds one sine value for each sixteenth of the
// cycle. Shape 0, or any other value, gives a sine.
float rawWave (int shape, float f) noexcept
{
    switch (shape)
    {
        case 1:  return 1.0f - 4.0f * std::abs (f - 0.5f);
        case 2:  return 2.0f * f - 1.0f;
        case 3:  return std::sin (twoPi * std::floor (16.0f * f) / 16.0f);
        default: return std::sin (twoPi * f);
    }
}
} // namespace

LfoCurve LfoCurve::fromControls (int shapeIndex, float phase, float smooth, float bendControl,
                                 float bias, float depth) noexcept
{
    LfoCurve curve;
    curve.shape = std::clamp (shapeIndex, 0, 3);
    curve.startPhase = clamp01 (phase);
    // Bend is centred, so a control of 0.5 gives 0 and the extremes give -1 and 1. Bias 0..1
    // becomes an offset from -0.6 to 0.6.
    curve.bend = 2.0f * clamp01 (bendControl) - 1.0f;
    curve.offset = 1.2f * (clamp01 (bias) - 0.5f);
    // Smooth 0 gives a coefficient of 1, so the line follows the curve exactly; smooth 1 gives
    // 0.14, the heaviest lag.
    curve.smoothing = std::clamp (1.0f - 0.86f * clamp01 (smooth), 0.08f, 1.0f);
    curve.amplitude = clamp01 (depth);
    return curve;
}

float LfoCurve::valueAt (float position) const noexcept
{
    // The raw wave is moved into 0..1 so the bend exponent can act on it.
    float u = clamp01 (0.5f * rawWave (shape, fractionalPart (position)) + 0.5f);

    // A positive bend raises u to a power above 1, pulling the curve toward its low end: with bend
    // 1, u = 0.5 becomes 0.5^5 = 0.03125 and the output -0.9375. A negative bend mirrors this
    // toward the high end, and a bend within 0.001 of zero leaves u unchanged.
    if (bend > 0.001f)
        u = std::pow (u, 1.0f + 4.0f * bend);
    else if (bend < -0.001f)
        u = 1.0f - std::pow (1.0f - u, 1.0f - 4.0f * bend);

    // Amplitude is not applied here; the drawing code scales by it through lift.
    return std::clamp (2.0f * u - 1.0f + offset, -1.0f, 1.0f);
}

void drawLfoShapePreview (juce::Graphics& g, juce::Rectangle<int> area, int shape,
                          float phase, float smooth, float bend, float bias, float depth,
                          float motionPhase, const juce::String& label, juce::Colour accent)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    static const char* const shapeNames[] { "SINE", "TRIANGLE", "SAW", "STEPPED" };
    const auto curve = LfoCurve::fromControls (shape, phase, smooth, bend, bias, depth);

    const float x = (float) area.getX(), y = (float) area.getY();
    const juce::Rectangle<float> body (x + 0.5f, y + 0.5f,
                                       (float) std::max (area.getWidth() - 1, 0),
                                       (float) std::max (area.getHeight() - 1, 0));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    // A shadow of the panel, offset 2 px downward.
    g.fillRoundedRectangle (body.translated (0.0f, 2.0f), cornerRadius);

    juce::ColourGradient face (accent.withAlpha ((juce::uint8) 0x1a), body.getX(), body.getY(),
                               juce::Colour (0xf5120d0a), body.getRight(), body.getBottom(), false);
    face.addColour (0.48, juce::Colour (0xf015100c));
    g.setGradientFill (face);
    g.fillRoundedRectangle (body, cornerRadius);

    g.setColour (accent.withAlpha ((juce::uint8) 0x3d));
    g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, std::max (body.getWidth() - 1.0f, 0.0f),
                            std::max (body.getHeight() - 1.0f, 0.0f), cornerRadius, 1.0f);

    const juce::Rectangle<int> inner (area.getX() + 10, area.getY() + 7,
                                      std::max (area.getWidth() - 20, 0), std::max (area.getHeight() - 14, 0));
    const int strip = std::min (inner.getHeight(), 16);
    // The plot sits 2 px inside the inner area and stops 4 px above the caption strip at the
    // bottom, which is at most 16 px tall.
    const juce::Rectangle<float> plot ((float) (area.getX() + 12), (float) (area.getY() + 9),
                                       (float) std::max (inner.getWidth() - 4, 0),
                                       (float) std::max (inner.getHeight() - strip - 4, 0));
    const float midY = plot.getY() + plot.getHeight() * 0.5f;

    if (plot.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0e));
        for (const float share : { 0.25f, 0.5f, 0.75f })
            g.fillRect (std::round (plot.getX() + plot.getWidth() * share), plot.getY(), 1.0f, plot.getHeight());
    }

    if (plot.getWidth() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
        g.fillRect (plot.getX(), std::round (midY), plot.getWidth(), 1.0f);
    }

    // A level of plus or minus 1 reaches 42% of the plot height from the midline. With a 100 px
    // plot and depth 0.5, the curve peaks 21 px from the middle.
    const float lift = verticalScale * plot.getHeight() * curve.amplitude;
    juce::Path path;
    // Seeding the smoother with the first value keeps the line from starting at the midline and
    // gliding in.
    float smoothed = curve.valueAt (curve.startPhase);

    for (int i = 0; i < curvePoints; ++i)
    {
        const float t = (float) i / (float) (curvePoints - 1);
        // t runs from 0 to 1 inclusive, so the path covers exactly one cycle from the start phase.
        // Each step moves the smoothed value by the fraction curve.smoothing toward the raw value.
        smoothed += (curve.valueAt (curve.startPhase + t) - smoothed) * curve.smoothing;
        const juce::Point<float> point (plot.getX() + t * plot.getWidth(), midY - lift * smoothed);

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    // The stepped shape uses mitered joints to keep its corners square, and the other shapes use
    // curved joints. A wide faint stroke under a thin bright one gives a glow.
    const auto joint = shape >= 3 ? juce::PathStrokeType::mitered : juce::PathStrokeType::curved;
    g.setColour (accent.withAlpha ((juce::uint8) 0x29));
    g.strokePath (path, juce::PathStrokeType (5.0f, joint, juce::PathStrokeType::rounded));
    g.setColour (accent.brighter (0.12f).withAlpha ((juce::uint8) 0xe0));
    g.strokePath (path, juce::PathStrokeType (1.6f, joint, juce::PathStrokeType::rounded));

    // The dot follows the raw shape, so a heavily smoothed line can lag behind it.
    const float dotPosition = fractionalPart (motionPhase);
    const juce::Point<float> dot (plot.getX() + dotPosition * plot.getWidth(),
                                  midY - lift * curve.valueAt (curve.startPhase + dotPosition));
    g.setColour (accent.withAlpha ((juce::uint8) 0x38));
    g.fillEllipse (juce::Rectangle<float> (17.0f, 17.0f).withCentre (dot));
    g.setColour (accent.brighter (0.28f).withAlpha ((juce::uint8) 0xf5));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dot));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd6));
    g.drawEllipse (juce::Rectangle<float> (5.6f, 5.6f).withCentre (dot), 1.0f);

    g.setFont (editorFont (9.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xa3));
    // curve.shape is clamped to 0..3, which matches the four names; the result reads like "LFO 1 /
    // SAW / AMP 75%".
    const auto caption = label + " / " + shapeNames[curve.shape] + " / AMP "
                         + juce::String (juce::roundToInt (100.0f * curve.amplitude)) + "%";
    g.drawFittedText (caption, inner.getX(), inner.getBottom() - strip, inner.getWidth(), strip,
                      juce::Justification::centred, 1);
}
