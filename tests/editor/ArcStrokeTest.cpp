/*
 * Checks that makeArcStrokeOutline gives exactly the path JUCE's PathStrokeType makes when it
 * strokes a centred arc with curved joins and rounded caps. Each arc in the table is built both
 * ways around one centre. The two paths are then compared element by element, every coordinate
 * included, along with their winding rule.
 */
#include "editor/ArcStroke.h"

#include <gtest/gtest.h>

namespace
{
// One case: radius and thickness in path units, start and end angles in degrees (turned into
// radians before use), and a label for SCOPED_TRACE.
struct Arc
{
    const char* what;
    float radius, fromDegrees, toDegrees, thickness;
};

// Every element of the two paths, with its points, in order.
std::vector<float> elementsOf (const juce::Path& path)
{
    std::vector<float> elements;
    juce::Path::Iterator it (path);
    while (it.next())
        elements.insert (elements.end(), { (float) it.elementType, it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 });
    return elements;
}
} // namespace

TEST (ArcStroke, OutlineIsTheStrokersPointForPoint)
{
    const juce::Point<float> centre (140.0f, 160.0f);
    const Arc arcs[] = {
        { "innermost filament", 38.4f, -144.0f, -74.0f, 2.6f },
        { "outermost filament, longest", 105.6f, 170.0f, 288.0f, 1.5f },
        { "shortest filament", 70.0f, 10.0f, 32.0f, 2.0f },
        { "sweep across the top", 55.04f, -158.0f, 48.0f, 5.8f },
        { "sweep round the right and the bottom", 42.24f, 42.0f, 210.0f, 5.2f },
        { "last segment a sliver", 80.0f, 0.0f, 2.8648f * 10.0f + 0.001f, 2.0f },
        { "arc across zero", 60.0f, -30.0f, 30.0f, 2.4f },
        { "backwards", 60.0f, 30.0f, -30.0f, 2.4f },
        { "tiny radius", 1.5f, 0.0f, 90.0f, 2.6f },
        { "shorter than one step", 90.0f, 0.0f, 2.0f, 2.6f },
        { "more than a full turn", 50.0f, 0.0f, 500.0f, 1.0f },
    };

    // One outline is reused for every case, so the test passes only if makeArcStrokeOutline
    // replaces its contents rather than appending to them.
    juce::Path outline;
    for (const auto& arc : arcs)
    {
        SCOPED_TRACE (arc.what);
        const float from = juce::degreesToRadians (arc.fromDegrees), to = juce::degreesToRadians (arc.toDegrees);
        makeArcStrokeOutline (outline, centre, arc.radius, from, to, arc.thickness);

        juce::Path centreLine, stroked;
        // The final true starts a new subpath, so the reference is one stroked arc with nothing
        // joined before it.
        centreLine.addCentredArc (centre.x, centre.y, arc.radius, arc.radius, 0.0f, from, to, true);
        juce::PathStrokeType (arc.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, centreLine);

        EXPECT_EQ (elementsOf (outline), elementsOf (stroked));
        EXPECT_EQ (outline.isUsingNonZeroWinding(), stroked.isUsingNonZeroWinding());
    }
}
