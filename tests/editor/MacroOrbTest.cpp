#include "editor/EditorTestSupport.h"
#include "editor/MacroOrb.h"

#include <cmath>

namespace
{
class MacroOrbStepsTest : public TempHomeTest
{
};

class MacroOrbLayoutTest : public TempHomeTest
{
};

// The pointer angle (degrees from pointing right, clockwise) whose arc target is t x 6 = target.
float angleForTarget (float target)
{
    const float a = 124.0f + target / 6.0f * 292.0f;
    return a >= 360.0f ? a - 360.0f : a;
}

// An orb of the editor's size bound to a parameter, with the host's gestures counted.
class MacroOrbTest : public ProcessorTest, private juce::AudioProcessorParameter::Listener
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        orb = std::make_unique<MacroOrb> ("STRING", juce::Colour (0xff135656));
        orb->setBounds (0, 0, 450, 390);
        processor->parameterState.getParameter ("drift")->setValueNotifyingHost (0.25f); // step 2, "Harmonic"
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor->parameterState, "drift", orb->slider);
        processor->parameterState.getParameter ("drift")->addListener (this);
    }

    void TearDown() override
    {
        processor->parameterState.getParameter ("drift")->removeListener (this);
        attachment.reset();
        orb.reset();
        ProcessorTest::TearDown();
    }

    float drift() { return processor->parameterState.getRawParameterValue ("drift")->load(); }

    void pressAtAngle (float degrees, float distance = 100.0f)
    {
        const auto centre = orb->slider.getBounds().toFloat().getCentre();
        const float radians = juce::degreesToRadians (degrees);
        orb->mouseDown (mouseEventAt (*orb, centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * distance));
    }

    void wheel (float dx, float dy)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = dx;
        details.deltaY = dy;
        orb->mouseWheelMove (mouseEventAt (*orb, { 225.0f, 195.0f }), details);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }

    std::unique_ptr<MacroOrb> orb;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    int gestures = 0;
};
} // namespace

TEST_F (MacroOrbStepsTest, ValueShowsItsNearestStepWithHalvesToEven)
{
    const std::pair<double, int> cases[] = { { 0.25, 2 }, { 0.75, 4 }, { 0.35, 2 }, { 0.167, 1 }, { 1.0, 6 }, { 0.0, 0 }, { -0.2, 0 }, { 1.3, 6 } };
    for (auto [value, step] : cases)
        EXPECT_EQ (MacroOrb::stepOfValue (value), step) << value;

    MacroOrb exciter ("EXCITER", juce::Colour (0xffaf6529)), string ("STRING", juce::Colour (0xff135656));
    EXPECT_EQ (exciter.getStepName (MacroOrb::stepOfValue (0.35)), "Felt");
    EXPECT_EQ (string.getStepName (MacroOrb::stepOfValue (0.25)), "Harmonic");
    EXPECT_EQ (exciter.getStepName (6), "Hammer");
    EXPECT_EQ (string.getStepName (0), "Pure");
}

TEST_F (MacroOrbStepsTest, PointerAnglesMoveOneStepAtATimeUnlessFarAndHoldTheGapEnds)
{
    struct Case
    {
        float degrees;
        int currentStep, expected;
    };
    const Case cases[] = {
        // Short moves from step 2 need 0.76 of a step; far ones jump, rounding halves to even.
        { angleForTarget (2.7f), 2, 2 }, { angleForTarget (2.8f), 2, 3 }, { angleForTarget (1.2f), 2, 1 },
        { angleForTarget (5.2f), 2, 5 }, { angleForTarget (4.5f), 2, 4 }, { 270.0f, 3, 3 },
        // The gap: an end already shown holds until 4 degrees past straight down.
        { 86.0f, 0, 0 }, { 85.9f, 0, 6 }, { 94.0f, 6, 6 }, { 94.1f, 6, 0 },
        // From a middle step the nearer end wins; straight down gives 0.
        { 90.0f, 3, 0 }, { 80.0f, 3, 6 }, { 100.0f, 4, 0 },
        // The arc's ends themselves.
        { 124.0f, 1, 0 }, { 56.0f, 5, 6 }, { -90.0f, 2, 3 } };

    for (const auto& c : cases)
        EXPECT_EQ (MacroOrb::stepForAngle (c.degrees, c.currentStep / 6.0), c.expected) << c.degrees << " from step " << c.currentStep;
}

