/*
 * Checks EnvPage against a live processor. It covers its three envelope graphs, which are followed
 * by 28 compact knobs bound to sliders only. At the design size it checks the layout of the
 * visible knobs and the two graphs, with the resonance graph and knobs 14 to 19 hidden at empty
 * bounds but still bound. It also covers the timer on a hidden page and painting at several sizes.
 */
#include "editor/pages/EnvPage.h"
#include "PageTestSupport.h"

using namespace pagetest;

namespace
{
class EnvPageTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        page = std::make_unique<EnvPage> (*processor);
    }

    void TearDown() override
    {
        page.reset();
        ProcessorTest::TearDown();
    }

    std::unique_ptr<EnvPage> page;
};

TEST_F (EnvPageTest, BuildsThreeGraphsThenTwentyEightCompactBoundKnobs)
{
    // 3 graphs and 28 knobs give 31 children, with the graphs first.
    ASSERT_EQ (page->getNumChildComponents(), 31);
    EXPECT_EQ (page->getChildComponent (0), &page->getAmpGraph());
    EXPECT_EQ (page->getChildComponent (1), &page->getFilterGraph());
    EXPECT_EQ (page->getChildComponent (2), &page->getResonanceGraph());
    EXPECT_EQ (page->getResonanceGraph().getTitle(), "RESONANCE / BODY SEND ADSR");
    EXPECT_EQ (page->getFilterGraph().getEnvelopeIndex(), 1);

    // Captions repeat, for example "Attack" and "Body Send", so tests address knobs by row rather
    // than by caption.
    EXPECT_EQ (knobCaptions (*page), juce::StringArray ({ "Mode", "Attack", "Decay", "Sustain", "Release", "Velocity", "Attack",
                                                          "Decay", "Sustain", "Release", "Amount", "Velocity", "Bright", "Rise",
                                                          "Res Attack", "Res Decay", "Res Hold", "Res Release", "Body Send",
                                                          "Body Rate", "Damping", "Stiff", "Sympathy", "Body Send", "Dual",
                                                          "Harmonic", "Bow", "Overtone" }));
    for (int i = 0; i < EnvPage::numKnobs; ++i)
    {
        EXPECT_TRUE (page->getKnob (i).compact);
        EXPECT_TRUE (page->getKnob (i).isVisible());
    }

    const auto& binding = page->getBinding();
    // All 28 bindings are slider attachments, one per knob.
    EXPECT_EQ (binding.numSliderAttachments(), 28u);
    EXPECT_EQ (binding.numButtonAttachments(), 0u);
    EXPECT_EQ (binding.numComboAttachments(), 0u);
    EXPECT_EQ (binding.getBoundControls().front().parameterId, "drift");
    EXPECT_EQ (binding.getBoundControls().back().parameterId, "halvoStringOvertone");
    expectBindingsMatchTheLayout (binding, processor->parameterState);

    EXPECT_DOUBLE_EQ (page->getKnob (0).slider.getInterval(), 1.0 / 6.0);
    EXPECT_NEAR (page->getKnob (1).slider.getInterval(), 0.001, 1.0e-6);
}

TEST_F (EnvPageTest, LaysOutItsPanelsAtTheDesignSize)
{
    page->setBounds (0, 0, 1180, 720);

    struct Expected { int row; juce::Rectangle<int> bounds; };
    // The top row sits at y 236 and the lower row at 584; the eight knobs at bottom right are 58
    // wide and step 68.
    const Expected knobs[] = {
        { 0, { 61, 236, 88, 108 } },  { 20, { 159, 236, 88, 108 } }, { 21, { 257, 236, 88, 108 } },
        { 24, { 355, 236, 88, 108 } }, { 25, { 453, 236, 88, 108 } },
        { 22, { 656, 236, 104, 108 } }, { 23, { 770, 236, 104, 108 } }, { 26, { 884, 236, 104, 108 } },
        { 27, { 998, 236, 104, 108 } },
        { 1, { 66, 584, 86, 108 } }, { 2, { 162, 584, 86, 108 } }, { 3, { 258, 584, 86, 108 } },
        { 4, { 354, 584, 86, 108 } }, { 5, { 450, 584, 86, 108 } },
        { 6, { 612, 584, 58, 108 } }, { 7, { 680, 584, 58, 108 } }, { 8, { 748, 584, 58, 108 } },
        { 9, { 816, 584, 58, 108 } }, { 10, { 884, 584, 58, 108 } }, { 11, { 952, 584, 58, 108 } },
        { 12, { 1020, 584, 58, 108 } }, { 13, { 1088, 584, 58, 108 } },
    };
    for (const auto& e : knobs)
    {
        EXPECT_EQ (page->getKnob (e.row).getBounds(), e.bounds) << page->getKnob (e.row).name;
        EXPECT_TRUE (page->getKnob (e.row).isVisible());
    }
    EXPECT_EQ (page->getAmpGraph().getBounds(), juce::Rectangle<int> (32, 408, 538, 100));
    EXPECT_EQ (page->getFilterGraph().getBounds(), juce::Rectangle<int> (610, 408, 538, 100));

    // The resonance graph and knobs 14 to 19 get empty bounds and are hidden at this size.
    EXPECT_TRUE (page->getResonanceGraph().getBounds().isEmpty());
    EXPECT_FALSE (page->getResonanceGraph().isVisible());
    for (int row = 14; row < 20; ++row)
    {
        EXPECT_EQ (page->getKnob (row).getBounds(), juce::Rectangle<int>()) << row;
        EXPECT_FALSE (page->getKnob (row).isVisible()) << row;
    }

    // Hidden controls stay bound: the host moves env3Attack, the hidden knob follows.
    auto* parameter = processor->parameterState.getParameter ("env3Attack");
    // A plain value of 3 reaches hidden knob 14 through its attachment, within 1e-3.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
    EXPECT_NEAR (page->getKnob (14).slider.getValue(), 3.0, 1.0e-3);
}

TEST_F (EnvPageTest, HiddenPageTimerDoesNothing)
{
    page->setBounds (0, 0, 1180, 720);
    for (int row : { 0, 5 })
        page->getKnob (row).modulationDisplayValue = 0.5f;
    // The page was never shown, so knob 5's value of 0.5 must survive the tick.
    page->timerCallback();
    EXPECT_FLOAT_EQ (page->getKnob (5).modulationDisplayValue, 0.5f);
}

TEST_F (EnvPageTest, PaintsBeforeLayoutAtTheDesignSizeAndWhenTiny)
{
    // Painting must work before layout, at the design size and when the page is tiny.
    paintAtEverySize (*page);
    expectVeilAndPanels (paintWhole (*page));
}
} // namespace
