/*
 * Lays an ADSR curve out in a panel and answers questions about that layout. makeGraphGeometry
 * turns a size and four envelope values into a plot rectangle, stage boundaries and the control
 * points of three cubic segments joined by a flat plateau. findDragTarget hit-tests a pointer
 * against that layout, draggedEnvelopeValue inverts the stage-width law to turn a drag back into a
 * parameter value, and voiceMarkerPosition places a voice on the same curve. All of them read one
 * GraphGeometry, so drawing, hit testing and markers agree on where each stage lies.
 */
#include "editor/pages/EnvelopeGeometry.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The plateau's share in stage-width units; it is fixed, so the sustain stretch never grows or
// shrinks with the times.
constexpr float sustainPlateauWidth = 1.15f;
constexpr float handleGrabRadius = 15.0f;
constexpr float curveGrabDistance = 12.0f;
// Each Bezier is measured as this many straight chords when finding the pointer's distance to it.
constexpr int chordsPerCurve = 36;

// Distance from p to the segment a..b: the projection parameter is clamped to 0..1, so points
// beyond either end measure to that end, and a near-zero segment is treated as the single point a.
float distanceToChord (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const auto ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    if (lengthSquared <= 0.0001f)
        return p.getDistanceFrom (a);
    const float t = juce::jlimit (0.0f, 1.0f, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared);
    return p.getDistanceFrom (a + ab * t);
}

// Samples the curve at t = 1/36, 2/36 ... 1 and keeps the smallest distance to any chord between
// consecutive samples.
float distanceToCurve (juce::Point<float> p, juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                       juce::Point<float> p3)
{
    float nearest = std::numeric_limits<float>::max();
    auto previous = p0;
    for (int i = 1; i <= chordsPerCurve; ++i)
    {
        const auto next = cubicBezierPoint (p0, p1, p2, p3, (float) i / (float) chordsPerCurve);
        nearest = std::min (nearest, distanceToChord (p, previous, next));
        previous = next;
    }
    return nearest;
}
} // namespace

// Log law with a floor: 0 s gives 0.18 and 1 s gives log(2.8) + 0.18 ≈ 1.21, so a one-second stage
// is under seven times as wide as an instant one. Negative times count as zero.
float envelopeStageWidth (float seconds)
{
    return std::log (1.0f + 1.8f * std::max (seconds, 0.0f)) + 0.18f;
}

