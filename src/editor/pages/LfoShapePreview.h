#pragma once

#include <juce_graphics/juce_graphics.h>

// One cycle of an LFO as its knobs shape it, for the Motion page's previews. It models the
// settings only; the engine's running LFO is never read.
struct LfoCurve
{
    int shape = 0;           // 0 sine, 1 triangle, 2 saw, 3 stepped
    float startPhase = 0.0f; // 0..1
    float bend = 0.0f;       // -1..1, 0 neutral
    float offset = 0.0f;     // -0.6..0.6
    float smoothing = 1.0f;  // share of each step the drawn line follows, 0.14..1 (1 = none)
    float amplitude = 1.0f;  // 0..1

    // The curve of the raw control values (each 0..1, clamped) and a shape index of any value.
    static LfoCurve fromControls (int shape, float phase, float smooth, float bend, float bias, float depth) noexcept;

    // The shaped value at a position 0..1 of the cycle (wrapped), in -1..1, before depth.
    float valueAt (float position) const noexcept;
};

// Draws the preview screen of one LFO: grid, one smoothed cycle from the start phase, a dot
// at motionPhase and the caption "<label> / <SHAPE> / AMP n%". `shape` is the selected item
// index of the shape box (-1 when nothing is selected).
void drawLfoShapePreview (juce::Graphics& g, juce::Rectangle<int> area, int shape,
                          float phase, float smooth, float bend, float bias, float depth,
                          float motionPhase, const juce::String& label, juce::Colour accent);
