/*
 * Draws and drives the body-type selector: an animated circular core whose colours come from a set
 * of sound parameters, seven type markers around an arc, and a needle at the selected type. The
 * value lives in a hidden slider from 0 to 6 that ignores the mouse. Clicks and drags inside the
 * hit disc are turned into an angle and written to the slider, which updates the mode label and
 * repaints. A 33 ms timer advances a shared phase and repaints only the box around the halo. Each
 * paint reads the parameters afresh, blends three palette colours from them, and samples those
 * colours with the phase for every animated shape.
 */
#include "editor/VisionCore.h"

#include "editor/ArcStroke.h"
#include "editor/EditorFont.h"
#include "editor/RadialGradientEllipse.h"
#include "editor/WidgetDrawing.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr int typeCount = 7;
// The arc runs from 124 to 416 degrees (416 is the same direction as 56), leaving a 68-degree gap
// around straight down at 90; the seven markers are 292 / 6, about 48.7 degrees, apart.
constexpr float arcStartDegrees = 124.0f;
constexpr float arcSweepDegrees = 292.0f;
// Presses closer than this to the centre are ignored, since the angle there jumps with tiny moves.
constexpr float deadZoneRadius = 12.0f;
constexpr float phaseStep = 0.045f;
// At 0.045 per tick the restart comes after about 2234 ticks, roughly 74 seconds at the 33 ms
// interval.
constexpr float phaseLimit = 100.53097f; // 32 pi
constexpr int timerIntervalMs = 33;

struct BodyType
{
    const char* name;
    juce::uint32 rgb;
};
// Listed in slider order, index 0 to 6; the colours carry no alpha, which getModeColour adds.
constexpr BodyType bodyTypes[typeCount] = {
    { "Wood", 0xb07848 },   { "Glass", 0xbce8e0 },     { "Metal", 0xc69660 },  { "Hybrid", 0xe4aa60 },
    { "Hollow", 0x966840 }, { "Dark Body", 0x744e36 }, { "Crystal", 0xdce8d4 } };

// Parameters the core's colours come from, with the value used when the layout lacks one.
struct RawSource
{
    const char* parameterId;
    float fallback;
};
// Read by index through the RawIndex values, so this order must match theirs; the static_assert
// checks only the count.
constexpr RawSource rawSources[] = {
    { "aether", 0.35f },        { "drift", 0.25f },          { "tone", 0.5f },      { "motion", 0.5f },
    { "depth", 0.5f },          { "width", 0.5f },           { "space", 0.5f },     { "air", 0.5f },
    { "warmth", 0.5f },         { "glowAmount", 0.28f },     { "sparkleAmount", 0.22f },
    { "chorusAmount", 0.64f },  { "chorus", 1.0f },          { "ensembleAmount", 0.0f }, { "ensemble", 0.0f },
    { "dimensionAmount", 0.0f }, { "dimension", 0.0f },      { "reverbAmount", 0.68f }, { "reverb", 1.0f } };

juce::uint8 alphaByte (float a)
{
    // Clamps to 0..1 and rounds, so 0.5 gives 128; it is used for colour channels as well as
    // alpha.
    return a <= 0.0f ? 0 : (a >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (a * 255.0f));
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}

juce::Colour weightedBlend (std::initializer_list<std::pair<juce::Colour, float>> items)
{
    // Negative weights count as zero; when every weight is zero the fixed fallback colour is
    // returned.
    float total = 0.0f;
    for (const auto& item : items)
        total += juce::jmax (item.second, 0.0f);
    if (total <= 0.0001f)
        return juce::Colour (0xffda944f);

    float red = 0.0f, green = 0.0f, blue = 0.0f;
    for (const auto& [colour, weight] : items)
    {
        const float w = juce::jmax (weight, 0.0f);
        red += (float) colour.getRed() / 255.0f * w;
        green += (float) colour.getGreen() / 255.0f * w;
        blue += (float) colour.getBlue() / 255.0f * w;
    }
    // Each channel is the weighted mean of the inputs, and their alpha is ignored. Red 255 at
    // weight 1 and red 0 at weight 3 give 255 × 1 / 4, which rounds to 64.
    return juce::Colour (alphaByte (red / total), alphaByte (green / total), alphaByte (blue / total), (juce::uint8) 0xff);
}

