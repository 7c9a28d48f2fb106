/*
 * Draws a rotary knob whose invisible slider holds a 0..1 value while the component paints the
 * dial itself. The constructor wires the slider's change callback to refresh the value label and
 * repaint. resized stacks caption, dial and value label. paint reads the slider's value and the
 * public modulationDisplayValue field to draw the body, the track, the value arc, any modulation
 * arc, the cap and the pointer. The static formatValue turns a raw value into the label text for
 * each ValueStyle.
 */
#include "editor/pages/PageKnob.h"
#include "editor/EditorFont.h"
#include "editor/pages/PagePainting.h"
#include "editor/pages/SevenStepChoice.h"
#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
template <size_t size>
const char* namedChoice (const char* const (&names)[size], int index)
{
    // Out-of-range indices take the first or last name, so a stray value never reads past the
    // table.
    return names[std::clamp (index, 0, (int) size - 1)];
}

// The y term is added because screen y grows downwards, so larger angles turn clockwise.
juce::Point<float> pointOnDial (juce::Point<float> centre, float radius, float angleDegrees)
{
    const float radians = juce::degreesToRadians (angleDegrees);
    return { centre.x + radius * std::cos (radians), centre.y + radius * std::sin (radians) };
}

// Maps a 0..1 proportion onto the sweep. For 0.5: 132 + 276 * 0.5 = 270 degrees, straight up.
float dialAngle (float proportion)
{
    return PageKnob::startAngleDegrees + PageKnob::sweepDegrees * proportion;
}

// Builds the arc as a polyline of the given number of straight segments, from fromDegrees to
// toDegrees.
juce::Path dialArc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees, int segments)
{
    juce::Path arc;
    arc.preallocateSpace (3 * (segments + 1));
    arc.startNewSubPath (pointOnDial (centre, radius, fromDegrees));
    for (int i = 1; i <= segments; ++i)
        arc.lineTo (pointOnDial (centre, radius, fromDegrees + (toDegrees - fromDegrees) * (float) i / (float) segments));
    return arc;
}

} // namespace

PageKnob::PageKnob (const juce::String& knobName, juce::Colour accentColour, ValueStyle valueStyle)
    : name (knobName), accent (accentColour), style (valueStyle)
{
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xf5ffffff));
    nameLabel.setFont (editorFont (11.8f));
    nameLabel.setInterceptsMouseClicks (false, false);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xb8ffffff));
    valueLabel.setFont (editorFont (10.6f));
    valueLabel.setInterceptsMouseClicks (false, false);

    widgetdrawing::makeInvisibleRotary (slider);
    slider.setRotaryParameters (juce::degreesToRadians (startAngleDegrees),
                                juce::degreesToRadians (startAngleDegrees + sweepDegrees), true);
    slider.setRange (0.0, 1.0, 0.001);
    // The notification is asynchronous, so it arrives after onValueChange is assigned below. The
    // label is still filled at once at the end of the constructor.
    slider.setValue (0.5, juce::sendNotificationAsync);

    slider.onValueChange = [this]
    {
        valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
        repaint();
    };

    addAndMakeVisible (slider);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);
    valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
}

PageKnob::~PageKnob() = default;

juce::String PageKnob::formatValue (double value) const
{
    return formatValue (style, value);
}

