/*
 * Checks the LFO page: 30 knobs from its table followed by three shape boxes, each bound to its
 * parameter in both directions. It also checks fixed rectangles for the four panels and their
 * parts at 1180 × 720, painting at any size, and a timer tick that leaves knob state alone.
 */
#include "editor/pages/LfoPage.h"
#include "editor/pages/PageTestSupport.h"

using namespace pagetest;

namespace
{
class LfoPageTest : public PageTest<LfoPage>
{
};
} // namespace

TEST_F (LfoPageTest, BuildsThirtyKnobsThenThreeShapeBoxesEachBoundToItsParameter)
{
    // The children are the knobs first, then the three shape boxes.
    ASSERT_EQ (page->getNumChildComponents(), 33);
    EXPECT_EQ (page->getBinding().numSliderAttachments(), 30u);
    EXPECT_EQ (page->getBinding().numComboAttachments(), 3u);
    EXPECT_EQ (page->getBinding().numButtonAttachments(), 0u);

    for (int k = 0; k < LfoPage::numKnobs; ++k)
    {
        const auto& spec = LfoPage::knobTable[(size_t) k];
        auto* knob = dynamic_cast<PageKnob*> (page->getChildComponent (k));
        ASSERT_EQ (knob, &page->getKnob (k));
        EXPECT_EQ (knob->name, spec.caption);
        EXPECT_TRUE (knob->compact);
        expectParameterKind (*processor, spec.parameterId, BoundKind::floatValue);
        EXPECT_NEAR (knob->slider.getValue(), plainValue (*processor, spec.parameterId), 1.0e-6) << spec.parameterId;
    }

    for (int lfo = 0; lfo < LfoPage::numLfos; ++lfo)
    {
        // Shape ids run from lfo1Shape to lfo3Shape. A box's selected index equals the rounded
        // choice value.
        const auto id = "lfo" + juce::String (lfo + 1) + "Shape";
        auto& box = page->getShapeBox (lfo);
        EXPECT_EQ (page->getChildComponent (LfoPage::numKnobs + lfo), &box);
        expectParameterKind (*processor, id, BoundKind::choice);
        ASSERT_EQ (box.getNumItems(), 4);
        EXPECT_EQ (box.getItemText (3), "Stepped");
        EXPECT_EQ (box.getSelectedItemIndex(), juce::roundToInt (plainValue (*processor, id)));
    }

    setPlain (*processor, "lfo1Rate", 0.08f);
    // The rate shows three decimals with a Hz unit.
    EXPECT_EQ (page->getLfoKnob (0, LfoPage::rate).valueLabel.getText(), "0.080 Hz");

    // Shapes follow their parameters both ways.
    setPlain (*processor, "lfo2Shape", 2.0f);
    EXPECT_EQ (page->getShapeBox (1).getText(), "Saw");
    // Selecting item 3 in the third box writes 3 to lfo3Shape.
    page->getShapeBox (2).setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (*processor, "lfo3Shape"), 3.0f);
}

TEST_F (LfoPageTest, LaysOutFourPanelsAtTheDesignSize)
{
    page->setSize (1180, 720);
    using R = juce::Rectangle<int>;

    // The top row splits 18 + 567 + 10 + 567 = 1162, leaving 18 px at the right. The bottom row
    // splits the same width into 420 px for LFO 3 and 714 px for the random panel.
    EXPECT_EQ (page->getLfoArea (0), R (18, 18, 567, 337));
    EXPECT_EQ (page->getLfoArea (1), R (595, 18, 567, 337));
    EXPECT_EQ (page->getLfoArea (2), R (18, 365, 420, 337));
    EXPECT_EQ (page->getRandomArea(), R (448, 365, 714, 337));

    EXPECT_EQ (page->getShapeBox (0).getBounds(), R (85, 81, 170, 26));
    EXPECT_EQ (page->getShapeBox (1).getBounds(), R (662, 81, 170, 26));
    EXPECT_EQ (page->getShapeBox (2).getBounds(), R (58, 427, 180, 26));
    EXPECT_EQ (page->getDisplayArea (0), R (330, 64, 235, 80));
    EXPECT_EQ (page->getDisplayArea (1), R (907, 64, 235, 80));
    // LFO 3's preview is tall and narrow, beside its knobs, unlike the wide screens of LFO 1 and
    // 2.
    EXPECT_EQ (page->getDisplayArea (2), R (282, 435, 138, 227));
    EXPECT_EQ (page->getCurveLabelArea (0), R (322, 151, 251, 192));
    EXPECT_EQ (page->getCurveLabelArea (1), R (899, 151, 251, 192));
    // The random panel holds three cells 10 px apart, and the last takes the spare pixel (223,
    // 223, 224).
    EXPECT_EQ (page->getRandomCellArea (0), R (460, 407, 223, 283));
    EXPECT_EQ (page->getRandomCellArea (1), R (693, 407, 223, 283));
    EXPECT_EQ (page->getRandomCellArea (2), R (926, 407, 224, 283));

    // The knobs in table order.
    const std::array<R, LfoPage::numKnobs> knobs {{
        { 58, 118, 108, 106 }, { 174, 118, 108, 106 }, { 369, 173, 74, 81 }, { 451, 173, 74, 81 }, { 369, 259, 74, 82 }, { 451, 259, 74, 82 },
        { 635, 118, 108, 106 }, { 751, 118, 108, 106 }, { 946, 173, 74, 81 }, { 1028, 173, 74, 81 }, { 946, 259, 74, 82 }, { 1028, 259, 74, 82 },
        { 41, 461, 66, 112 }, { 115, 461, 66, 112 }, { 189, 461, 66, 112 }, { 41, 578, 66, 112 }, { 115, 578, 66, 112 }, { 189, 578, 66, 112 },
        { 487, 426, 80, 130 }, { 575, 426, 80, 130 }, { 487, 560, 80, 130 }, { 575, 560, 80, 130 },
        { 720, 426, 80, 130 }, { 808, 426, 80, 130 }, { 720, 560, 80, 130 }, { 808, 560, 80, 130 },
        { 954, 426, 80, 130 }, { 1042, 426, 80, 130 }, { 954, 560, 80, 130 }, { 1042, 560, 80, 130 },
    }};
    // The first twelve entries are six knobs each for LFO 1 and 2, then six for LFO 3 in two rows
    // of three. The last twelve are four per random cell.
    for (int k = 0; k < LfoPage::numKnobs; ++k)
        EXPECT_EQ (page->getKnob (k).getBounds(), knobs[(size_t) k]) << LfoPage::knobTable[(size_t) k].parameterId;
}

TEST_F (LfoPageTest, PaintsPreviewsAtEverySizeAndIdlesWhileHidden)
{
    paintAtEverySize (*page);

    // With no shape selected the preview still draws (as a sine).
    page->getShapeBox (0).setSelectedId (0, juce::dontSendNotification);
    page->setSize (1180, 720);
    const auto image = paintWhole (*page);
    EXPECT_GT (image.getPixelAt (340, 70).getAlpha(), 0xe0); // inside LFO 1's preview screen
    EXPECT_EQ (image.getPixelAt (590, 200).getAlpha(), 0x14); // between the panels: the veil only

    // A tick must keep a modulation display value that was set by hand.
    page->getKnob (0).modulationDisplayValue = 0.5f;
    page->timerCallback();
    EXPECT_FLOAT_EQ (page->getKnob (0).modulationDisplayValue, 0.5f);
}