using widgetdrawing::direction;
using widgetdrawing::reducedBy;

juce::Rectangle<float> expandedBy (juce::Rectangle<float> r, float d)
{
    // A negative reduction grows the rectangle by d on every side.
    return reducedBy (r, -d);
}

juce::Path ellipsePath (juce::Rectangle<float> box)
{
    juce::Path ellipse;
    ellipse.addEllipse (box);
    return ellipse;
}

// The arc stroked with rounded ends, its outline built in the given path.
void strokeArc (juce::Graphics& g, juce::Path& outline, juce::Point<float> centre, float radius, float fromDegrees,
                float toDegrees, float thickness)
{
    // The outline path is rebuilt in place on every call, so one path object serves every arc of a
    // frame.
    makeArcStrokeOutline (outline, centre, radius, juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), thickness);
    widgetdrawing::drawWithinBounds (g, outline.getBounds(), [&] { g.fillPath (outline); });
}
} // namespace

//==============================================================================
VisionCore::VisionCore (QuorindHalvoAudioProcessor& processor)
    : processorRef (processor)
{
    static_assert (std::size (rawSources) == rawCount);
    for (const auto& source : rawSources)
        rawParameters.emplace_back (processor.parameterState, source.parameterId, source.fallback);

    coreLabel.setText ("HALVO CORE", juce::dontSendNotification);
    coreLabel.setJustificationType (juce::Justification::centred);
    coreLabel.setColour (juce::Label::textColourId, juce::Colour (0xc2ffffff));
    coreLabel.setFont (editorFont (15.0f));
    coreLabel.setInterceptsMouseClicks (false, false);

    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setFont (editorFont (19.0f));
    modeLabel.setInterceptsMouseClicks (false, false);

    widgetdrawing::makeInvisibleRotary (slider);
    // The rotary angles match the marker arc, although the slider's own mouse handling is switched
    // off below.
    slider.setRotaryParameters (juce::degreesToRadians (arcStartDegrees), juce::degreesToRadians (arcStartDegrees + arcSweepDegrees), true);
    slider.setRange (0.0, 6.0, 1.0);
    // The attachment replaces the value; the construction value must never reach a parameter.
    slider.setValue (3.0, juce::dontSendNotification);
    // With clicks passing through the slider, the component's own mouseDown and mouseDrag choose
    // the type by angle instead of the slider's drag rules.
    slider.setInterceptsMouseClicks (false, false);
    slider.onValueChange = [this]
    {
        updateModeLabel();
        repaint();
    };

    addAndMakeVisible (slider);
    addAndMakeVisible (coreLabel);
    addAndMakeVisible (modeLabel);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    updateModeLabel();
    // The timer runs from construction; the destructor stops it before the members go away.
    startTimer (timerIntervalMs);
}

VisionCore::~VisionCore()
{
    stopTimer();
}

juce::String VisionCore::getModeName (int index)
{
    // Out-of-range indices fall to the nearest end, so -1 names the first type and 9 the last.
    return bodyTypes[std::clamp (index, 0, typeCount - 1)].name;
}

juce::Colour VisionCore::getModeColour (int index)
{
    return juce::Colour (0xff000000 | bodyTypes[std::clamp (index, 0, typeCount - 1)].rgb);
}

int VisionCore::selectedType() const
{
    // A value between steps rounds to the nearest type.
    return std::clamp (juce::roundToInt ((float) slider.getValue()), 0, typeCount - 1);
}

void VisionCore::updateModeLabel()
{
    const int type = selectedType();
    modeLabel.setText (getModeName (type), juce::dontSendNotification);
    modeLabel.setColour (juce::Label::textColourId, getModeColour (type).withAlpha ((juce::uint8) 0xf0));
}

