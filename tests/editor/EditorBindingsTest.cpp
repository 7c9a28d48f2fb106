/*
 * Checks the attachments between the editor's controls and the processor's parameters in both
 * directions. A value a host sets from another thread must reach each slider or toggle once the
 * message loop runs. A change made on a control must reach its parameter at once.
 * mainSurfaceBindings builds the 21-row table for that test: 4 large controls, 13 small knobs and
 * 4 effect switches. A second test checks the grids, ranges and double-click defaults that the
 * bindings give the controls.
 */
#include "editor/EditorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// One of the 21 bindings: the control's value model and a plain value to move it to.
struct Binding
{
    const char* parameterId;
    // Each row sets exactly one of slider and button; the tests branch on whether slider is empty.
    std::function<juce::Slider* (QuorindHalvoAudioProcessorEditor&)> slider;
    std::function<juce::Button* (QuorindHalvoAudioProcessorEditor&)> button;
    // fromHost is the plain value the host writes and fromControl the one the control writes back.
    // They differ, so each direction has to produce a visible change. For switches they are 1 (on)
    // and 0 (off).
    float fromHost, fromControl;
};

std::vector<Binding> mainSurfaceBindings()
{
    using Access = EditorTestAccess;
    std::vector<Binding> rows {
        { "aether", [] (auto& e) { return &Access::exciterOrb (e).slider; }, {}, 0.833f, 0.5f },
        { "drift", [] (auto& e) { return &Access::stringOrb (e).slider; }, {}, 0.167f, 1.0f },
        { "morphMode", [] (auto& e) { return &Access::visionCore (e).slider; }, {}, 5.0f, 2.0f },
        { "output", [] (auto& e) { return &Access::outputSlider (e); }, {}, 0.25f, 0.9f } };
    for (int i = 0; i < 13; ++i)
    {
        // Knobs whose id is attack, decay or release get their own pair of values; all other knobs
        // share 0.618 and 0.111.
        const bool seconds = juce::StringArray { "attack", "decay", "release" }.contains (mainSurfaceKnobs[(size_t) i].parameterId);
        // i is captured by value, so each row keeps its own knob index after the loop has ended.
        rows.push_back ({ mainSurfaceKnobs[(size_t) i].parameterId, [i] (auto& e) { return &Access::smallKnob (e, i).slider; }, {},
                          seconds ? 1.234f : 0.618f, seconds ? 0.5f : 0.111f });
    }
    for (int i = 0; i < 4; ++i)
    {
        const char* ids[] = { "chorus", "ensemble", "dimension", "reverb" };
        rows.push_back ({ ids[i], {}, [i] (auto& e) { return Access::effectSwitches (e)[(size_t) i]; }, 1.0f, 0.0f });
    }
    return rows;
}
} // namespace

TEST_F (EditorTest, EveryBindingFollowsTheHostFromAnotherThreadAndWritesBack)
{
    const auto bindings = mainSurfaceBindings();
    // Ties the three loops to the count of 21; changing any loop bound without updating this
    // number fails here first.
    ASSERT_EQ (bindings.size(), 21u);

    // The host moves every parameter from its own thread; the controls follow on the message thread.
    std::thread host ([&]
    {
        for (const auto& b : bindings)
        {
            auto* p = processor->parameterState.getParameter (b.parameterId);
            // convertTo0to1 maps the plain value into the 0..1 range that setValueNotifyingHost
            // takes.
            p->setValueNotifyingHost (p->convertTo0to1 (b.fromHost));
        }
    });
    // Every change has been sent from the other thread before any message is dispatched, so the
    // controls can catch up only inside runMessageLoopUntil.
    host.join();
    auto follows = [this] (const auto& b)
    {
        // A switch row counts as following when it is toggled on, since its fromHost is 1.
        return b.slider ? std::abs (b.slider (*editor)->getValue() - b.fromHost) <= 1.0e-6
                        : b.button (*editor)->getToggleState();
    };
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::all_of (bindings.begin(), bindings.end(), follows); }));

    for (const auto& b : bindings)
    {
        SCOPED_TRACE (b.parameterId);
        if (b.slider)
            EXPECT_NEAR (b.slider (*editor)->getValue(), b.fromHost, 1.0e-6);
        else
            EXPECT_TRUE (b.button (*editor)->getToggleState());
    }

    // And each control's own change reaches its parameter.
    for (const auto& b : bindings)
    {
        SCOPED_TRACE (b.parameterId);
        if (b.slider)
            b.slider (*editor)->setValue (b.fromControl, juce::sendNotificationSync);
        else
            b.button (*editor)->setToggleState (false, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (b.parameterId), b.fromControl, 1.0e-6);
    }
}

TEST_F (EditorTest, BindingsImposeTheParameterGridAndDefaults)
{
    // The orbs' 1/6 grid gives way to the parameter's 0.001: a step is stored as k / 6 snapped.
    auto& orb = Access::exciterOrb (*editor).slider;
    EXPECT_FLOAT_EQ ((float) orb.getInterval(), 0.001f);
    orb.setValue (1.0 / 6.0, juce::sendNotificationSync);
    // The slider value 1/6 = 0.1666… snaps to 0.167 on the 0.001 grid, and stepOfValue maps 0.167
    // back to step 1.
    EXPECT_FLOAT_EQ (plainValue ("aether"), 0.167f);
    EXPECT_EQ (MacroOrb::stepOfValue (plainValue ("aether")), 1);

    auto& selector = Access::visionCore (*editor).slider;
    // Range 0..6 with interval 1 gives the selector seven whole-number positions, which covers the
    // morphMode values 5 and 2 used above.
    EXPECT_EQ (selector.getMinimum(), 0.0);
    EXPECT_EQ (selector.getMaximum(), 6.0);
    EXPECT_EQ (selector.getInterval(), 1.0);

    // A double-click returns a knob to its parameter's default, on the slider's 0.001 grid
    // (the output's 0 dB default lands on 0.727).
    const std::pair<juce::Slider*, double> defaults[] = { { &Access::smallKnob (*editor, toneKnob).slider, 0.5 },
                                                         { &Access::smallKnob (*editor, attackKnob).slider, 0.006 },
                                                         { &Access::outputSlider (*editor), 0.72727275 } };
    for (auto [slider, value] : defaults)
    {
        // The tolerance is half of one 0.001 grid step: 0.72727275 passes against a stored 0.727,
        // but a default one whole step away does not.
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), value, 0.0005);
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
    }
}
