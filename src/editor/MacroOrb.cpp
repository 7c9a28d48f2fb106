/*
 * Seven-step rotary selector drawn as a disc. The invisible slider holds the value as step / 6.
 * Presses, drags and wheel moves become a step through stepForAngle or a single increment, and
 * selectStep writes it to the slider, whose onValueChange repaints. paint reads the step back with
 * stepOfValue, takes colours and names from one of two step tables chosen by whether the name is
 * "STRING", and lays everything out from geometry(), which depends on the slider bounds set in
 * resized.
 */
#include "editor/MacroOrb.h"

#include "editor/EditorFont.h"
#include "editor/TrimmedImageCache.h"
#include "editor/WidgetDrawing.h"

#include <algorithm>
#include <cmath>

struct MacroOrb::StepStyle
{
    const char* name;
    juce::uint32 colour;
};

namespace
{
using StepStyle = MacroOrb::StepStyle;
constexpr int stepCount = 7;
// Angles here are clockwise from pointing right, matching atan2 with the screen's y axis pointing
// down. The arc runs from 124 through 416 degrees, and the 68-degree gap between 56 and 124 is
// centred on straight down.
constexpr float arcStartDegrees = 124.0f;
constexpr float arcSweepDegrees = 292.0f;
constexpr float gapEndDegrees = 56.0f; // the arc's end, 416 degrees, seen from pointing right
constexpr float deadZoneRadius = 12.0f;

// Index k is the step whose mark sits at stepAngle (k). Order matters because neighbouring entries
// are neighbouring marks.
constexpr StepStyle exciterSteps[stepCount] = {
    { "Finger", 0xffe2b884 }, { "Pick", 0xffeca056 }, { "Felt", 0xffdab080 }, { "Wood", 0xffb47440 },
    { "Metal", 0xffd6c6a8 },  { "Bow", 0xffcd914e },  { "Hammer", 0xfff2bc64 } };

constexpr StepStyle stringSteps[stepCount] = {
    { "Pure", 0xffdcb268 },   { "Dual", 0xffce9a58 }, { "Harmonic", 0xffebcc88 }, { "Bowed", 0xffbc7e4c },
    { "Damped", 0xff8e603e }, { "Bass", 0xff704834 }, { "Overtone", 0xffdae8d2 } };

float stepAngle (int step)
{
    // 292 / 6 is about 48.67 degrees per step. Step 3 falls at 270 degrees, straight up, and step
    // 6 at 416, which is 56 degrees.
    return arcStartDegrees + (float) step * arcSweepDegrees / 6.0f;
}

using widgetdrawing::direction;
using widgetdrawing::ellipseBox;
} // namespace

MacroOrb::MacroOrb (const juce::String& orbName, juce::Colour accentColour)
    : name (orbName), accent (accentColour)
{
    widgetdrawing::makeInvisibleRotary (slider);
    // The 1/6 interval snaps the slider to exactly seven values.
    slider.setRange (0.0, 1.0, 1.0 / 6.0);
    // The attachment replaces the value; the construction value must never reach a parameter.
    slider.setValue (0.0, juce::dontSendNotification);
    // The slider is left out of hit testing so that every press reaches this component's own mouse
    // handlers.
    slider.setInterceptsMouseClicks (false, false);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // The orb changes only with its value, but its transparent margin lies under the
    // selector's 30 frames a second.
    setCachedComponentImage (new TrimmedImageCache (*this));
}

int MacroOrb::stepOfValue (double value)
{
    // For example, 0.5 x 6 = 3 gives step 3. Values outside 0 to 1 land on the end steps.
    return std::clamp (juce::roundToInt ((float) value * 6.0f), 0, 6);
}

const StepStyle& MacroOrb::stepStyle (int step) const
{
    const StepStyle* column = isStringOrb() ? stringSteps : exciterSteps;
    return column[std::clamp (step, 0, 6)];
}

juce::String MacroOrb::getStepName (int step) const
{
    return stepStyle (step).name;
}

juce::Colour MacroOrb::stepColour (int step) const
{
    return juce::Colour (stepStyle (step).colour);
}