juce::Point<float> cubicBezierPoint (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                                     juce::Point<float> p3, float t)
{
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
    return { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
}

GraphGeometry makeGraphGeometry (float width, float height, float attackSeconds, float decaySeconds,
                                 float sustainLevel, float releaseSeconds)
{
    GraphGeometry g;
    g.bounds = { 0.5f, 0.5f, std::max (width - 1.0f, 0.0f), std::max (height - 1.0f, 0.0f) };
    // A panel with no area returns default times and zeroed points; findDragTarget and paint test
    // the same condition and stop.
    if (g.bounds.getWidth() <= 0.0f || g.bounds.getHeight() <= 0.0f)
        return g;

    // Plot margins are 18 px left and right and 15 px top and bottom; the label strip (up to 18
    // px, shifted 5 px down) and a gap of up to 3 px above it are then taken off the plot's
    // height.
    const juce::Rectangle<float> inner (g.bounds.getX() + 18.0f, g.bounds.getY() + 15.0f,
                                        std::max (g.bounds.getWidth() - 36.0f, 0.0f),
                                        std::max (g.bounds.getHeight() - 30.0f, 0.0f));
    const float labelHeight = std::min (18.0f, inner.getHeight());
    g.labelArea = { inner.getX(), inner.getBottom() - labelHeight + 5.0f, inner.getWidth(), labelHeight };
    const float aboveLabel = inner.getHeight() - labelHeight;
    g.plot = inner.withHeight (aboveLabel - std::min (3.0f, aboveLabel));

    // voiceMarkerPosition divides by these times, so the 1 ms floor keeps those divisions finite.
    g.attackTime = std::max (attackSeconds, 0.001f);
    g.decayTime = std::max (decaySeconds, 0.001f);
    g.sustainLevel = juce::jlimit (0.0f, 1.0f, sustainLevel);
    g.releaseTime = std::max (releaseSeconds, 0.001f);

    const float wA = envelopeStageWidth (g.attackTime);
    const float wD = envelopeStageWidth (g.decayTime);
    const float wR = envelopeStageWidth (g.releaseTime);
    // With the fallback values 0.25, 0.6, 0.7 and 1.8 the widths are about 0.55, 0.91, 1.15 and
    // 1.62 (total 4.24), so a 300 px plot gives stages of about 39, 65, 81 and 115 px.
    const float total = wA + wD + sustainPlateauWidth + wR;
    const float px = g.plot.getX(), py = g.plot.getY(), pw = g.plot.getWidth(), ph = g.plot.getHeight();

    g.startX = px;
    g.attackEndX = g.startX + wA * pw / total;
    g.decayEndX = g.attackEndX + wD * pw / total;
    g.sustainEndX = g.decayEndX + sustainPlateauWidth * pw / total;
    g.endX = px + pw;
    g.baseY = py + ph;
    g.peakY = py;
    // Level 1 puts the plateau at the top of the plot, level 0 on the baseline.
    g.sustainY = g.baseY - g.sustainLevel * ph;

    // Each segment's two control points sit at its start and end heights, so every segment leaves
    // and arrives horizontally; the fractions only set how sharply it bends.
    const float dA = g.attackEndX - g.startX, dD = g.decayEndX - g.attackEndX, dR = g.endX - g.sustainEndX;
    g.start = { g.startX, g.baseY };
    g.attackControl1 = { g.startX + 0.34f * dA, g.baseY };
    g.attackControl2 = { g.startX + 0.72f * dA, g.peakY };
    g.peak = { g.attackEndX, g.peakY };
    g.decayControl1 = { g.attackEndX + 0.28f * dD, g.peakY };
    g.decayControl2 = { g.attackEndX + 0.72f * dD, g.sustainY };
    g.sustainStart = { g.decayEndX, g.sustainY };
    g.sustainEnd = { g.sustainEndX, g.sustainY };
    g.releaseControl1 = { g.sustainEndX + 0.28f * dR, g.sustainY };
    g.releaseControl2 = { g.sustainEndX + 0.76f * dR, g.baseY };
    g.end = { g.endX, g.baseY };
    return g;
}

DragTarget findDragTarget (juce::Point<float> position, const GraphGeometry& g)
{
    if (g.bounds.getWidth() <= 0.0f || g.bounds.getHeight() <= 0.0f)
        return DragTarget::none;

    // Index i stands for DragTarget i + 1: the peak sets attack, the plateau's start decay, its
    // end sustain, and the last point release; the plateau itself is the sustain stretch.
    const std::array<juce::Point<float>, 4> handles { g.peak, g.sustainStart, g.sustainEnd, g.end };
    const std::array<float, 4> curveDistances {
        distanceToCurve (position, g.start, g.attackControl1, g.attackControl2, g.peak),
        distanceToCurve (position, g.peak, g.decayControl1, g.decayControl2, g.sustainStart),
        distanceToChord (position, g.sustainStart, g.sustainEnd),
        distanceToCurve (position, g.sustainEnd, g.releaseControl1, g.releaseControl2, g.end),
    };

    // Ties go to the earlier stage: only a strictly nearer one replaces it.
    const auto nearestOf = [] (auto distanceOf)
    {
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (distanceOf (i) < distanceOf (best))
                best = i;
        return best;
    };

    // Handles are tried first, so a press within 15 px of a handle grabs it even when a curve lies
    // nearer.
    const int handle = nearestOf ([&] (int i) { return position.getDistanceFrom (handles[(size_t) i]); });
    if (position.getDistanceFrom (handles[(size_t) handle]) <= handleGrabRadius)
        return (DragTarget) (handle + 1);

    const int curve = nearestOf ([&] (int i) { return curveDistances[(size_t) i]; });
    if (curveDistances[(size_t) curve] <= curveGrabDistance)
        return (DragTarget) (curve + 1);
    return DragTarget::none;
}

float draggedEnvelopeValue (DragTarget target, const GraphGeometry& g, juce::Point<float> pressPosition,
                            juce::Point<float> position, float lo, float hi)
{
    // All measures come from the geometry captured at the press, so the mapping does not shift
    // while the parameter changes under the drag.
    const float py = g.plot.getY(), pw = g.plot.getWidth(), ph = g.plot.getHeight();
    const float low = std::min (lo, hi), high = std::max (lo, hi);
    float value = 0.0f;

    if (target == DragTarget::sustain)
    {
        // A pointer a quarter of the way down the plot gives 0.75; above or below the plot clamps
        // to 1 or 0.
        value = juce::jlimit (0.0f, 1.0f, 1.0f - (position.y - py) / ph);
    }
    else
    {
        const float dx = position.x - pressPosition.x;
        // The moved boundary must stay at least this far (1.8% of the plot, never under 7 px) from
        // both neighbouring boundaries.
        const float minimumWidth = std::max (0.018f * pw, 7.0f);
        const float wA = envelopeStageWidth (g.attackTime);
        const float wD = envelopeStageWidth (g.decayTime);
        const float wR = envelopeStageWidth (g.releaseTime);

        float boundary = 0.0f, lowerLimit = 0.0f, upperLimit = 0.0f;
        switch (target)
        {
            case DragTarget::attack:  boundary = g.attackEndX;  lowerLimit = g.startX;     upperLimit = g.decayEndX;   break;
            case DragTarget::decay:   boundary = g.decayEndX;   lowerLimit = g.attackEndX; upperLimit = g.sustainEndX; break;
            case DragTarget::release: boundary = g.sustainEndX; lowerLimit = g.decayEndX;  upperLimit = g.endX;        break;
            case DragTarget::none:
            case DragTarget::sustain:
            // No target gives 0, clamped into the parameter's range; sustain never reaches here.
            default:                  return juce::jlimit (low, high, value);
        }

        // Upper limit first, so the lower one wins when they cross.
        const float moved = std::max (std::min (boundary + dx, upperLimit - minimumWidth), lowerLimit + minimumWidth);
        // f is the boundary's position as a fraction of the plot, measured from its left edge.
        const float f = juce::jlimit (0.001f, 0.999f, (moved - g.startX) / pw);

        // Solves the width law for the one stage: e.g. attack's end at f = 0.2 with the fallback
        // widths gives (0.91 + 1.15 + 1.62) × 0.2 / 0.8 ≈ 0.92. Decay's end fraction covers attack
        // plus decay, so attack's width is taken off; release's boundary is its start, hence (1 −
        // f) / f.
        float width = 0.0f;
        if (target == DragTarget::attack)
            width = (wD + sustainPlateauWidth + wR) * f / (1.0f - f);
        else if (target == DragTarget::decay)
            width = (wR + sustainPlateauWidth) * f / (1.0f - f) - wA;
        else
            width = (wA + wD + sustainPlateauWidth) * (1.0f - f) / f;

        const float widthAtLo = envelopeStageWidth (lo), widthAtHi = envelopeStageWidth (hi);
        width = juce::jlimit (std::min (widthAtLo, widthAtHi), std::max (widthAtLo, widthAtHi), width);
        width = std::max (width, 0.18f);
        // Inverts envelopeStageWidth: width 0.92 gives (e^0.74 − 1) / 1.8 ≈ 0.61 s, and the 0.18
        // floor maps to 0 s.
        value = std::max ((std::exp (width - 0.18f) - 1.0f) / 1.8f, 0.0f);
    }

    return juce::jlimit (low, high, value);
}

juce::Point<float> voiceMarkerPosition (const GraphGeometry& g, const EnvelopeTelemetryEntry& voice, int slot)
{
    // Released voices follow the release curve by elapsed release time; past the release time they
    // rest at its end.
    if (voice.released)
        return cubicBezierPoint (g.sustainEnd, g.releaseControl1, g.releaseControl2, g.end,
                                 juce::jlimit (0.0f, 1.0f, voice.secondsSinceRelease / g.releaseTime));

    const float held = voice.secondsSinceNoteOn;
    if (held < g.attackTime)
        return cubicBezierPoint (g.start, g.attackControl1, g.attackControl2, g.peak,
                                 juce::jlimit (0.0f, 1.0f, held / g.attackTime));
    if (held < g.attackTime + g.decayTime)
        return cubicBezierPoint (g.peak, g.decayControl1, g.decayControl2, g.sustainStart,
                                 juce::jlimit (0.0f, 1.0f, (held - g.attackTime) / g.decayTime));

    // Held voices spread across the middle 76% of the plateau: note 60 in slot 2 gives (60 + 14) %
    // 19 = 17, placed 0.12 + 0.76 × 17/18 ≈ 0.84 of the way along. Negative notes count as 0.
    const int spread = (std::max (voice.note, 0) + 7 * slot) % 19;
    return { g.decayEndX + (g.sustainEndX - g.decayEndX) * (0.12f + 0.76f * (float) spread / 18.0f), g.sustainY };
}
