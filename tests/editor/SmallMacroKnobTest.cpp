#include "editor/EditorTestSupport.h"
#include "editor/SmallMacroKnob.h"

#include <cmath>

namespace
{
class SmallMacroKnobTest : public TempHomeTest
{
};

juce::Point<float> knobCentre (const SmallMacroKnob& knob)
{
    const auto s = knob.slider.getBounds().toFloat();
    return { s.getX() + 4.0f + (s.getWidth() - 8.0f) / 2.0f, s.getY() + 4.0f + (s.getHeight() - 8.0f) / 2.0f };
}

// A pixel at an angle (degrees from pointing right, clockwise) and a distance from the knob's centre.
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> centre, float degrees, float radius)
{
    const float radians = juce::degreesToRadians (degrees);
    const auto p = centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * radius;
    return brightestAround (image, juce::roundToInt (p.x), juce::roundToInt (p.y));
}

int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}
} // namespace

TEST_F (SmallMacroKnobTest, LaysOutCaptionAndKnobSquareForBothRowSizes)
{
    SmallMacroKnob knob ("TONE", juce::Colour (0xffddad5c));
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = { { { 0, 0, 80, 100 }, { 4, 24, 72, 72 } },
                                                                             { { 0, 0, 72, 82 }, { 9, 24, 54, 54 } } };
    for (auto [bounds, square] : cases)
    {
        knob.setBounds (bounds);
        EXPECT_EQ (knob.slider.getBounds(), square);
        EXPECT_EQ (knob.nameLabel.getBounds(), juce::Rectangle<int> (0, 6, bounds.getWidth(), 16));
    }
    EXPECT_EQ (knob.nameLabel.getText(), "TONE");
    // The slider lies above the caption and takes the mouse.
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.slider), 1);
}

TEST_F (SmallMacroKnobTest, ShownProportionIsLinearInTheSlidersRange)
{
    SmallMacroKnob knob ("ATTACK", juce::Colour (0xffeca056));
    knob.slider.setRange (0.001, 2.5, 0.001);
    const std::pair<double, float> cases[] = { { 0.006, 0.005f / 2.499f }, { 0.001, 0.0f }, { 2.5, 1.0f }, { 1.25, 1.249f / 2.499f } };
    for (auto [value, proportion] : cases)
    {
        knob.slider.setValue (value, juce::dontSendNotification);
        EXPECT_NEAR (knob.shownProportion(), proportion, 1.0e-6f) << value;
    }
}

TEST_F (SmallMacroKnobTest, RingGrowsClockwiseFromStraightDownAndThePointerFollows)
{
    SmallMacroKnob knob ("TONE", juce::Colour (0xffddad5c));
    knob.setBounds (0, 0, 80, 100);
    const auto centre = knobCentre (knob);
    const float ring = 0.45f * 64.0f, pointer = 0.15f * 64.0f;

    // At 0.3 the ring covers 90..198 degrees; the pointer points at 198.
    knob.slider.setValue (0.3, juce::sendNotificationSync);
    const auto image = paintIntoImage (knob);
    const auto lit = pixelAt (image, centre, 90.0f + 0.2f * 360.0f, ring);
    const auto unlit = pixelAt (image, centre, 90.0f + 0.6f * 360.0f, ring);
    EXPECT_GT (lit.getRed(), 180);
    EXPECT_GT (brightness (lit), brightness (unlit) + 200);
    EXPECT_GT (brightness (pixelAt (image, centre, 198.0f, pointer)), 500);
    EXPECT_LT (brightness (pixelAt (image, centre, 18.0f, pointer)), 250);

    // At the minimum nothing of the ring is drawn and the pointer points straight down. The
    // unlit track lets the body's gradient through, whose blending the framework has changed:
    // measured against the lit ring, as the unlit part is above.
    knob.slider.setValue (0.0, juce::sendNotificationSync);
    const auto empty = paintIntoImage (knob);
    EXPECT_GT (brightness (lit), brightness (pixelAt (empty, centre, 90.0f + 0.2f * 360.0f, ring)) + 200);
    EXPECT_GT (brightness (pixelAt (empty, centre, 90.0f, pointer)), 500);
}
