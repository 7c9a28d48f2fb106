/*
 * Tests MorphPage built on a real processor: its child count and order, its parameter bindings,
 * and the status text derived from morphMode. It also covers the layout at the 1180x720 design
 * size, how the animation phase steps, what the timer does when the page is not showing, and
 * painting. The fixture sets the parameters before it constructs the page, so the page's initial
 * combo boxes and status show those values. TearDown destroys the page before the processor.
 */
#include "editor/pages/MorphPage.h"
#include "PageTestSupport.h"

using namespace pagetest;

namespace
{
class MorphPageTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // These values must be in place before make_unique below, because the page reads them
        // while it is being constructed.
        setPlain (*processor, "morphMode", 3.0f);
        setPlain (*processor, "auraCharacter", 0.0f);
        page = std::make_unique<MorphPage> (*processor);
    }

    void TearDown() override
    {
        // The page is built on the processor's parameter state, so it has to go first.
        page.reset();
        ProcessorTest::TearDown();
    }

    std::unique_ptr<MorphPage> page;
};

TEST_F (MorphPageTest, BuildsThirtyFourChildrenAndBindsKnobsAndBoxes)
{
    // The 34 children are 31 knobs, two combo boxes and the status label. The spare buttons are
    // not among them.
    ASSERT_EQ (page->getNumChildComponents(), 34);
    const auto captions = knobCaptions (*page);
    ASSERT_EQ (captions.size(), 31);
    EXPECT_EQ (captions[0], "Body Bloom");
    EXPECT_EQ (captions[19], "Variant");
    EXPECT_EQ (captions[30], "Drive");
    EXPECT_EQ (page->getChildComponent (31), &page->getMorphModeBox());
    EXPECT_EQ (page->getChildComponent (32), &page->getAuraCharacterBox());
    EXPECT_EQ (page->getChildComponent (33), &page->getStatusLabel());
    for (int i : { 0, 1 })
    {
        EXPECT_EQ (page->getSpareButton (i).getParentComponent(), nullptr);
        EXPECT_FALSE (page->getSpareButton (i).isVisible());
        EXPECT_FALSE (page->getSpareButton (i).isEnabled());
    }

    const auto& binding = page->getBinding();
    EXPECT_EQ (binding.numSliderAttachments(), 31u);
    EXPECT_EQ (binding.numButtonAttachments(), 0u);
    EXPECT_EQ (binding.numComboAttachments(), 2u);
    // Each bound identifier must exist as a parameter of the kind its control needs, and each
    // combo box must have one item per choice.
    expectBindingsMatchTheLayout (binding, processor->parameterState);

    // morphMode 3 shows "Hybrid" and auraCharacter 0 shows "Octave Resonance", both set by the
    // fixture before construction.
    EXPECT_EQ (page->getMorphModeBox().getText(), "Hybrid");
    EXPECT_EQ (page->getAuraCharacterBox().getText(), "Octave Resonance");
    EXPECT_EQ (page->getStatusLabel().getText(), "HYBRID | BALANCED MATERIAL BLEND");
    // Knob 19 ("Variant") snaps to sixths, which gives seven steps from 0 to 1.
    EXPECT_NEAR (page->getKnob (19).slider.getInterval(), 1.0 / 6.0, 1.0e-9);

    // The value label follows a parameter change made after construction, and the rate style shows
    // three decimals.
    setPlain (*processor, "auraRate", 0.045f);
    EXPECT_EQ (page->getKnob (2).valueLabel.getText(), "0.045 Hz");
}

TEST_F (MorphPageTest, StatusNamesTheRoundedBodyType)
{
    // The list ends at 0 so that every case differs from the fixture's 3. Each case must change
    // the text shown by updateArchitectureStatus.
    const std::pair<float, const char*> cases[] = {
        { 2.0f, "METAL | FOCUSED RINGING BODY" },
        { 6.0f, "CRYSTAL | BRIGHT TRANSLUCENT BODY" },
        { 0.0f, "WOOD | WARM RESONANT BODY" },
    };
    for (const auto& [mode, text] : cases)
    {
        setPlain (*processor, "morphMode", mode);
        page->updateArchitectureStatus();
        EXPECT_EQ (page->getStatusLabel().getText(), text);
    }
}

