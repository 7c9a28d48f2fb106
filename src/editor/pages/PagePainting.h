#pragma once

#include "editor/WidgetDrawing.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Small drawing steps the detail pages' live pictures share.

// Wave and outline strokes: sharp joints, flat ends.
inline juce::PathStrokeType mitredStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

// Dial and curve strokes: smooth joints, rounded ends, as on the main surface.
using widgetdrawing::roundStroke;

inline void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, const juce::PathStrokeType& stroke)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.strokePath (line, stroke);
}

inline juce::Rectangle<float> centredBox (juce::Point<float> centre, float width, float height)
{
    return { centre.x - width * 0.5f, centre.y - height * 0.5f, width, height };
}

inline juce::Rectangle<float> circleAround (juce::Point<float> centre, float diameter)
{
    return centredBox (centre, diameter, diameter);
}

// The distance to the integer towards zero: the pictures' fixed scatter patterns.
inline float fractionalPart (float v)
{
    return std::abs (v - std::trunc (v));
}

// Limits into lo..hi where the bounds may cross on a tiny page: then the lower one wins.
inline float clampLowerWins (float v, float lo, float hi)
{
    return v < lo ? lo : std::min (v, hi);
}
