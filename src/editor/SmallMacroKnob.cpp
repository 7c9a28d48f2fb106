/*
 * Builds a small knob from a caption label and a transparent rotary slider, which owns the value
 * and the mouse handling; the knob paints the picture itself around the slider's square. resized
 * puts the label on top and centres the square a little below the middle. paint derives every size
 * from the slider's bounds, so before layout everything has zero size. Each value change repaints
 * the knob, whose buffered image is then redrawn in order: shadow and body, a full track circle,
 * the value ring in up to 96 coloured pieces, a cap, and a pointer at the value's angle.
 */
#include "editor/SmallMacroKnob.h"

#include "editor/EditorFont.h"
#include "editor/WidgetDrawing.h"

#include <cmath>

namespace
{
// A full turn in 96 pieces of 3.75 degrees each; only the pieces up to the value are drawn.
constexpr int ringSegments = 96;
// 120 steps of 3 degrees close the track circle back at straight down.
constexpr int trackSegments = 120;
constexpr float ringStartDegrees = 90.0f; // the ring grows clockwise from straight down

using widgetdrawing::direction;
using widgetdrawing::ellipseBox;
using widgetdrawing::roundStroke;
} // namespace

SmallMacroKnob::SmallMacroKnob (const juce::String& knobName, juce::Colour accentColour)
    : name (knobName), accent (accentColour)
{
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xc7ffffff));
    nameLabel.setFont (editorFont (11.2f));

    widgetdrawing::makeInvisibleRotary (slider);
    // Steps of 0.001 give 1001 distinct positions between 0 and 1.
    slider.setRange (0.0, 1.0, 0.001);
    // The attachment replaces the value; the construction value must never reach a parameter.
    slider.setValue (0.5, juce::dontSendNotification);
    slider.onValueChange = [this] { repaint(); };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (slider);
    // Its hundreds of ring segments are drawn again only when the value changes.
    setBufferedToImage (true);
}

void SmallMacroKnob::resized()
{
    const int w = getWidth(), h = getHeight();
    nameLabel.setBounds (0, 6, w, 16);
    // The square is limited by the height less room for the caption and by the width less 4 on
    // each side. For an 80 by 110 knob that is min (82, 72) = 72, placed at x 4 and y 55 - 36 + 10
    // = 29.
    const int side = juce::jmin (h - 28, w - 8);
    slider.setBounds (w / 2 - side / 2, h / 2 - side / 2 + 10, side, side);
}

float SmallMacroKnob::shownProportion() const
{
    const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
    // An empty or reversed range would divide by zero, so it shows as no value.
    if (maximum <= minimum)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float) ((slider.getValue() - minimum) / (maximum - minimum)));
}

