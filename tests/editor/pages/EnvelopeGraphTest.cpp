/*
 * Checks the envelope graph at two levels: free functions that turn a size and ADSR values into a
 * GraphGeometry and map pointer positions back to drag targets and values, and an EnvelopeGraph
 * component driven by synthetic mouse events. The geometry tests build one fixed layout and check
 * it for stage positions, hit testing, drag clamping and voice markers. The fixture binds the
 * component to the processor's attack, decay, sustain and release parameters. It also counts begin
 * and end gestures on sustain through a parameter listener, so each mouse sequence can be checked
 * for exactly one gesture.
 */
#include "editor/pages/EnvelopeGraph.h"
#include "support/ProcessorTest.h"

#include <cmath>

namespace
{
// The graph a String page lays out at the design size.
GraphGeometry fallbackGeometry()
{
    // The arguments are width, height, then attack, decay, sustain level and release. Every stage
    // x position in the tests below derives from these four values.
    return makeGraphGeometry (538.0f, 100.0f, 0.25f, 0.6f, 0.7f, 1.8f);
}

TEST (EnvelopeGeometry, StagesFollowTheLogarithmicWidthLaw)
{
    const auto g = fallbackGeometry();
    // The frame sits half a pixel inside the 538 × 100 size, which gives 537 × 99. The plot is
    // inset 18 px left and right (537 − 36 = 501), and the label strip starts 8 px below the
    // plot's bottom edge at 63.5.
    EXPECT_EQ (g.bounds, juce::Rectangle<float> (0.5f, 0.5f, 537.0f, 99.0f));
    EXPECT_EQ (g.plot, juce::Rectangle<float> (18.5f, 15.5f, 501.0f, 48.0f));
    EXPECT_EQ (g.labelArea, juce::Rectangle<float> (18.5f, 71.5f, 501.0f, 18.0f));

    // A 2.4× longer time (0.25 → 0.6 s) gives only about 1.65× the width, as the logarithmic law
    // intends.
    EXPECT_NEAR (envelopeStageWidth (0.25f), 0.5516f, 1.0e-4f);
    EXPECT_NEAR (envelopeStageWidth (0.6f), 0.9124f, 1.0e-4f);
    EXPECT_NEAR (envelopeStageWidth (1.8f), 1.6246f, 1.0e-4f);

    const auto fractionOf = [&] (float x) { return (x - g.plot.getX()) / g.plot.getWidth(); };
    // Positions are checked as fractions of the plot width and agree with the stage widths laid
    // end to end. For example, if the four widths, plateau included, add to about 4.24, the attack
    // ends at 0.5516 / 4.24 ≈ 0.130.
    EXPECT_NEAR (fractionOf (g.attackEndX), 0.130f, 0.001f);
    EXPECT_NEAR (fractionOf (g.decayEndX), 0.345f, 0.001f);
    EXPECT_NEAR (fractionOf (g.sustainEndX), 0.617f, 0.001f);
    // The release always reaches the plot's right edge, so the stages fill the width exactly.
    EXPECT_FLOAT_EQ (g.endX, g.plot.getRight());
    // A sustain of 0.7 over the 48 px plot height puts the plateau 33.6 px above the base line.
    EXPECT_NEAR ((g.baseY - g.sustainY) / g.plot.getHeight(), 0.7f, 1.0e-5f);
    EXPECT_EQ (g.peak, juce::Point<float> (g.attackEndX, g.plot.getY()));
}

TEST (EnvelopeGeometry, DegenerateSizesAndValuesStayFinite)
{
    // With zero width the plot is empty and the times are not taken from the arguments: attackTime
    // reads 0.25 although 1.0 was passed. Hit testing still answers none.
    const auto empty = makeGraphGeometry (0.0f, 80.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (empty.plot, juce::Rectangle<float>());
    EXPECT_FLOAT_EQ (empty.attackTime, 0.25f);
    EXPECT_EQ (findDragTarget ({ 0.0f, 0.0f }, empty), DragTarget::none);

    // Zero and negative times are floored to 0.001 and a sustain of 4 is clamped to 1. A release
    // of 0 must still leave the sustain end finite.
    const auto floored = makeGraphGeometry (300.0f, 120.0f, 0.0f, -3.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ (floored.attackTime, 0.001f);
    EXPECT_FLOAT_EQ (floored.decayTime, 0.001f);
    EXPECT_FLOAT_EQ (floored.sustainLevel, 1.0f);
    EXPECT_TRUE (std::isfinite (floored.sustainEndX));
}

TEST (EnvelopeGeometry, HandlesWinWithinFifteenThenCurvesWithinTwelve)
{
    const auto g = fallbackGeometry();
    struct Case { juce::Point<float> at; DragTarget expected; };
    // The case order probes precedence. A handle wins within 15 px even over a curve that is
    // nearer, while curves and the plateau only catch the pointer within 12 px (11 px below the
    // plateau hits, 13 px misses).
    const Case cases[] = {
        { g.peak, DragTarget::attack },
        // 14 px right of the peak lies on the decay curve, but the attack handle still wins.
        { g.peak.translated (14.0f, 0.0f), DragTarget::attack },
        { g.sustainStart.translated (0.0f, -14.9f), DragTarget::decay },
        { g.sustainEnd.translated (-3.0f, 3.0f), DragTarget::sustain },
        { g.end.translated (-5.0f, 0.0f), DragTarget::release },
        // Over the middle of the plateau, far from both of its handles.
        { { (g.decayEndX + g.sustainEndX) * 0.5f, g.sustainY + 11.0f }, DragTarget::sustain },
        { { (g.decayEndX + g.sustainEndX) * 0.5f, g.sustainY + 13.0f }, DragTarget::none },
        // On the decay curve, halfway between its ends.
        { cubicBezierPoint (g.peak, g.decayControl1, g.decayControl2, g.sustainStart, 0.5f).translated (0.0f, 10.0f), DragTarget::decay },
        { { 2.0f, 2.0f }, DragTarget::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (findDragTarget (c.at, g), c.expected) << c.at.toString();
}

TEST (EnvelopeGeometry, DragMathsKeepsValuesInRangeAndBoundariesApart)
{
    const auto g = fallbackGeometry();
    const auto press = g.sustainEnd;
    // A sustain drag maps the pointer's y linearly onto the plot height and clamps the result to
    // the given range. Here 40 px above the top gives 1, 40 px below the bottom gives 0, and the
    // plot's centre gives 0.5.
    EXPECT_FLOAT_EQ (draggedEnvelopeValue (DragTarget::sustain, g, press, { press.x, g.plot.getY() - 40.0f }, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (draggedEnvelopeValue (DragTarget::sustain, g, press, { press.x, g.plot.getBottom() + 40.0f }, 0.0f, 1.0f), 0.0f);
    EXPECT_NEAR (draggedEnvelopeValue (DragTarget::sustain, g, press, { press.x, g.plot.getCentreY() }, 0.0f, 1.0f), 0.5f, 1.0e-5f);

    // No movement gives the time back (through the width law and its inverse).
    EXPECT_NEAR (draggedEnvelopeValue (DragTarget::attack, g, g.peak, g.peak, 0.001f, 2.5f), 0.25f, 1.0e-4f);
    // The release check uses a looser tolerance than attack and decay.
    EXPECT_NEAR (draggedEnvelopeValue (DragTarget::decay, g, g.sustainStart, g.sustainStart, 0.02f, 5.0f), 0.6f, 1.0e-4f);
    EXPECT_NEAR (draggedEnvelopeValue (DragTarget::release, g, g.end, g.end, 0.02f, 7.0f), 1.8f, 1.0e-3f);

    // The attack end stops m pixels before the decay end: further travel changes nothing.
    const float farRight = draggedEnvelopeValue (DragTarget::attack, g, g.peak, g.peak.translated (400.0f, 0.0f), 0.001f, 100.0f);
    // m is 1.8 % of the plot width but at least 7 px. Here 0.018 × 501 = 9.018 px, so the attack
    // end can come no closer than 9.018 px to the decay end.
    const float stop = g.decayEndX - std::max (0.018f * g.plot.getWidth(), 7.0f);
    const float stopDx = stop - g.attackEndX;
    // A drag that stops exactly at the limit must give the same value as one 400 px further right.
    EXPECT_FLOAT_EQ (farRight, draggedEnvelopeValue (DragTarget::attack, g, g.peak, g.peak.translated (stopDx, 0.0f), 0.001f, 100.0f));
    EXPECT_GT (farRight, 0.25f);

    // Dragging the release's start right shortens it, left lengthens it, within the range.
    EXPECT_LT (draggedEnvelopeValue (DragTarget::release, g, g.end, g.end.translated (60.0f, 0.0f), 0.02f, 7.0f), 1.8f);
    EXPECT_GT (draggedEnvelopeValue (DragTarget::release, g, g.end, g.end.translated (-60.0f, 0.0f), 0.02f, 7.0f), 1.8f);
    // Extreme drags both ways for each time handle, all pressed at the peak, must return finite
    // values inside [0.02, 7].
    for (float dx : { -5000.0f, 5000.0f })
        for (auto target : { DragTarget::attack, DragTarget::decay, DragTarget::release })
        {
            const float v = draggedEnvelopeValue (target, g, g.peak, g.peak.translated (dx, 0.0f), 0.02f, 7.0f);
            EXPECT_TRUE (std::isfinite (v));
            EXPECT_GE (v, 0.02f);
            EXPECT_LE (v, 7.0f);
        }
}

TEST (EnvelopeGeometry, VoiceMarkersSitOnTheirStage)
{
    const auto g = fallbackGeometry();
    EnvelopeTelemetryEntry voice;
    voice.active = true;
    voice.note = 60;

    voice.secondsSinceNoteOn = 0.0f;
    // At note-on the marker sits on the graph's start point.
    EXPECT_EQ (voiceMarkerPosition (g, voice, 0), g.start);
    // 0.55 s is the 0.25 s attack plus half of the 0.6 s decay. It lands at parameter 0.5 on the
    // decay bezier.
    voice.secondsSinceNoteOn = 0.25f + 0.3f;
    EXPECT_EQ (voiceMarkerPosition (g, voice, 0), cubicBezierPoint (g.peak, g.decayControl1, g.decayControl2, g.sustainStart, 0.5f));

    // Held past attack and decay: on the plateau at a place set by note and slot alone.
    voice.secondsSinceNoteOn = 30.0f;
    const auto held = voiceMarkerPosition (g, voice, 3);
    EXPECT_FLOAT_EQ (held.y, g.sustainY);
    // For note 60 the spread is (60 + 21) % 19 = 5. The marker therefore sits 0.12 + 0.76 × 5 / 18
    // ≈ 0.331 of the way along the plateau, and the 0.12 to 0.88 span keeps markers off both of
    // its ends.
    const int spread = (60 + 21) % 19;
    EXPECT_FLOAT_EQ (held.x, g.decayEndX + (g.sustainEndX - g.decayEndX) * (0.12f + 0.76f * (float) spread / 18.0f));

    voice.released = true;
    voice.secondsSinceRelease = 99.0f;
    // Long after release the marker rests at the end point.
    EXPECT_EQ (voiceMarkerPosition (g, voice, 3), g.end);
}

class EnvelopeGraphTest : public ProcessorTest, private juce::AudioProcessorParameter::Listener
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        sustain = processor->parameterState.getParameter ("sustain");
        // The listener is attached before the graph exists, so the gesture count starts at zero
        // for each test.
        sustain->addListener (this);
        // Slot 0 plus the four parameter ids bind the graph to these parameters. The 538 × 100
        // bounds equal fallbackGeometry's size.
        graph = std::make_unique<EnvelopeGraph> (*processor, "AMP ADSR", juce::Colour (0xffe69d54), 0,
                                                 "attack", "decay", "sustain", "release");
        graph->setBounds (0, 0, 538, 100);
    }

    void TearDown() override
    {
        // The graph is destroyed while the listener is still attached, so a gesture ended by its
        // destructor is still counted (see GraphDestroyedMidDragEndsItsGesture).
        graph.reset();
        sustain->removeListener (this);
        ProcessorTest::TearDown();
    }

    juce::MouseEvent mouseAt (juce::Point<float> position, juce::Point<float> pressedAt) const
    {
        // Builds an event at position with the graph as both event and originating component,
        // pressedAt as the mouse-down position and a click count of one.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, graph.get(), graph.get(), juce::Time(), pressedAt, juce::Time(), 1, false);
    }

    void parameterValueChanged (int, float) override {}
    // Begins and ends are counted separately, so an unmatched begin shows up as unequal totals.
    void parameterGestureChanged (int, bool starting) override { (starting ? gesturesBegun : gesturesEnded)++; }

    juce::RangedAudioParameter* sustain = nullptr;
    std::unique_ptr<EnvelopeGraph> graph;
    int gesturesBegun = 0, gesturesEnded = 0;
};

TEST_F (EnvelopeGraphTest, SustainDragIsOneGestureEndingWithTheReleasePosition)
{
    const auto g = graph->createGeometry();
    const auto press = g.sustainEnd;
    graph->mouseDown (mouseAt (press, press));
    EXPECT_EQ (graph->getDragTarget(), DragTarget::sustain);
    EXPECT_EQ (gesturesBegun, 1);

    // Each drag moves the pointer down the plot while the press point stays fixed at the sustain
    // handle.
    for (float y : { 30.0f, 40.0f, 50.0f })
        graph->mouseDrag (mouseAt ({ press.x, y }, press));
    // Moves are ignored while dragging: the highlight stays on the dragged handle.
    graph->mouseMove (mouseAt ({ 1.0f, 1.0f }, press));
    EXPECT_EQ (graph->getHoverTarget(), DragTarget::sustain);

    // Released far outside the graph: the last value still lands and the gesture ends.
    graph->mouseUp (mouseAt ({ press.x, -500.0f }, press));
    EXPECT_EQ (gesturesBegun, 1);
    EXPECT_EQ (gesturesEnded, 1);
    // y −500 lies far above the plot, so the sustain value clamps to its top, 1.0.
    EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue ("sustain")->load(), 1.0f);
    EXPECT_EQ (graph->getDragTarget(), DragTarget::none);
    EXPECT_EQ (graph->getHoverTarget(), DragTarget::none);
}

TEST_F (EnvelopeGraphTest, PressOnNothingStartsNoGestureAndChangesNothing)
{
    const float before = processor->parameterState.getRawParameterValue ("sustain")->load();
    // (2, 2) misses every handle and curve, as the geometry test shows. The drag and release that
    // follow must therefore leave the parameter untouched.
    graph->mouseDown (mouseAt ({ 2.0f, 2.0f }, { 2.0f, 2.0f }));
    graph->mouseDrag (mouseAt ({ 200.0f, 40.0f }, { 2.0f, 2.0f }));
    graph->mouseUp (mouseAt ({ 200.0f, 40.0f }, { 2.0f, 2.0f }));
    EXPECT_EQ (gesturesBegun, 0);
    EXPECT_EQ (processor->parameterState.getRawParameterValue ("sustain")->load(), before);
}

TEST_F (EnvelopeGraphTest, GraphDestroyedMidDragEndsItsGesture)
{
    const auto press = graph->createGeometry().sustainEnd;
    graph->mouseDown (mouseAt (press, press));
    graph->mouseDrag (mouseAt (press.translated (0.0f, 10.0f), press));
    // Destroying the graph mid-drag must end the open gesture without a mouseUp.
    graph.reset();
    EXPECT_EQ (gesturesBegun, 1);
    EXPECT_EQ (gesturesEnded, 1);
}

TEST_F (EnvelopeGraphTest, MissingParameterUsesFallbacksAndCannotBeDragged)
{
    // The attack id doesn't exist, so the graph reads 0.25 for it and won't start an attack drag.
    // Hovering over the peak still highlights the attack handle.
    EnvelopeGraph orphan (*processor, "X", juce::Colours::orange, 7, "noSuchAttack", "decay", "sustain", "release");
    orphan.setBounds (0, 0, 538, 100);
    const auto g = orphan.createGeometry();
    EXPECT_FLOAT_EQ (g.attackTime, 0.25f);
    orphan.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), g.peak, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, &orphan, &orphan, juce::Time(), g.peak, juce::Time(), 1, false));
    EXPECT_EQ (orphan.getDragTarget(), DragTarget::none);
    EXPECT_EQ (orphan.getHoverTarget(), DragTarget::attack);
}

TEST_F (EnvelopeGraphTest, PaintsAtEverySize)
{
    for (auto size : { juce::Point<int> (538, 100), juce::Point<int> (30, 40), juce::Point<int> (0, 0), juce::Point<int> (1, 300) })
    {
        graph->setSize (size.x, size.y);
        // The image is kept at least 1 × 1 so that the zero size can still be painted.
        juce::Image image (juce::Image::ARGB, std::max (size.x, 1), std::max (size.y, 1), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        graph->paintEntireComponent (g, false);
    }
}
} // namespace
