#pragma once

#include <juce_graphics/juce_graphics.h>

// The outline that stroking a Path::addCentredArc arc with curved joints and rounded ends
// gives, built straight from the arc. The selector strokes 28 arcs in every animation frame,
// and the general stroker's flattening, joint tests and allocations cost more than filling
// the outlines. The outline is the stroker's, point for point: the arc's polyline, each
// segment offset to both sides, the outer segments joined corner to corner, the inner ones at
// their crossing, and a rounded cap of two cubic curves at each end. An arc this does not
// cover (one that runs backwards, or so short that a joint would not be a plain corner)
// goes through the stroker itself. The outline replaces what the path held.
void makeArcStrokeOutline (juce::Path& outline, juce::Point<float> centre, float radius, float fromRadians, float toRadians,
                           float thickness);