//==============================================================================
int MacroOrb::stepForAngle (float degrees, double currentValue)
{
    // atan2 gives -180 to 180. Adding 360 to the negative half maps every angle into 0 to 360.
    float a = degrees;
    if (a < 0.0f)
        a += 360.0f;

    const int current = stepOfValue (currentValue);

    // Example with the pointer at 88 degrees: toEnd is 32 and toStart is 36. With step 0 shown, 32
    // + 8 >= 36, so step 0 stays. From a middle step, the nearer end wins and gives 6. The start
    // side keeps 0 only while the pointer is at 86 degrees or more.
    if (a > gapEndDegrees && a < arcStartDegrees)
    {
        // In the gap the orb keeps an end it already shows until the pointer passes straight
        // down by 4 degrees, so it does not flicker between the two ends.
        const float toStart = arcStartDegrees - a;
        const float toEnd = a - gapEndDegrees;
        if (current <= 0)
            return toEnd + 8.0f >= toStart ? 0 : 6;
        if (current >= 6)
            return toStart + 8.0f >= toEnd ? 6 : 0;
        return toEnd < toStart ? 6 : 0;
    }

    // Angles from 0 to 56 belong to the arc's far end, so they become 360 to 416. t then runs from
    // 0 at 124 degrees to 1 at 416.
    const float unwrapped = a < arcStartDegrees ? a + 360.0f : a;
    const float t = juce::jlimit (0.0f, 1.0f, (unwrapped - arcStartDegrees) / arcSweepDegrees);
    const float target = t * 6.0f;
    const float difference = target - (float) current;

    // Hysteresis: a move of one step needs at least 0.76 of a step, and a jump needs 1.35. With
    // step 2 shown, a target of 2.7 keeps 2, 2.8 gives 3, 3.4 rounds to 3, and 4.6 rounds to 5.
    int step = current;
    if (std::abs (difference) >= 1.35f)
        step = juce::roundToInt (target);
    else if (difference >= 0.76f)
        step = current + 1;
    else if (difference <= -0.76f)
        step = current - 1;
    return std::clamp (step, 0, 6);
}

void MacroOrb::updateValueFromMouse (juce::Point<float> position)
{
    const auto offset = position - slider.getBounds().toFloat().getCentre();
    // Near the centre the angle swings wildly with tiny moves, so positions within 12 pixels
    // change nothing.
    if (offset.getDistanceFromOrigin() < deadZoneRadius)
        return;

    const float degrees = std::atan2 (offset.y, offset.x) * 180.0f / juce::MathConstants<float>::pi;
    selectStep (stepForAngle (degrees, slider.getValue()));
}

void MacroOrb::selectStep (int step)
{
    // No drag start or end is signalled: each change reaches the parameter without a gesture.
    slider.setValue ((double) step / 6.0, juce::sendNotificationSync);
}

void MacroOrb::mouseDown (const juce::MouseEvent& e)
{
    updateValueFromMouse (e.position);
}

void MacroOrb::mouseDrag (const juce::MouseEvent& e)
{
    updateValueFromMouse (e.position);
}

void MacroOrb::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The axis that moved more decides. A positive delta goes up one step, a negative one goes
    // down, and the result stays within 0 to 6.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (std::abs (delta) < 0.0001f)
        return;

    selectStep (std::clamp (stepOfValue (slider.getValue()) + (delta > 0.0f ? 1 : -1), 0, 6));
}

//==============================================================================
void MacroOrb::resized()
{
    const int shorter = juce::jmin (getWidth(), getHeight());
    // The shorter side is held between 188 and 366, then 48 is taken off, so the slider square is
    // 140 to 318 pixels, centred in the component.
    const int side = juce::jmin (juce::jmax (shorter, 188), 366) - 48;
    slider.setBounds (getWidth() / 2 - side / 2, getHeight() / 2 - side / 2, side, side);
}

