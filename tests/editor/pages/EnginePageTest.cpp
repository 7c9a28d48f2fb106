/*
 * Checks EnginePage against a live processor. It covers its 60 children and their order, its
 * parameter bindings and how combo boxes show their choices, and the cycle of the performance
 * button through the modes. It also covers the design-size layout, in which 21 knobs are visible
 * and every other child is hidden with empty bounds, how rows collapse on short pages, the timer's
 * inaction while hidden, and painting at several sizes. The fixture creates the page after the
 * processor and destroys it first.
 */
#include "editor/pages/EnginePage.h"
#include "PageTestSupport.h"

using namespace pagetest;

namespace
{
class EnginePageTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        page = std::make_unique<EnginePage> (*processor);
    }

    void TearDown() override
    {
        page.reset();
        ProcessorTest::TearDown();
    }

    std::unique_ptr<EnginePage> page;
};

TEST_F (EnginePageTest, BuildsSixtyChildrenAndBindsEveryControl)
{
    // The 44 knobs come first, at indices 0 to 43; combo box 0 follows at 44, the performance
    // button is at 55 and the status label is last, at 59.
    ASSERT_EQ (page->getNumChildComponents(), 60);
    const auto captions = knobCaptions (*page);
    ASSERT_EQ (captions.size(), 44);
    EXPECT_EQ (captions[0], "Type");
    EXPECT_EQ (captions[27], "Strike Env");
    EXPECT_EQ (captions[43], "Damp");
    EXPECT_EQ (page->getChildComponent (44), &page->getComboBox (0));
    EXPECT_EQ (page->getChildComponent (55), &page->getPerformanceButton());
    EXPECT_EQ (page->getChildComponent (59), &page->getStatusLabel());
    for (auto* child : page->getChildren())
        EXPECT_TRUE (child->isVisible());

    const auto& binding = page->getBinding();
    // 44 + 3 + 11 = 58 attachments, so two of the 60 children are bound to no parameter.
    EXPECT_EQ (binding.numSliderAttachments(), 44u);
    EXPECT_EQ (binding.numButtonAttachments(), 3u);
    EXPECT_EQ (binding.numComboAttachments(), 11u);
    expectBindingsMatchTheLayout (binding, processor->parameterState);

    // Boxes are filled before they are bound, so each shows its parameter's choice.
    setPlain (*processor, "filter2Mode", 2.0f);
    // A plain value of 2 shows as "BP" only because the items existed when the attachment first
    // synced the box.
    EXPECT_EQ (page->getComboBox (6).getText(), "BP");
    EXPECT_EQ (page->getStatusLabel().getText(), "SINGLE QUORIND RESONANT PATH");

    for (int row : { 0, 1 })
        EXPECT_NEAR (page->getKnob (row).slider.getInterval(), 1.0 / 6.0, 1.0e-9);
    EXPECT_NEAR (page->getKnob (2).slider.getInterval(), 0.001, 1.0e-6);
}

TEST_F (EnginePageTest, PerformanceButtonStepsThroughTheModes)
{
    // The cycle runs 1, 2, 3, 0, 1. cpuSaver is 1 at mode 2 and 0 at mode 0, and the button's text
    // and toggle follow the mode.
    setPlain (*processor, "performanceMode", 1.0f);
    page->updateModeDependentVisibility();
    EXPECT_EQ (page->getPerformanceButton().getButtonText(), "OPTIMAL");
    EXPECT_FALSE (page->getPerformanceButton().getToggleState());

    page->cyclePerformanceMode();
    EXPECT_EQ (plainValue (*processor, "performanceMode"), 2.0f);
    EXPECT_EQ (plainValue (*processor, "cpuSaver"), 1.0f);
    EXPECT_EQ (page->getPerformanceButton().getButtonText(), "CPU SAVER");
    EXPECT_TRUE (page->getPerformanceButton().getToggleState());

    page->cyclePerformanceMode();
    page->cyclePerformanceMode();
    EXPECT_EQ (plainValue (*processor, "performanceMode"), 0.0f);
    EXPECT_EQ (plainValue (*processor, "cpuSaver"), 0.0f);
    EXPECT_EQ (page->getPerformanceButton().getButtonText(), "FULL");
    EXPECT_FALSE (page->getPerformanceButton().getToggleState());

    page->cyclePerformanceMode();
    EXPECT_EQ (plainValue (*processor, "performanceMode"), 1.0f);
}