TEST_F (MacroOrbLayoutTest, SliderSquareKeepsWithinItsLimits)
{
    MacroOrb orb ("EXCITER", juce::Colour (0xffaf6529));
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 450, 390 }, { 66, 36, 318, 318 } },
        { { 0, 0, 150, 160 }, { 5, 10, 140, 140 } },
        { { 0, 0, 600, 500 }, { 141, 91, 318, 318 } } };
    for (auto [bounds, square] : cases)
    {
        orb.setBounds (bounds);
        EXPECT_EQ (orb.slider.getBounds(), square);
    }

    // Only the slider is a child, and it never takes the mouse itself.
    EXPECT_EQ (orb.getNumChildComponents(), 1);
    bool clicks = true, childClicks = true;
    orb.slider.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST_F (MacroOrbTest, HitCircleReachesBeyondTheDisc)
{
    // 318-pixel slider square: the disc radius is 145 and the hit circle 179.8 around (225, 195).
    EXPECT_TRUE (orb->hitTest (225 + 179, 195));
    EXPECT_FALSE (orb->hitTest (225 + 181, 195));
    EXPECT_TRUE (orb->hitTest (225, 195 - 179));
    EXPECT_FALSE (orb->hitTest (2, 2));
}

TEST_F (MacroOrbTest, PressesWriteSixthsSnappedToTheParameterGridWithoutGestures)
{
    pressAtAngle (angleForTarget (1.0f)); // from the default 0.25 (step 2) one step down
    EXPECT_FLOAT_EQ (drift(), 0.167f);
    EXPECT_EQ (MacroOrb::stepOfValue (orb->slider.getValue()), 1);

    pressAtAngle (angleForTarget (6.0f));
    EXPECT_FLOAT_EQ (drift(), 1.0f);

    // Inside the dead zone nothing moves; at exactly 12 pixels the press maps.
    pressAtAngle (angleForTarget (0.0f), 11.9f);
    EXPECT_FLOAT_EQ (drift(), 1.0f);
    pressAtAngle (angleForTarget (0.0f), 12.0f);
    EXPECT_FLOAT_EQ (drift(), 0.0f);

    EXPECT_EQ (gestures, 0);
}

TEST_F (MacroOrbTest, WheelMovesOneStepPerEvent)
{
    pressAtAngle (angleForTarget (6.0f));
    wheel (0.0f, 0.4f); // already at the top
    EXPECT_FLOAT_EQ (drift(), 1.0f);

    wheel (0.0f, -0.00005f); // too small
    EXPECT_FLOAT_EQ (drift(), 1.0f);

    wheel (-0.8f, 0.3f); // the larger horizontal delta decides
    EXPECT_FLOAT_EQ (drift(), 0.833f);

    wheel (0.0f, -5.0f); // any size is one step
    EXPECT_FLOAT_EQ (drift(), 0.667f);
    EXPECT_EQ (gestures, 0);
}

TEST_F (MacroOrbTest, PointerPointsAtTheShownStepInItsColour)
{
    // STRING at drift 0.25 shows step 2, "Harmonic", at 124 + 2 x 48.67 degrees, in ebcc88.
    const float R = 145.0f;
    const juce::Point<float> centre (225.0f, 195.0f);
    auto pixelAt = [&] (const juce::Image& image, float degrees, float radius)
    {
        const float radians = juce::degreesToRadians (degrees);
        const auto p = centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * radius;
        return brightestAround (image, juce::roundToInt (p.x), juce::roundToInt (p.y));
    };

    const auto image = paintIntoImage (*orb);
    const auto onPointer = pixelAt (image, 124.0f + 2.0f * 292.0f / 6.0f, 0.37f * R);
    EXPECT_GT (onPointer.getRed(), 200);
    EXPECT_GT (onPointer.getGreen(), 170);
    EXPECT_LT (pixelAt (image, 124.0f + 4.0f * 292.0f / 6.0f, 0.37f * R).getRed(), 150);

    pressAtAngle (angleForTarget (4.0f));
    const auto moved = paintIntoImage (*orb);
    EXPECT_GT (pixelAt (moved, 124.0f + 4.0f * 292.0f / 6.0f, 0.37f * R).getRed(), 120); // "Damped" 8e603e
    EXPECT_LT (pixelAt (moved, 124.0f + 2.0f * 292.0f / 6.0f, 0.37f * R).getRed(), 150);
}

TEST_F (MacroOrbTest, KeptPictureFollowsTheParameter)
{
    // The orb keeps its drawing between paints; a new step must never show the old picture.
    auto shownInParent = [] (MacroOrb& shown)
    {
        juce::Component parent;
        parent.setSize (shown.getWidth(), shown.getHeight());
        parent.addAndMakeVisible (shown);
        auto image = paintIntoImage (parent);
        parent.removeChildComponent (&shown);
        return image;
    };
    auto freshOrbAt = [&] (float value)
    {
        MacroOrb fresh ("STRING", juce::Colour (0xff135656));
        fresh.setBounds (orb->getBounds());
        fresh.slider.setValue (value, juce::dontSendNotification);
        return shownInParent (fresh);
    };
    auto differences = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    EXPECT_EQ (differences (shownInParent (*orb), freshOrbAt (0.25f)), 0);
    processor->parameterState.getParameter ("drift")->setValueNotifyingHost (0.75f); // step 4, "Damped"
    EXPECT_EQ (differences (shownInParent (*orb), freshOrbAt (0.75f)), 0);
    orb->setSize (300, 260);
    EXPECT_EQ (differences (shownInParent (*orb), freshOrbAt (0.75f)), 0);
}