MacroOrb::Geometry MacroOrb::geometry() const
{
    const auto s = slider.getBounds().toFloat();
    // Example: a 318 square reduced by 8 on each side is 302. The disc is then 290 across, and its
    // corner sits 145 pixels up and left of the centre, so the disc is centred.
    const float w = juce::jmax (s.getWidth() - 16.0f, 0.0f);
    const float h = juce::jmax (s.getHeight() - 16.0f, 0.0f);

    Geometry g;
    g.centre = { s.getX() + 8.0f + w / 2.0f, s.getY() + 8.0f + h / 2.0f };
    g.side = juce::jmin (w, h);
    g.discDiameter = juce::jmax (g.side - 12.0f, 0.0f);
    g.discCorner = g.centre - juce::Point<float> (g.side / 2.0f - 6.0f, g.side / 2.0f - 6.0f);
    return g;
}

bool MacroOrb::hitTest (int x, int y)
{
    const auto g = geometry();
    // The disc radius times 1.24. For a 290 disc that is 145 x 1.24 = 179.8 pixels, which keeps
    // the ring of step names clickable.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom (g.centre) <= (g.side - 12.0f) * 0.5f * 1.24f;
}

void MacroOrb::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto C = geo.centre;
    const auto T = geo.discCorner;
    const float D = geo.discDiameter;
    const float R = D / 2.0f;
    const juce::Rectangle<float> disc (T.x, T.y, D, D);

    const int current = stepOfValue (slider.getValue());
    const auto c = stepColour (current);
    const auto base = juce::Colour (isStringOrb() ? 0xff194846 : 0xff5a301a);
    const auto col1 = base.interpolatedWith (c, 0.38f);
    const auto col2 = juce::Colour (0xff2c1c12).interpolatedWith (c, 0.22f);
    const auto col3 = juce::Colour (0xff120d0a).interpolatedWith (c.darker (0.55f), 0.14f);

    // Halo and body.
    g.setColour (c.withAlpha ((juce::uint8) 0x29));
    g.fillEllipse (ellipseBox (T.x - 14.0f, T.y - 14.0f, D + 28.0f, D + 28.0f));

    // A radial gradient, centred near the disc's upper left, reaching its bottom-right corner.
    juce::ColourGradient body (col1.withAlpha ((juce::uint8) 0xf0), T.x + 0.18f * D, T.y + 0.12f * D,
                               col3.withAlpha ((juce::uint8) 0xfc), T.x + D, T.y + D, true);
    body.addColour (0.32, col2.withAlpha ((juce::uint8) 0xc7));
    body.addColour (0.68, juce::Colour (0xf518120e));
    g.setGradientFill (body);
    g.fillEllipse (disc);

    // Swirl.
    const float swirlPhase = isStringOrb() ? 1.2f : 0.0f;
    const auto swirlColour = c.interpolatedWith (juce::Colours::white, 0.08f);
    const auto swirlStroke = widgetdrawing::roundStroke (1.4f);
    // Eighteen arcs whose radius grows from 0.24R to 0.82R and whose start moves 42 degrees across
    // the set. Each length varies by 14 degrees either side of 58 along a sine. Alpha falls from
    // 0.14 on the innermost arc to 0.055 on the outermost.
    for (int i = 0; i <= 17; ++i)
    {
        const float t = (float) i / 17.0f;
        const float s = std::sin (8.0f * t + swirlPhase);
        const float start = 42.0f * t - 150.0f;
        const float end = start + 58.0f + 14.0f * s;
        const float radius = (0.58f * t + 0.24f) * R;
        juce::Path arc;
        arc.addCentredArc (C.x, C.y, radius, radius, 0.0f, juce::degreesToRadians (start), juce::degreesToRadians (end), true);
        g.setColour (swirlColour.withAlpha (0.055f + 0.085f * (1.0f - t)));
        g.strokePath (arc, swirlStroke);
    }

    // Inner glow.
    const float inset = 0.34f * R;
    // The inset is 0.34R on each side, so the glow disc is 0.66D across and shares the body's
    // centre.
    const float innerSide = juce::jmax (D - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> inner (T.x + inset, T.y + inset, innerSide, innerSide);
    juce::ColourGradient glow (c.withAlpha ((juce::uint8) 0x61), inner.getX(), inner.getY(),
                               juce::Colour (0xf5120d0a), inner.getRight(), inner.getBottom(), true);
    glow.addColour (0.48, col2.interpolatedWith (c, 0.18f).withAlpha ((juce::uint8) 0x5c));
    g.setGradientFill (glow);
    g.fillEllipse (inner);

    // Rims.
    g.setColour (juce::Colour (0x6b000000));
    g.drawEllipse (disc, 3.0f);
    g.setColour (c.withAlpha ((juce::uint8) 0x61));
    g.drawEllipse (ellipseBox (T.x + 2.0f, T.y + 2.0f, D - 4.0f, D - 4.0f), 1.7f);
    g.setColour (juce::Colour (0x12ffffff));
    g.drawEllipse (ellipseBox (T.x + 15.0f, T.y + 15.0f, D - 30.0f, D - 30.0f), 1.0f);

    // Step marks with their names.
    for (int k = 0; k < stepCount; ++k)
    {
        const bool isCurrent = k == current;
        const auto mark = stepColour (k);
        const auto u = direction (stepAngle (k));
        const float size = isCurrent ? 9.0f : 5.6f;
        // Each mark is centred 0.66R out along its step's direction. The current step's mark is 9
        // pixels across, and the others are 5.6.
        const auto corner = C + u * (0.66f * R) - juce::Point<float> (size / 2.0f, size / 2.0f);
        const float pad = isCurrent ? 4.0f : 2.0f;

        g.setColour (juce::Colour (isCurrent ? 0x8f000000 : 0x75000000));
        g.fillEllipse (corner.x - pad, corner.y - pad, size + 2.0f * pad, size + 2.0f * pad);
        if (isCurrent)
        {
            g.setColour (mark.withAlpha ((juce::uint8) 0x33));
            // 23 pixels starting 7 before the corner: 23 / 2 - 7 = 4.5, half of size 9, so the
            // halo is centred on the mark.
            g.fillEllipse (corner.x - 7.0f, corner.y - 7.0f, 23.0f, 23.0f);
        }
        g.setColour (mark.withAlpha ((juce::uint8) (isCurrent ? 0xf5 : 0x4c)));
        g.fillEllipse (corner.x, corner.y, size, size);

        // The 68x16 label box is centred on the point 0.84R out, outside the ring of marks.
        const auto labelCorner = C + u * (0.84f * R) - juce::Point<float> (34.0f, 8.0f);
        g.setFont (editorFont (isCurrent ? 10.6f : 9.6f));
        g.setColour (isCurrent ? mark.withAlpha ((juce::uint8) 0xff) : juce::Colour (0xbdffffff));
        g.drawFittedText (getStepName (k), juce::roundToInt (labelCorner.x), juce::roundToInt (labelCorner.y), 68, 16,
                          juce::Justification::centred, 1);
    }

    // Pointer.
    const auto u = direction (stepAngle (current));
    widgetdrawing::drawShadowedSegment (g, C + u * (0.2f * R), C + u * (0.54f * R), 1.5f, 4.0f, juce::Colour (0x6b000000),
                                        2.5f, c.withAlpha ((juce::uint8) 0xf0));

    // Caption above the centre, step name below it.
    const int textX = juce::roundToInt (T.x + 16.0f);
    const int textWidth = juce::roundToInt (juce::jmax (D - 32.0f, 0.0f));
    const int textHeight = juce::roundToInt (D);
    g.setFont (editorFont (isStringOrb() ? 28.0f : 25.0f));
    g.setColour (juce::Colour (0xd6e5ac71));
    // Both text boxes are D tall with centred text. The caption's box starts at T.y - 13, so it
    // centres 13 pixels above the disc centre, and the step name centres 25 pixels below it.
    g.drawFittedText (name, textX, juce::roundToInt (T.y - 13.0f), textWidth, textHeight, juce::Justification::centred, 1);

    g.setFont (editorFont (14.0f));
    g.setColour (c.brighter (0.12f).withAlpha ((juce::uint8) 0xf0));
    g.drawFittedText (getStepName (current).toUpperCase(), textX, juce::roundToInt (T.y + 25.0f), textWidth, textHeight,
                      juce::Justification::centred, 1);
}