void SmallMacroKnob::paint (juce::Graphics& g)
{
    const auto s = slider.getBounds().toFloat();
    // Everything is sized from the slider square less 4 on each side, clamped at zero. The body is
    // 1.12 times that width and centred on C, so it reaches slightly past the inset square. The
    // ring has radius 0.45 times the width and the cap a diameter of 0.6 times it.
    const float w = juce::jmax (s.getWidth() - 8.0f, 0.0f);
    const float h = juce::jmax (s.getHeight() - 8.0f, 0.0f);
    const juce::Point<float> C (s.getX() + 4.0f + w / 2.0f, s.getY() + 4.0f + h / 2.0f);
    const float d = 1.12f * w;
    const juce::Point<float> B = C - juce::Point<float> (0.56f * w, 0.56f * w);
    const float r = 0.45f * w;
    const float capDiameter = 0.6f * w;
    const juce::Point<float> K = C - juce::Point<float> (0.3f * w, 0.3f * w);
    const float p = shownProportion();

    // Shadow, body and rim.
    g.setColour (juce::Colour (0x57000000));
    g.fillEllipse (ellipseBox (B.x, B.y + 3.0f, d, d));
    juce::ColourGradient body (juce::Colour (0x1fffffff), B.x, B.y, juce::Colour (0xa8000000), B.x + d, B.y + d, false);
    body.addColour (0.42, juce::Colour (0xc71b130e));
    g.setGradientFill (body);
    g.fillEllipse (ellipseBox (B.x, B.y, d, d));
    g.setColour (juce::Colour (0x14ffffff));
    g.drawEllipse (ellipseBox (B.x + 2.0f, B.y + 2.0f, d - 4.0f, d - 4.0f), 1.1f);

    // Track: a full circle from straight down.
    juce::Path track;
    track.startNewSubPath (C + direction (ringStartDegrees) * r);
    for (int i = 1; i <= trackSegments; ++i)
        track.lineTo (C + direction (ringStartDegrees + 3.0f * (float) i) * r);
    g.setColour (juce::Colour (0x8a000000));
    g.strokePath (track, roundStroke (8.0f));
    g.setColour (juce::Colour (0x11ffffff));
    g.strokePath (track, roundStroke (4.8f));

    // Value ring: its colour runs from cB through the brightened accent to cA.
    const auto brightAccent = accent.brighter (0.22f);
    const auto endColour = accent.interpolatedWith (juce::Colour (0xffeca056), 0.4f);
    const auto startColour = accent.interpolatedWith (juce::Colour (0xffeab661), 0.34f);
    // The loop stops at the first piece that starts at or past the value, and the last piece is
    // cut off at the value. For p = 0.5, pieces 0 to 47 are drawn and the last ends at 48/96 =
    // 0.5, so the ring covers the half from straight down round to straight up. For p = 0 no piece
    // is drawn.
    for (int i = 0; i < ringSegments; ++i)
    {
        const float from = (float) i / (float) ringSegments;
        if (from >= p)
            break;

        const float a0 = from * 360.0f + ringStartDegrees;
        const float a1 = juce::jmin (p, (float) (i + 1) / (float) ringSegments) * 360.0f + ringStartDegrees;
        juce::Path segment;
        segment.startNewSubPath (C + direction (a0) * r);
        // Each piece is split into four straight lines so the stroke follows the circle closely.
        for (float q : { 0.25f, 0.5f, 0.75f, 1.0f })
            segment.lineTo (C + direction (a0 + q * (a1 - a0)) * r);

        // The colour follows the piece's start: the first half of the ring blends toward the
        // bright accent and the second half away from it.
        const auto colour = from < 0.5f ? startColour.interpolatedWith (brightAccent, 2.0f * from)
                                        : brightAccent.interpolatedWith (endColour, 2.0f * (from - 0.5f));
        // A wide faint stroke under a narrow strong one gives each piece a glow.
        g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
        g.strokePath (segment, roundStroke (9.2f));
        g.setColour (colour.withAlpha ((juce::uint8) 0xed));
        g.strokePath (segment, roundStroke (4.6f));
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0x42));
    g.drawEllipse (ellipseBox (B.x + 8.0f, B.y + 8.0f, d - 16.0f, d - 16.0f), 1.1f);

    // Cap.
    juce::ColourGradient cap (juce::Colour (0x3dffffff), C.x, K.y, juce::Colour (0xfa130d0a), C.x, K.y + capDiameter, false);
    cap.addColour (0.52, juce::Colour (0xf21b130f));
    g.setGradientFill (cap);
    g.fillEllipse (ellipseBox (K.x, K.y, capDiameter, capDiameter));
    g.setColour (juce::Colour (0x73000000));
    g.drawEllipse (ellipseBox (K.x, K.y, capDiameter, capDiameter), 2.0f);
    g.setColour (juce::Colour (0x1fffffff));
    g.drawEllipse (ellipseBox (K.x + 4.0f, K.y + 4.0f, capDiameter - 8.0f, capDiameter - 8.0f), 1.0f);

    // Pointer.
    const auto u = direction (p * 360.0f + ringStartDegrees);
    widgetdrawing::drawShadowedSegment (g, C + u * (0.054f * w), C + u * (0.234f * w), 1.0f, 2.9f, juce::Colour (0x57000000),
                                        2.0f, juce::Colour (0xe6ffffff));
}