juce::String PageKnob::formatValue (ValueStyle valueStyle, double v)
{

    // Only positive numbers get a sign: 3 gives "+3", 0 gives "0", and -2 gives "-2".
    const auto withPlusAbove0 = [] (int n) { return (n > 0 ? "+" : "") + juce::String (n); };

    switch (valueStyle)
    {
        case percent:       return juce::String (juce::roundToInt (v * 100.0)) + "%";
        case semitones:     return withPlusAbove0 (juce::roundToInt (v)) + " st";
        // Cents keep one decimal and are never rounded to whole numbers, so 0.0 shows as "0.0 ct".
        case cents:         return (v > 0.0 ? "+" : "") + juce::String (v, 1) + " ct";
        case frequency:
            // The test is on the unrounded value. 440 gives "440 Hz", 2500 gives "2.50 kHz" and
            // 12000 gives "12.0 kHz".
            if (v < 1000.0)
                return juce::String (juce::roundToInt (v)) + " Hz";
            return juce::String (v / 1000.0, v < 10000.0 ? 2 : 1) + " kHz";
        case time:
            // Under one second the value shows in milliseconds: 0.25 gives "250 ms", while 1.5
            // gives "1.50 s".
            if (v < 1.0)
                return juce::String (juce::roundToInt (v * 1000.0)) + " ms";
            return juce::String (v, 2) + " s";
        case count:         return juce::String (juce::roundToInt (v));
        case rate:          return juce::String (v, 3) + " Hz";
        case reverbType:    return juce::String (namedChoice (reverbTypeNames, juce::roundToInt (v))).toUpperCase();
        case delayType:     return juce::String (namedChoice (delayTypeNames, juce::roundToInt (v))).toUpperCase();
        // These styles pick a name or number from the seven-step index that sevenStepIndex derives
        // from v. The variants count from 1, so the first step reads "VAR 1".
        case exciterType:   return exciterTypeNames[sevenStepIndex (v)];
        case variant:       return "VAR " + juce::String (1 + sevenStepIndex (v));
        case bodyVariant:   return "BODY " + juce::String (1 + sevenStepIndex (v));
        case stringMode:    return stringModeNames[sevenStepIndex (v)];
        case signedPercent: return withPlusAbove0 (juce::roundToInt (v * 100.0)) + "%";
        case decimal:
        // decimal, and any style number outside the list, falls through to a plain two-decimal
        // number.
        default:            return juce::String (v, 2);
    }
}

void PageKnob::setCompact()
{
    compact = true;
    // Layout depends on the compact flag, so it is redone at once rather than waiting for the next
    // resize.
    resized();
    repaint();
}

void PageKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Example for height 60: the caption takes 16, leaving 44; the value label takes the bottom 15
    // at y 45, and the slider gets 29.
    const int caption = std::min (h, 16);
    nameLabel.setBounds (0, 0, w, caption);
    int top = caption;
    int rest = h - caption;

    // Only the bare "Coarse" and "Fine" captions sit a little higher above their dial.
    if (name == "Coarse" || name == "Fine")
    {
        // For these captions the dial starts up to 5 px lower and loses that height. With height
        // 60 the slider gets 24 and the value label stays at y 45.
        const int gap = std::min (rest, 5);
        top += gap;
        rest -= gap;
    }

    const int valueHeight = std::min (rest, 15);
    valueLabel.setBounds (0, top + rest - valueHeight, w, valueHeight);
    const int sliderHeight = rest - valueHeight;

    if (compact)
    {
        // The square is at most 4 px narrower than the knob and 2 px shorter than the slider's
        // strip, and never negative.
        const int side = std::max (0, std::min (w - 4, sliderHeight - 2));
        slider.setBounds (w / 2 - side / 2, top + sliderHeight / 2 - side / 2, side, side);
    }
    else
    {
        // Non-compact sliders fill the strip with a 2 px inset and may be non-square.
        slider.setBounds (2, top + 2, std::max (0, w - 4), std::max (0, sliderHeight - 4));
    }
}

