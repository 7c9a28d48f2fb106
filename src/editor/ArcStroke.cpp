#include "editor/ArcStroke.h"

#include <array>
#include <cmath>

namespace
{
// The angle step of the framework's arcs: an arc is a polyline with a point every 0.05 radians.
constexpr float arcAngleStep = 0.05f;
constexpr int maximumSegments = 160; // 8 radians of arc

// One segment of the polyline and its offsets to the left (outer) and right (inner) side.
struct Segment
{
    float x1, y1, x2, y2;
    float lx1, ly1, lx2, ly2;
    float rx1, ry1, rx2, ry2;
};

// Where the line through 1-2 meets the line through 3-4, as the stroker computes it, and
// whether that point lies on both segments. Parallel lines count as not meeting: the stroker
// treats them apart, and so the caller leaves such an arc to it.
bool segmentsCross (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& x, float& y)
{
    const float dx1 = x2 - x1, dy1 = y2 - y1;
    const float dx2 = x4 - x3, dy2 = y4 - y3;
    const float divisor = dx1 * dy2 - dx2 * dy1;
    if (divisor == 0.0f)
        return false;

    const float along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
    x = x1 + along1 * dx1;
    y = y1 + along1 * dy1;
    if (! (along1 >= 0 && along1 <= 1.0f))
        return false;

    const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
    return along2 >= 0 && along2 <= 1.0f;
}

// The rounded cap from (x1, y1) to (x2, y2) around the end of a segment.
void addRoundEnd (juce::Path& path, float x1, float y1, float x2, float y2, float halfWidth)
{
    float dx = x2 - x1, dy = y2 - y1;
    const float offset = halfWidth / juce::juce_hypot (dx, dy);
    dx *= offset;
    dy *= offset;
    const float offx1 = x1 + dy, offy1 = y1 - dx;
    const float offx2 = x2 + dy, offy2 = y2 - dx;
    const float midx = (offx1 + offx2) * 0.5f, midy = (offy1 + offy2) * 0.5f;

    path.cubicTo (x1 + (offx1 - x1) * 0.55f, y1 + (offy1 - y1) * 0.55f, offx1 + (midx - offx1) * 0.45f,
                  offy1 + (midy - offy1) * 0.45f, midx, midy);
    path.cubicTo (midx + (offx2 - midx) * 0.55f, midy + (offy2 - midy) * 0.55f, offx2 + (x2 - offx2) * 0.45f,
                  offy2 + (y2 - offy2) * 0.45f, x2, y2);
}

void strokeInGeneral (juce::Path& outline, juce::Point<float> centre, float radius, float fromRadians, float toRadians, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromRadians, toRadians, true);
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, arc);
}
} // namespace

void makeArcStrokeOutline (juce::Path& outline, juce::Point<float> centre, float radius, float fromRadians, float toRadians,
                           float thickness)
{
    const float halfWidth = 0.5f * thickness;
    auto pointAt = [centre, radius] (float angle) { return centre.getPointOnCircumference (radius, radius, angle); };

    // The polyline the framework's arc is made of.
    std::array<juce::Point<float>, maximumSegments + 1> points;
    int count = 0;
    if (radius > 0.0f && thickness > 0.0f && fromRadians < toRadians)
    {
        points[(size_t) count++] = pointAt (fromRadians);
        for (float angle = fromRadians + arcAngleStep; angle < toRadians && count < maximumSegments; angle += arcAngleStep)
            points[(size_t) count++] = pointAt (angle);
        points[(size_t) count++] = pointAt (toRadians);
    }

    // The stroker merges a segment of (nearly) no length into the next; only the first or the
    // last can be that short. The joints are checked one by one below.
    const float shortest = 0.01f;
    if (count < 3 || count > maximumSegments || points[1].getDistanceFrom (points[0]) < shortest
        || points[(size_t) count - 1].getDistanceFrom (points[(size_t) count - 2]) < shortest)
    {
        strokeInGeneral (outline, centre, radius, fromRadians, toRadians, thickness);
        return;
    }

    std::array<Segment, maximumSegments> segments;
    const int segmentCount = count - 1;
    for (int i = 0; i < segmentCount; ++i)
    {
        auto& l = segments[(size_t) i];
        l.x1 = points[(size_t) i].x;
        l.y1 = points[(size_t) i].y;
        l.x2 = points[(size_t) i + 1].x;
        l.y2 = points[(size_t) i + 1].y;
        float dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        const float offset = halfWidth / std::sqrt (dx * dx + dy * dy);
        dx *= offset;
        dy *= offset;
        l.rx2 = l.x1 - dy;
        l.ry2 = l.y1 + dx;
        l.lx1 = l.x1 + dy;
        l.ly1 = l.y1 - dx;
        l.lx2 = l.x2 + dy;
        l.ly2 = l.y2 - dx;
        l.rx1 = l.x2 - dy;
        l.ry1 = l.y2 + dx;
    }

    outline.clear();
    outline.setUsingNonZeroWinding (true);

    const auto& first = segments[0];
    outline.startNewSubPath (first.rx2, first.ry2);
    addRoundEnd (outline, first.rx2, first.ry2, first.lx1, first.ly1, halfWidth);

    // Outer side: neighbouring offsets part, and the joint between them turns by less than
    // the stroker's 0.1-radian step for rounding, so it is a plain corner.
    float x, y;
    for (int i = 1; i < segmentCount; ++i)
    {
        const auto& previous = segments[(size_t) i - 1];
        const auto& l = segments[(size_t) i];
        if (segmentsCross (previous.lx1, previous.ly1, previous.lx2, previous.ly2, l.lx1, l.ly1, l.lx2, l.ly2, x, y))
            return strokeInGeneral (outline, centre, radius, fromRadians, toRadians, thickness);
        outline.lineTo (previous.lx2, previous.ly2);
        outline.lineTo (l.lx1, l.ly1);
    }

    const auto& last = segments[(size_t) segmentCount - 1];
    outline.lineTo (last.lx2, last.ly2);
    addRoundEnd (outline, last.lx2, last.ly2, last.rx1, last.ry1, halfWidth);

    // Inner side, backwards: neighbouring offsets overlap and meet where they cross.
    for (int i = segmentCount - 2; i >= 0; --i)
    {
        const auto& previous = segments[(size_t) i + 1];
        const auto& l = segments[(size_t) i];
        if (! segmentsCross (previous.rx1, previous.ry1, previous.rx2, previous.ry2, l.rx1, l.ry1, l.rx2, l.ry2, x, y))
            return strokeInGeneral (outline, centre, radius, fromRadians, toRadians, thickness);
        outline.lineTo (x, y);
    }

    outline.lineTo (first.rx2, first.ry2);
    outline.closeSubPath();
}
