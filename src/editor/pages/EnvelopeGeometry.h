#pragma once

#include <juce_graphics/juce_graphics.h>

struct EnvelopeTelemetryEntry;

// What a press on an envelope graph grabs: a stage's handle or its stretch of the curve.
enum class DragTarget
{
    none = 0,
    attack,
    decay,
    sustain,
    release
};

// The graph's panel, plot and curve for one size and one set of envelope values. The four
// values stand at their fallbacks until a geometry is computed.
struct GraphGeometry
{
    juce::Rectangle<float> bounds, plot, labelArea;
    float attackTime = 0.25f, decayTime = 0.6f, sustainLevel = 0.7f, releaseTime = 1.8f;
    float startX = 0.0f, attackEndX = 0.0f, decayEndX = 0.0f, sustainEndX = 0.0f, endX = 0.0f;
    float baseY = 0.0f, peakY = 0.0f, sustainY = 0.0f;
    juce::Point<float> start, attackControl1, attackControl2, peak, decayControl1, decayControl2,
        sustainStart, sustainEnd, releaseControl1, releaseControl2, end;
};

// Horizontal room a stage of the given length takes: logarithmic, so short and long times
// both stay visible and draggable.
float envelopeStageWidth (float seconds);

// Times are floored at 1 ms and the level clamped to 0..1 before they shape the curve.
GraphGeometry makeGraphGeometry (float width, float height, float attackSeconds, float decaySeconds,
                                 float sustainLevel, float releaseSeconds);

// Handles win within 15 px, else the nearest stretch of curve within 12 px.
DragTarget findDragTarget (juce::Point<float> position, const GraphGeometry& geometry);

// The dragged parameter's new plain value: sustain follows the pointer's height; a time moves
// its stage's boundary by the horizontal travel since the press, measured on the geometry at
// the press, and the width law turns the new width back into seconds. Kept within lo..hi.
float draggedEnvelopeValue (DragTarget target, const GraphGeometry& startGeometry, juce::Point<float> pressPosition,
                            juce::Point<float> position, float lo, float hi);

// Where a sounding voice sits on the curve: on its stage by its time, held voices spread over
// the plateau by note and slot.
juce::Point<float> voiceMarkerPosition (const GraphGeometry& geometry, const EnvelopeTelemetryEntry& voice, int slot);

juce::Point<float> cubicBezierPoint (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                                     juce::Point<float> p3, float t);
