/*
 * Checks the modulation matrix page, which has twelve route rows, each a route button, source box,
 * target box and amount knob bound to matrixN parameters. toggleRoute switches a route's depth in
 * one gesture, but only when both source and target are set. Painting, not the timer, syncs each
 * row's button and dimming to whether the route is active. GestureCounter listens on one parameter
 * and counts begin and end gestures for as long as it lives.
 */
#include "editor/pages/MatrixPage.h"
#include "editor/pages/PageTestSupport.h"

using namespace pagetest;

namespace
{
// Route indices are zero-based and ids one-based, so routeId (2, "Amount") gives "matrix3Amount".
juce::String routeId (int routeIndex, const char* suffix)
{
    return "matrix" + juce::String (routeIndex + 1) + suffix;
}

// Counts the change gestures a parameter reports.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    // The listener is removed on destruction, so a counter can live inside one loop pass.
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

class MatrixPageTest : public PageTest<MatrixPage>
{
protected:
    // Source and target are written as choice indices and depth as a plain value.
    void setRoute (int routeIndex, int source, int target, float depth)
    {
        setPlain (*processor, routeId (routeIndex, "Source"), (float) source);
        setPlain (*processor, routeId (routeIndex, "Target"), (float) target);
        setPlain (*processor, routeId (routeIndex, "Amount"), depth);
    }
};
} // namespace

TEST_F (MatrixPageTest, BuildsTwelveRouteRowsBoundToTheirParameters)
{
    // Each row adds four children, in row order.
    ASSERT_EQ (page->getNumChildComponents(), 48);
    EXPECT_EQ (page->getBinding().numSliderAttachments(), 12u);
    EXPECT_EQ (page->getBinding().numComboAttachments(), 24u);
    EXPECT_EQ (page->getBinding().numButtonAttachments(), 0u);

    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
    {
        auto& row = page->getRouteRow (i);
        const auto n = juce::String (i + 1);
        EXPECT_EQ (page->getChildComponent (4 * i), &row.routeButton);
        EXPECT_EQ (page->getChildComponent (4 * i + 1), &row.sourceBox);
        EXPECT_EQ (page->getChildComponent (4 * i + 2), &row.targetBox);
        EXPECT_EQ (page->getChildComponent (4 * i + 3), &row.amountKnob);

        EXPECT_EQ (row.title, "ROUTE " + n);
        EXPECT_EQ (row.routeButton.getButtonText(), "M" + n);
        EXPECT_EQ (row.routeButton.getComponentID(), "primary-action");
        EXPECT_FALSE (row.routeButton.getClickingTogglesState());
        EXPECT_TRUE (row.amountKnob.compact);
        EXPECT_EQ (row.accent, MatrixRouteRow::routeColour (i));

        expectParameterKind (*processor, routeId (i, "Source"), BoundKind::choice);
        expectParameterKind (*processor, routeId (i, "Target"), BoundKind::choice);
        expectParameterKind (*processor, routeId (i, "Amount"), BoundKind::floatValue);

        // Both lists start with Off at index 0.
        EXPECT_EQ (row.sourceBox.getNumItems(), 28);
        EXPECT_EQ (row.targetBox.getNumItems(), 127);
        EXPECT_EQ (row.sourceBox.getItemText (0), "Off");
        EXPECT_EQ (row.targetBox.getItemText (0), "Off");
        EXPECT_EQ (row.sourceBox.getSelectedItemIndex(), juce::roundToInt (plainValue (*processor, routeId (i, "Source"))));
        EXPECT_EQ (row.targetBox.getSelectedItemIndex(), juce::roundToInt (plainValue (*processor, routeId (i, "Target"))));
        EXPECT_NEAR (row.amountKnob.slider.getValue(), plainValue (*processor, routeId (i, "Amount")), 1.0e-6);
    }

    // A box follows its parameter from elsewhere.
    setPlain (*processor, "matrix5Target", 17.0f);
    EXPECT_EQ (page->getRouteRow (4).targetBox.getSelectedItemIndex(), 17);
}