TEST_F (MorphPageTest, LaysOutTwentyKnobsAndTheBodyTypeBox)
{
    page->setBounds (0, 0, 1180, 720);
    EXPECT_EQ (page->getMorphModeBox().getBounds(), juce::Rectangle<int> (48, 122, 168, 28));
    EXPECT_TRUE (page->getMorphModeBox().isVisible());

    struct Expected { int row; juce::Rectangle<int> bounds; };
    // At the design size the top row holds six 72-wide knobs stepped by 82, then five 88-wide
    // knobs stepped by 98, all at y 232. The bottom row holds five 88-wide knobs at y 580, then
    // four 104x120 knobs at y 572 stepped by 114.
    const Expected placed[] = {
        { 19, { 60, 232, 72, 108 } },  { 20, { 142, 232, 72, 108 } }, { 21, { 224, 232, 72, 108 } },
        { 22, { 306, 232, 72, 108 } }, { 27, { 388, 232, 72, 108 } }, { 30, { 470, 232, 72, 108 } },
        { 11, { 639, 232, 88, 108 } }, { 23, { 737, 232, 88, 108 } }, { 24, { 835, 232, 88, 108 } },
        { 25, { 933, 232, 88, 108 } }, { 26, { 1031, 232, 88, 108 } },
        { 15, { 61, 580, 88, 108 } },  { 16, { 159, 580, 88, 108 } }, { 17, { 257, 580, 88, 108 } },
        { 18, { 355, 580, 88, 108 } }, { 13, { 453, 580, 88, 108 } },
        { 12, { 656, 572, 104, 120 } }, { 14, { 770, 572, 104, 120 } }, { 28, { 884, 572, 104, 120 } },
        { 29, { 998, 572, 104, 120 } },
    };
    for (const auto& e : placed)
    {
        EXPECT_EQ (page->getKnob (e.row).getBounds(), e.bounds) << page->getKnob (e.row).name;
        EXPECT_TRUE (page->getKnob (e.row).isVisible());
    }
    // Knobs 0 to 10 are left out of this layout: they are hidden and have empty bounds.
    for (int row = 0; row < 11; ++row)
    {
        EXPECT_FALSE (page->getKnob (row).isVisible());
        EXPECT_TRUE (page->getKnob (row).getBounds().isEmpty());
    }
    EXPECT_FALSE (page->getAuraCharacterBox().isVisible());
    EXPECT_FALSE (page->getStatusLabel().isVisible());
}

TEST (MorphPageAnimation, StepsByTheRatesAndStartsAgainPastSixtyFourPi)
{
    // Each step adds rate*0.34 + 0.012 + a*0.03 + b*0.018. Here that is 1 + 0.0153 + 0.012 + 0.003
    // + 0.0018 = 1.0321.
    EXPECT_FLOAT_EQ (MorphPage::advancedAnimationPhase (1.0f, 0.045f, 0.1f, 0.1f), 1.0f + 0.045f * 0.34f + 0.012f + 0.1f * 0.03f + 0.1f * 0.018f);
    // 201.012 is still below 64π (about 201.062), so there is no wrap and only the constant 0.012
    // is added.
    EXPECT_FLOAT_EQ (MorphPage::advancedAnimationPhase (201.0f, 0.0f, 0.0f, 0.0f), 201.012f);
    // 201.06 + 0.0748 + 0.012 + 0.03 + 0.018 = 201.1948, which passes 64π. The phase then returns
    // to exactly 0 rather than keeping the remainder.
    EXPECT_EQ (MorphPage::advancedAnimationPhase (201.06f, 0.22f, 1.0f, 1.0f), 0.0f);
}

TEST_F (MorphPageTest, HiddenPageKeepsItsPhaseAndStatus)
{
    // The page is sized but never added to a window, so it is not showing when the timer fires.
    page->setBounds (0, 0, 1180, 720);
    page->getKnob (3).modulationDisplayValue = 0.5f;
    setPlain (*processor, "morphMode", 0.0f);
    // The timer call must leave the phase at 0, keep the old status text even though morphMode is
    // now 0 (WOOD), and keep the knob's modulation display value.
    page->timerCallback();
    EXPECT_EQ (page->getAnimationPhase(), 0.0f);
    EXPECT_EQ (page->getStatusLabel().getText(), "HYBRID | BALANCED MATERIAL BLEND");
    EXPECT_FLOAT_EQ (page->getKnob (3).modulationDisplayValue, 0.5f);
}

TEST_F (MorphPageTest, PaintsEveryBodyTypeBeforeLayoutAtTheDesignSizeAndWhenTiny)
{
    // paintAtEverySize ends at the design size, so the veil and panel checks that follow sample
    // the 1180x720 layout.
    paintAtEverySize (*page);
    // Covers all seven body types, 0 to 6. Whole-number float steps add up exactly, so 6.0 is
    // reached.
    for (float type = 0.0f; type <= 6.0f; type += 1.0f)
    {
        setPlain (*processor, "morphMode", type);
        expectVeilAndPanels (paintWhole (*page));
    }
}
} // namespace