//==============================================================================
int VisionCore::typeForAngle (float degrees)
{
    // Worked example: straight up, -90 degrees, becomes 270, so t = (270 - 124) / 292 = 0.5 and
    // the type is 3. 130 degrees gives t of about 0.02 and type 0.
    float a = degrees;
    if (a < 0.0f)
        a += 360.0f;
    if (a < arcStartDegrees)
        a += 360.0f;
    // The gap at the bottom lies beyond the arc's end, so it selects the last type.
    const float t = juce::jlimit (0.0f, 1.0f, (a - arcStartDegrees) / arcSweepDegrees);
    return std::clamp (juce::roundToInt (t * 6.0f), 0, typeCount - 1);
}

void VisionCore::selectFromPosition (juce::Point<float> position)
{
    const auto offset = position - juce::Point<float> ((float) getWidth() * 0.5f, (float) getHeight() * 0.5f);
    if (offset.getDistanceFromOrigin() < deadZoneRadius)
        return;

    // atan2 on the y-down offset gives degrees clockwise from the right, so 90 is straight down,
    // the same convention the markers are drawn with.
    const float degrees = std::atan2 (offset.y, offset.x) * 180.0f / juce::MathConstants<float>::pi;
    // No drag start or end is signalled: each change reaches the parameter without a gesture.
    slider.setValue ((double) typeForAngle (degrees), juce::sendNotificationSync);
}

void VisionCore::mouseDown (const juce::MouseEvent& e)
{
    selectFromPosition (e.position);
}

void VisionCore::mouseDrag (const juce::MouseEvent& e)
{
    selectFromPosition (e.position);
}

bool VisionCore::hitTest (int x, int y)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The hit disc reaches 8 beyond the core's radius. A 300-unit square gives a core of 276 and a
    // hit radius of 146, so clicks in the corners pass through.
    const float radius = (juce::jmin (w, h) - 24.0f) * 0.5f + 8.0f;
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom ({ w * 0.5f, h * 0.5f }) <= radius;
}

void VisionCore::resized()
{
    const int w = getWidth(), h = getHeight();
    slider.setBounds (0, 0, w, h);
    // The caption box starts 8 above the component's top, so its upper part lies outside.
    coreLabel.setBounds (0, -8, w, 24);
    modeLabel.setBounds (0, h / 2 - 18, w, 36);
}

void VisionCore::timerCallback()
{
    // Nothing advances while hidden, so the animation resumes from where it stopped.
    if (! isShowing())
        return;

    advanceAnimation();
    repaint (animatedArea());
}

juce::Rectangle<float> VisionCore::coreSquare() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The core is the largest centred square, less 12 on each side of the smaller dimension.
    const float S = juce::jmin (w, h) - 24.0f;
    return { w * 0.5f - S * 0.5f, h * 0.5f - S * 0.5f, S, S };
}