TEST_F (MatrixPageTest, RouteButtonSwitchesACompleteRoutesDepthInOneGesture)
{
    struct Case
    {
        const char* what;
        int source, target;
        float depthBefore;
        int clicks;
        float depthAfter;
        bool buttonAfter;
        int gestures;
    };

    // Any nonzero depth, negative included, counts as on and goes to 0, while zero goes to 0.24. A
    // route set to 0.6 clicked twice therefore gives 0, then 0.24. With source or target Off
    // nothing changes and no gesture begins.
    const std::vector<Case> cases {
        { "zero depth switches on", 1, 5, 0.0f, 1, 0.24f, true, 1 },
        { "negative depth switches off", 1, 5, -0.5f, 1, 0.0f, false, 1 },
        { "a set route clicked twice ends at 0.24, not its old depth", 1, 5, 0.6f, 2, 0.24f, true, 2 },
        { "source Off changes nothing", 0, 5, 0.3f, 1, 0.3f, true, 0 },
        { "target Off changes nothing", 3, 0, 0.0f, 1, 0.0f, true, 0 },
    };

    const int route = 2;
    for (const auto& c : cases)
    {
        setRoute (route, c.source, c.target, c.depthBefore);
        auto& row = page->getRouteRow (route);
        // The button is forced on without notification, so the result can't depend on its earlier
        // state. The incomplete-route cases expect it still on.
        row.routeButton.setToggleState (true, juce::dontSendNotification);

        // The counters are made after setRoute, so only the clicks' gestures are counted. Source
        // is watched to show that toggleRoute never touches it.
        GestureCounter amountGestures (*processor->parameterState.getParameter (routeId (route, "Amount")));
        GestureCounter sourceGestures (*processor->parameterState.getParameter (routeId (route, "Source")));
        for (int click = 0; click < c.clicks; ++click)
            page->toggleRoute (route);

        EXPECT_NEAR (plainValue (*processor, routeId (route, "Amount")), c.depthAfter, 1.0e-6) << c.what;
        EXPECT_EQ (row.routeButton.getToggleState(), c.buttonAfter) << c.what;
        EXPECT_EQ (amountGestures.begins, c.gestures) << c.what;
        EXPECT_EQ (amountGestures.ends, c.gestures) << c.what;
        EXPECT_EQ (sourceGestures.begins, 0) << c.what;
        EXPECT_EQ (juce::roundToInt (plainValue (*processor, routeId (route, "Source"))), c.source) << c.what;
        EXPECT_EQ (juce::roundToInt (plainValue (*processor, routeId (route, "Target"))), c.target) << c.what;
    }

    // The knob follows the new depth.
    setRoute (route, 1, 5, 0.0f);
    page->toggleRoute (route);
    // A depth of 0.24 shows as +24%.
    EXPECT_EQ (page->getRouteRow (route).amountKnob.valueLabel.getText(), "+24%");
}

TEST_F (MatrixPageTest, PaintingShowsEachRouteAsActiveOnlyWithSourceTargetAndDepth)
{
    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
        setRoute (i, 0, 0, 0.0f);
    setRoute (0, 2, 7, -0.3f);      // active: a negative depth counts
    setRoute (1, 2, 7, 0.0f);       // no depth
    setRoute (2, 0, 7, 0.5f);       // no source
    // Row 3's box is cleared without notification, so the box shows no selection while its target
    // and depth are set.
    page->getRouteRow (3).sourceBox.setSelectedId (0, juce::dontSendNotification); // no selection at all
    setPlain (*processor, "matrix4Target", 7.0f);
    setPlain (*processor, "matrix4Amount", 0.5f);

    page->setSize (1180, 720);
    paintWhole (*page);

    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
    {
        auto& row = page->getRouteRow (i);
        // Only row 0 has a source, a target and a nonzero depth.
        const bool active = i == 0;
        EXPECT_EQ (row.routeButton.getToggleState(), active) << i;
        // Inactive controls dim to 0.38 and the route button to 0.58.
        EXPECT_NEAR (row.sourceBox.getAlpha(), active ? 1.0f : 0.38f, 1.0f / 255.0f) << i;
        EXPECT_NEAR (row.targetBox.getAlpha(), active ? 1.0f : 0.38f, 1.0f / 255.0f) << i;
        EXPECT_NEAR (row.amountKnob.getAlpha(), active ? 1.0f : 0.38f, 1.0f / 255.0f) << i;
        EXPECT_NEAR (row.routeButton.getAlpha(), active ? 1.0f : 0.58f, 1.0f / 255.0f) << i;
    }
}

TEST_F (MatrixPageTest, LaysOutSixRowsPerPanelAtTheDesignSize)
{
    page->setSize (1180, 720);
    EXPECT_EQ (page->getLeftPanelArea(), juce::Rectangle<int> (18, 18, 567, 684));
    EXPECT_EQ (page->getRightPanelArea(), juce::Rectangle<int> (595, 18, 567, 684));

    // Rows start at 82 and step 102 px (96 tall plus a 6 px gap). Routes 7 to 12 repeat them in
    // the right panel 577 px over, which is 595 − 18.
    const int rowTops[] { 82, 184, 286, 388, 490, 592 };
    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
    {
        auto& row = page->getRouteRow (i);
        const int y = rowTops[i % 6];
        const int dx = i < 6 ? 0 : 577;
        EXPECT_EQ (row.bounds, juce::Rectangle<int> (32 + dx, y, 539, 96)) << i;
        EXPECT_EQ (row.routeButton.getBounds(), juce::Rectangle<int> (45 + dx, y + 8, 46, 24)) << i;
        EXPECT_EQ (row.sourceBox.getBounds(), juce::Rectangle<int> (102 + dx, y + 26, 178, 28)) << i;
        EXPECT_EQ (row.targetBox.getBounds(), juce::Rectangle<int> (292 + dx, y + 26, 179, 28)) << i;
        EXPECT_EQ (row.amountKnob.getBounds(), juce::Rectangle<int> (483 + dx, y + 19, 74, 58)) << i;
    }
}

TEST_F (MatrixPageTest, PaintsAtEverySizeAndIdlesWhileHidden)
{
    paintAtEverySize (*page);

    // A hidden tick touches no control: the button keeps a state that painting would correct.
    setRoute (0, 0, 0, 0.0f);
    // Route 0 is incomplete but its button is forced on. Painting would turn it off, and the
    // hidden tick must not.
    page->getRouteRow (0).routeButton.setToggleState (true, juce::dontSendNotification);
    page->timerCallback();
    EXPECT_TRUE (page->getRouteRow (0).routeButton.getToggleState());
}