TEST_F (EnginePageTest, LaysOutTwentyOneKnobsInFourPanelsAndHidesTheRest)
{
    page->setBounds (0, 0, 1180, 720);

    struct Expected { int row; int x, y, w; };
    // Columns step 98 in the 88-wide panels and 89 in the 79-wide top right panel. Knob rows are
    // not in index order there, with 32 placed between 29 and 30.
    const Expected placed[] = {
        { 0, 61, 232, 88 },   { 1, 159, 232, 88 },  { 2, 257, 232, 88 },  { 3, 355, 232, 88 },  { 4, 453, 232, 88 },
        { 28, 617, 232, 79 }, { 29, 706, 232, 79 }, { 32, 795, 232, 79 }, { 30, 884, 232, 79 }, { 33, 973, 232, 79 },
        { 36, 1062, 232, 79 },
        { 31, 61, 580, 88 },  { 38, 159, 580, 88 }, { 39, 257, 580, 88 }, { 40, 355, 580, 88 }, { 41, 453, 580, 88 },
        { 34, 639, 580, 88 }, { 35, 737, 580, 88 }, { 37, 835, 580, 88 }, { 42, 933, 580, 88 }, { 43, 1031, 580, 88 },
    };
    for (const auto& e : placed)
    {
        EXPECT_EQ (page->getKnob (e.row).getBounds(), juce::Rectangle<int> (e.x, e.y, e.w, 108)) << page->getKnob (e.row).name;
        EXPECT_TRUE (page->getKnob (e.row).isVisible());
    }

    int hidden = 0;
    for (auto* child : page->getChildren())
        if (! child->isVisible())
        {
            EXPECT_TRUE (child->getBounds().isEmpty());
            ++hidden;
        }
    // 60 children minus the 21 placed knobs leaves 39 hidden children, each with empty bounds.
    EXPECT_EQ (hidden, 23 + 11 + 4 + 1);

    // The mode status enables the engine controls but never shows them.
    page->updateModeDependentVisibility();
    // The engine combo box becomes enabled while staying hidden.
    EXPECT_FALSE (page->getComboBox (2).isVisible());
    EXPECT_TRUE (page->getComboBox (2).isEnabled());
}

TEST_F (EnginePageTest, KnobRowsShrinkAwayOnShortPages)
{
    page->setBounds (0, 0, 1180, 404);
    // At height 404 both knob rows collapse to zero. One more pixel gives only the lower row a
    // height of 1.
    EXPECT_EQ (page->getKnob (0).getHeight(), 0);
    EXPECT_EQ (page->getKnob (31).getHeight(), 0);

    page->setBounds (0, 0, 1180, 405);
    EXPECT_EQ (page->getKnob (0).getHeight(), 0);
    EXPECT_EQ (page->getKnob (31).getHeight(), 1);
}

TEST_F (EnginePageTest, HiddenPageTimerDoesNothing)
{
    page->setBounds (0, 0, 1180, 720);
    page->getKnob (5).modulationDisplayValue = 0.5f;
    setPlain (*processor, "performanceMode", 3.0f);
    // The page was never shown, so the tick must neither clear the modulation display nor pick up
    // performanceMode 3.
    page->timerCallback();
    EXPECT_FLOAT_EQ (page->getKnob (5).modulationDisplayValue, 0.5f);
    EXPECT_NE (page->getPerformanceButton().getButtonText(), "ULTRA SAVER");
}

TEST_F (EnginePageTest, PaintsBeforeLayoutAtTheDesignSizeAndWhenTiny)
{
    // Painting must work before setBounds as well as at the design size and at very small sizes.
    paintAtEverySize (*page);
    expectVeilAndPanels (paintWhole (*page));
}
} // namespace