juce::Rectangle<int> VisionCore::animatedArea() const
{
    // The halo is the outermost moving shape; its anti-aliased edge stays within its box.
    return expandedBy (coreSquare(), 16.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void VisionCore::advanceAnimation()
{
    animationPhase += phaseStep;
    // Restarted rather than wrapped: the animation jumps back to its starting pose.
    if (animationPhase > phaseLimit)
        animationPhase = 0.0f;
}

//==============================================================================
VisionCore::SoundInputs VisionCore::readSoundInputs() const
{
    auto value = [this] (RawIndex index) { return rawParameters[(size_t) index].get(); };
    // A switched-off effect counts as zero whatever its amount; the switch reads as on at 0.5 or
    // more.
    auto mix = [&value] (RawIndex amount, RawIndex toggle) { return value (toggle) >= 0.5f ? value (amount) : 0.0f; };

    SoundInputs in {};
    in.aether = value (rawAether);
    in.drift = value (rawDrift);
    in.tone = value (rawTone);
    in.motion = value (rawMotion);
    in.depth = value (rawDepth);
    in.width = value (rawWidth);
    in.space = value (rawSpace);
    in.air = value (rawAir);
    in.warmth = value (rawWarmth);
    in.glowAmount = value (rawGlowAmount);
    in.sparkleAmount = value (rawSparkleAmount);
    in.chorusMix = mix (rawChorusAmount, rawChorus);
    in.ensembleMix = mix (rawEnsembleAmount, rawEnsemble);
    in.dimensionMix = mix (rawDimensionAmount, rawDimension);
    in.reverbMix = mix (rawReverbAmount, rawReverb);
    return in;
}

VisionCore::Palette VisionCore::blendPalette (const SoundInputs& in)
{
    using juce::Colour;
    Palette palette;
    // Each weight is an offset plus a gain times an input, so every colour contributes even when
    // its input is zero, and the inputs only shift the balance.
    palette.a = weightedBlend ({ { Colour (0xffe9c07c), in.warmth * 1.8f + 0.9f },
                                 { Colour (0xffdd9651), in.space * 1.55f + 0.72f },
                                 { Colour (0xffecc37c), in.sparkleAmount * 1.4f + 0.45f },
                                 { Colour (0xffe29a52), in.drift * 0.9f + 0.3f },
                                 { Colour (0xffde9751), in.reverbMix * 0.85f + 0.2f } });
    palette.b = weightedBlend ({ { Colour (0xffe29a52), in.motion * 1.75f + 0.85f },
                                 { Colour (0xffeca056), in.depth * 1.55f + 0.8f },
                                 { Colour (0xffdf9851), in.width * 1.4f + 0.72f },
                                 { Colour (0xffeca056), in.air * 1.25f + 0.5f },
                                 { Colour (0xffeaaf73), in.glowAmount * 1.55f + 0.42f },
                                 { Colour (0xffe79d54), in.aether * 1.05f + 0.3f },
                                 { Colour (0xffeca056), in.dimensionMix * 0.9f + 0.16f } });
    // c mixes in a and b, so it must be built after them.
    palette.c = weightedBlend ({ { Colour (0xffe79d54), in.tone * 1.4f + 0.9f },
                                 { Colour (0xffe99f55), in.chorusMix * 1.05f + 0.35f },
                                 { Colour (0xffe8c07b), in.ensembleMix * 0.95f + 0.22f },
                                 { Colour (0xffeaaf73), in.glowAmount * 1.15f + 0.28f },
                                 { palette.a, 0.6f },
                                 { palette.b, 0.6f } });
    return palette;
}

void VisionCore::paint (juce::Graphics& g)
{
    const juce::Point<float> C ((float) getWidth() * 0.5f, (float) getHeight() * 0.5f);
    const auto coreRect = coreSquare();
    const float r = coreRect.getWidth() * 0.5f;
    const float p = animationPhase;
    const int selected = selectedType();
    const auto palette = blendPalette (readSoundInputs());

    // The result moves from a toward b as one sine swings between 0 and 1, then toward c by gamma
    // plus or minus 0.25. With gamma 0.22 the share of c runs from 0 (clamped up from -0.03) to
    // 0.47.
    auto sample = [&palette, p] (float a1, float b1, float a2, float b2, float gamma)
    {
        return palette.a.interpolatedWith (palette.b, clamp01 (0.5f + 0.5f * std::sin (a1 * p + b1)))
            .interpolatedWith (palette.c, clamp01 (gamma + 0.25f * std::sin (a2 * p + b2)));
    };

    // Halo.
    g.setColour (sample (0.63f, 0.0f, 0.47f, 0.0f, 0.22f).withAlpha ((juce::uint8) 0x2e));
    // The halo, rim, heart and both rings depend only on the core square, not on the phase. They
    // are filled through steadyShapes with a key each, while their colours still change every
    // frame.
    steadyShapes.fill (g, haloShape, ellipsePath (expandedBy (coreRect, 16.0f)));

    // Body.
    const juce::Point<float> p1 (C.x + 0.46f * r * std::cos (0.34f * p + 1.15f), C.y + 0.42f * r * std::sin (0.34f * p + 1.15f));
    const juce::Point<float> p2 (C.x + 0.52f * r * std::cos (0.28f * p + 4.05f), C.y + 0.48f * r * std::sin (0.28f * p + 4.05f));
    juce::ColourGradient body (sample (0.52f, 0.6f, 0.41f, 1.8f, 0.34f).darker (0.8f).withAlpha ((juce::uint8) 0xf0), p1,
                               juce::Colour (0xfb140e0b), p2, true);
    body.addColour (0.27, sample (0.71f, 2.2f, 0.57f, 0.9f, 0.28f).withAlpha ((juce::uint8) 0x57));
    body.addColour (0.58, sample (0.49f, 4.1f, 0.66f, 1.7f, 0.38f).darker (0.82f).withAlpha ((juce::uint8) 0xdb));
    bodyFill.fill (g, *this, body, coreRect);
    g.setColour (juce::Colour (0x5c000000));
    steadyShapes.fill (g, bodyRimShape, KeptCoverage::circleOutline (coreRect, 3.2f));

    // Filaments.
    for (int i = 0; i <= 25; ++i)
    {
        const float f = (float) i / 25.0f;
        const float radius = r * (0.3f + 0.5f * f + 0.025f * std::sin (1.4f * p + 11.0f * f));
        const float start = 332.0f * f - 144.0f + 18.0f * std::sin (7.0f * f + p);
        const float end = start + 70.0f + 48.0f * std::sin (0.7f * p + 8.7f * f);
        const auto colour = palette.a.interpolatedWith (palette.b, clamp01 (0.5f + 0.5f * std::sin (0.82f * p + 10.0f * f)))
                                .interpolatedWith (palette.c, clamp01 (0.22f + 0.14f * std::sin (0.31f * p + 9.0f * f)
                                                                       + 0.25f * std::sin (0.57f * p + 6.6f * f)));
        g.setColour (colour.withAlpha ((1.0f - f) * 0.24f + 0.11f));
        strokeArc (g, arcOutline, C, radius, start, end, 2.6f - 1.1f * f);
    }

    // Sweeps.
    g.setColour (sample (1.14f, 0.2f, 0.63f, 1.6f, 0.16f).withAlpha ((juce::uint8) 0x8a));
    // Two broad arcs at 0.43 and 0.33 of r, whose ends swing back and forth with the phase.
    strokeArc (g, arcOutline, C, 0.43f * r, 16.0f * std::sin (0.8f * p) - 142.0f, 20.0f * std::cos (0.6f * p) + 28.0f, 5.8f);
    g.setColour (sample (0.93f, 2.7f, 0.74f, 0.5f, 0.18f).withAlpha ((juce::uint8) 0x8f));
    strokeArc (g, arcOutline, C, 0.33f * r, 20.0f * std::cos (0.9f * p) + 22.0f, 14.0f * std::sin (0.7f * p) + 196.0f, 5.2f);

    // Nucleus and heart.
    const auto innerRect = reducedBy (coreRect, 0.36f * r);
    const juce::Point<float> q1 (C.x + 0.21f * r * std::cos (0.58f * p + 2.1f), C.y + 0.19f * r * std::sin (0.58f * p + 2.1f));
    const juce::Point<float> q2 (C.x + 0.23f * r * std::cos (0.51f * p + 5.0f), C.y + 0.21f * r * std::sin (0.51f * p + 5.0f));
    juce::ColourGradient nucleus (sample (0.77f, 1.0f, 0.48f, 2.2f, 0.24f).brighter (0.12f).withAlpha ((juce::uint8) 0x7a), q1,
                                  sample (0.68f, 3.9f, 0.58f, 4.8f, 0.20f).brighter (0.06f).withAlpha ((juce::uint8) 0x75), q2, true);
    nucleus.addColour (0.35, sample (0.59f, 5.4f, 0.43f, 1.4f, 0.30f).withAlpha ((juce::uint8) 0x42));
    nucleus.addColour (0.52, sample (0.86f, 2.9f, 0.69f, 3.5f, 0.42f).darker (1.04f).withAlpha ((juce::uint8) 0xd6));
    nucleusFill.fill (g, *this, nucleus, innerRect);

    g.setColour (sample (1.02f, 0.9f, 0.88f, 2.6f, 0.26f).withAlpha ((juce::uint8) 0x33));
    const auto heart = reducedBy (innerRect, 0.34f * innerRect.getWidth());
    widgetdrawing::drawWithinBounds (g, heart, [&] { steadyShapes.fill (g, heartShape, ellipsePath (heart)); });

    // Rings.
    g.setColour (juce::Colour (0x12ffffff));
    steadyShapes.fill (g, fineRingShape, KeptCoverage::circleOutline (reducedBy (coreRect, 16.0f), 1.0f));
    g.setColour (sample (0.94f, 4.4f, 0.67f, 0.8f, 0.24f).withAlpha ((juce::uint8) 0x70));
    steadyShapes.fill (g, outlineShape, KeptCoverage::circleOutline (reducedBy (coreRect, 2.0f), 2.0f));

    // Markers with their names.
    for (int i = 0; i < typeCount; ++i)
    {
        const bool isSelected = i == selected;
        const auto mode = getModeColour (i);
        // Marker i sits at 124 + i × 292 / 6 degrees: type 0 at 124, type 3 at 270 (straight up),
        // and type 6 at 416, the same direction as 56.
        const auto u = direction (arcStartDegrees + (float) i / 6.0f * arcSweepDegrees);
        const float size = isSelected ? 10.0f : 6.0f;
        const juce::Rectangle<float> dot (C.x + 0.66f * r * u.x - size / 2.0f, C.y + 0.66f * r * u.y - size / 2.0f, size, size);

        // The selected dot's glow reaches 7 units beyond it, any dot's shadow 2 or 4.
        widgetdrawing::drawWithinBounds (g, expandedBy (dot, isSelected ? 7.0f : 2.0f), [&]
        {
            g.setColour (juce::Colour (0x85000000));
            g.fillEllipse (expandedBy (dot, isSelected ? 4.0f : 2.0f));
            if (isSelected)
            {
                g.setColour (mode.withAlpha ((juce::uint8) 0x3d));
                // The 24-unit glow is centred on the 10-unit selected dot and reaches 7 beyond it
                // on each side.
                g.fillEllipse (dot.getX() - 7.0f, dot.getY() - 7.0f, 24.0f, 24.0f);
            }
            g.setColour (mode.withAlpha ((juce::uint8) (isSelected ? 0xf5 : 0x52)));
            g.fillEllipse (dot);
        });

        g.setFont (editorFont (isSelected ? 10.6f : 9.6f));
        g.setColour (isSelected ? mode : juce::Colour (0xbdffffff));
        // Names sit further out than the dots, at 0.84 r against 0.66 r, each in a 68 by 16 box
        // centred on its point.
        g.drawFittedText (getModeName (i), juce::roundToInt (C.x + 0.84f * r * u.x - 34.0f), juce::roundToInt (C.y + 0.84f * r * u.y - 8.0f),
                          68, 16, juce::Justification::centred, 1);
    }

    // Needle.
    const auto u = direction (arcStartDegrees + (float) selected / 6.0f * arcSweepDegrees);
    // The needle runs from 0.18 to 0.54 of r along the selected marker's direction, so it stops
    // short of the dots at 0.66 r.
    const auto from = C + u * (0.18f * r), to = C + u * (0.54f * r);
    // The shadow, 4.2 thick with round ends, dropped 1.5 below the segment, covers it.
    const auto needleBounds = juce::Rectangle<float> (from, to).expanded (2.1f);
    widgetdrawing::drawWithinBounds (g, needleBounds.getUnion (needleBounds.translated (0.0f, 1.5f)), [&]
    {
        widgetdrawing::drawShadowedSegment (g, from, to, 1.5f, 4.2f, juce::Colour (0x6b000000), 2.6f,
                                            getModeColour (selected).withAlpha ((juce::uint8) 0xf0));
    });
}