void PageKnob::paint (juce::Graphics& g)
{
    const auto sliderBounds = slider.getBounds().toFloat();
    // The dial is the slider's bounds inset by 4 px on each side. Every radius below derives from
    // its width alone.
    const juce::Rectangle<float> dial (sliderBounds.getX() + 4.0f, sliderBounds.getY() + 4.0f,
                                       std::max (sliderBounds.getWidth() - 8.0f, 0.0f),
                                       std::max (sliderBounds.getHeight() - 8.0f, 0.0f));
    const auto centre = dial.getCentre();
    const float width = dial.getWidth();
    // The proportion is clamped so the arcs and the pointer stay on the sweep.
    const float p = (float) juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
    const bool enabled = isEnabled();
    const float bodyRadius = 0.46f * width;
    const float trackRadius = 0.37f * width;
    const float capRadius = 0.25f * width;

    g.setColour (juce::Colour (0x61000000));
    // A shadow disc 2 px below the body.
    g.fillEllipse (circleAround (centre.translated (0.0f, 2.0f), 2.0f * bodyRadius));

    {
        juce::ColourGradient body (juce::Colour (0x1affffff), centre.x - bodyRadius, centre.y - bodyRadius,
                                   juce::Colour (0xb2000000), centre.x + bodyRadius, centre.y + bodyRadius, false);
        body.addColour (0.42, juce::Colour (0xe619130e));
        g.setGradientFill (body);
        g.fillEllipse (circleAround (centre, 2.0f * bodyRadius));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    const float rimSide = std::max (2.0f * bodyRadius - 3.0f, 0.0f);
    g.drawEllipse (centre.x - rimSide * 0.5f, centre.y - rimSide * 0.5f, rimSide, rimSide, 1.0f);

    // The full track is stroked wide and dark, then narrow and faint on top, giving a groove.
    const auto track = dialArc (centre, trackRadius, startAngleDegrees, startAngleDegrees + sweepDegrees, 80);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x94));
    g.strokePath (track, roundStroke (6.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
    g.strokePath (track, roundStroke (3.4f));

    if (style == reverbType || style == delayType)
    {
        // Stepped types show six dots spread evenly over the sweep, at i / 5 of it. The slider
        // value is rounded and clamped to one of them, which is drawn larger in the accent colour.
        const int selected = std::clamp (juce::roundToInt (slider.getValue()), 0, 5);
        for (int i = 0; i < 6; ++i)
        {
            const auto dot = pointOnDial (centre, trackRadius + 7.0f, startAngleDegrees + sweepDegrees * (float) i / 5.0f);
            if (i == selected)
            {
                g.setColour (accent.withAlpha ((juce::uint8) (enabled ? 0xf5 : 0x57)));
                g.fillEllipse (circleAround (dot, 4.8f));
                g.setColour (accent.withAlpha ((juce::uint8) (enabled ? 0x38 : 0x14)));
                g.drawEllipse (dot.x - 4.6f, dot.y - 4.6f, 9.2f, 9.2f, 1.0f);
            }
            else
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 0x2e : 0x14)));
                g.fillEllipse (circleAround (dot, 3.2f));
            }
        }
    }

    // At zero the value arc would have no length, so it is skipped.
    if (p > 0.0f)
    {
        const auto valueArc = dialArc (centre, trackRadius, dialAngle (0.0f), dialAngle (p), 64);
        g.setColour (accent.withAlpha ((juce::uint8) 0x2e));
        g.strokePath (valueArc, roundStroke (7.8f));
        g.setColour (accent.withAlpha ((juce::uint8) (enabled ? 0xe6 : 0x4c)));
        g.strokePath (valueArc, roundStroke (3.6f));
    }

    const float modulation = juce::jlimit (-1.0f, 1.0f, modulationDisplayValue);
    // The modulated end is clamped to the sweep. For p 0.95 and modulation 0.2, the arc runs from
    // 0.95 to 1.0.
    const float modulatedEnd = juce::jlimit (0.0f, 1.0f, p + modulation);
    // Tiny offsets, or ones the clamp cancels at the sweep's ends, draw nothing.
    if (std::abs (modulation) > 0.0035f && std::abs (modulatedEnd - p) > 0.002f)
    {
        const auto modulationArc = dialArc (centre, trackRadius, dialAngle (p), dialAngle (modulatedEnd), 42);
        // Negative and positive modulation get different colours. The three strokes, each scaled
        // down when the knob is disabled, build a glow, a body and a highlight.
        const juce::Colour colour (modulation < 0.0f ? 0xfff2c87fu : 0xff9c5a25u);
        const float factor = enabled ? 0.92f : 0.28f;
        g.setColour (colour.withAlpha (0.18f * factor));
        g.strokePath (modulationArc, roundStroke (8.8f));
        g.setColour (colour.withAlpha (0.72f * factor));
        g.strokePath (modulationArc, roundStroke (4.0f));
        g.setColour (juce::Colours::white.withAlpha (0.22f * factor));
        g.strokePath (modulationArc, roundStroke (1.2f));
    }

    {
        juce::ColourGradient cap (juce::Colour (0x38ffffff), centre.x, centre.y - capRadius,
                                  juce::Colour (0xfa120d0a), centre.x, centre.y + capRadius, false);
        cap.addColour (0.52, juce::Colour (0xf51a130e));
        g.setGradientFill (cap);
        g.fillEllipse (circleAround (centre, 2.0f * capRadius));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x7a));
        g.drawEllipse (centre.x - capRadius, centre.y - capRadius, 2.0f * capRadius, 2.0f * capRadius, 1.6f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 0xe0 : 0x47)));
    const float pointerAngle = dialAngle (p);
    // The pointer runs from 0.18 to 0.78 of the cap radius, at the same angle as the value arc's
    // end.
    strokeLine (g, pointOnDial (centre, 0.18f * capRadius, pointerAngle), pointOnDial (centre, 0.78f * capRadius, pointerAngle),
                roundStroke (1.8f));
}
