/*
 * Exercises VisionCore, the round type selector. It covers the mapping from angle to type, the
 * labels, mouse selection of the morphMode parameter, the colour blend, effect inputs, the
 * animation phase, needle drawing and the redraw area of the animation. The fixture builds a
 * TickCountingCore on the processor at 280 by 320, which puts the centre that pressAt uses at
 * (140, 160). bind() attaches the core's slider to morphMode and registers the fixture as a
 * listener so that gestures can be counted. TearDown undoes both before the core and the processor
 * go.
 */
#include "editor/EditorTestSupport.h"
#include "editor/VisionCore.h"

#include <cmath>

namespace
{
// A core that counts its timer's ticks.
struct TickCountingCore : VisionCore
{
    using VisionCore::VisionCore;

    // The base callback still runs, so ticks counts completed timer callbacks a test can wait for.
    void timerCallback() override
    {
        VisionCore::timerCallback();
        ++ticks;
    }

    int ticks = 0;
};

// The listener is inherited privately and only its gesture callback counts anything.
class VisionCoreTest : public ProcessorTest, private juce::AudioProcessorParameter::Listener
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        core = std::make_unique<TickCountingCore> (*processor);
        core->setBounds (0, 0, 280, 320);
    }

    void TearDown() override
    {
        // The attachment and the listener are only created together in bind(), so a non-null
        // attachment marks a listener that must be removed before the parameter outlives this
        // fixture.
        if (attachment != nullptr)
            processor->parameterState.getParameter ("morphMode")->removeListener (this);
        attachment.reset();
        core.reset();
        ProcessorTest::TearDown();
    }

    void bind()
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor->parameterState, "morphMode", core->slider);
        processor->parameterState.getParameter ("morphMode")->addListener (this);
    }

    void pressAt (float degrees, float distance)
    {
        const float radians = juce::degreesToRadians (degrees);
        // Angles are in screen coordinates, with 0 pointing right and 90 pointing down. For
        // example, pressAt (180, 60) presses at (80, 160).
        core->mouseDown (mouseEventAt (*core, juce::Point<float> (140.0f, 160.0f) + juce::Point<float> (std::cos (radians), std::sin (radians)) * distance));
    }

    // Reads the plain value, which for morphMode is the type index; a normalised k/6 gives k.
    float morphMode() { return processor->parameterState.getRawParameterValue ("morphMode")->load(); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }

    std::unique_ptr<TickCountingCore> core;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    int gestures = 0;
};
} // namespace

// The cases fit type k sitting at 124 + k × 292/6 degrees, taken modulo 360. Type 3 is at 270,
// which also covers -90. Type 5 is at about 367.3, so 0 and 30 pick it. Type 6 is at 416, which is
// 56, so 40 picks it. The arc from 56 through 90 to about 124 is the gap, and it also gives type
// 6.
TEST (VisionCoreMapping, AnglesSelectTheNearestTypeAndTheGapSelectsTheLast)
{
    const std::pair<float, int> cases[] = { { 124.5f, 0 }, { 123.5f, 6 }, { 90.0f, 6 }, { 56.0f, 6 }, { 180.0f, 1 },
                                            { 270.0f, 3 }, { -90.0f, 3 }, { 0.0f, 5 }, { 40.0f, 6 }, { 30.0f, 5 }, { 200.0f, 2 } };
    for (auto [degrees, type] : cases)
        EXPECT_EQ (VisionCore::typeForAngle (degrees), type) << degrees;
}

TEST_F (VisionCoreTest, LabelsShowHybridUntilBoundThenFollowTheParameter)
{
    EXPECT_EQ (core->coreLabel.getText(), "HALVO CORE");
    EXPECT_EQ (core->modeLabel.getText(), "Hybrid");
    EXPECT_EQ (core->modeLabel.findColour (juce::Label::textColourId), juce::Colour (0xf0e4aa60));

    bind();
    // A normalised value of 5/6 is plain type 5.
    processor->parameterState.getParameter ("morphMode")->setValueNotifyingHost (5.0f / 6.0f);
    EXPECT_EQ (core->modeLabel.getText(), "Dark Body");
    EXPECT_EQ (core->modeLabel.findColour (juce::Label::textColourId), juce::Colour (0xf0744e36));

    EXPECT_EQ (core->modeLabel.getBounds(), juce::Rectangle<int> (0, 142, 280, 36));
    // A y of -8 places the caption partly above the component's own bounds.
    EXPECT_EQ (core->coreLabel.getBounds(), juce::Rectangle<int> (0, -8, 280, 24));
}

TEST_F (VisionCoreTest, PressesSelectWithoutGesturesOutsideTheDeadZoneAndWithinTheHitCircle)
{
    bind();
    // This presses at (80, 160), at 180 degrees, and selects type 1.
    pressAt (180.0f, 60.0f);
    EXPECT_FLOAT_EQ (morphMode(), 1.0f);
    // 11.9 is just inside a dead zone that ends at 12 pixels, so the value keeps 1.
    pressAt (90.0f, 11.9f); // dead zone
    EXPECT_FLOAT_EQ (morphMode(), 1.0f);
    pressAt (90.0f, 12.0f); // straight down, in the gap: Crystal
    EXPECT_FLOAT_EQ (morphMode(), 6.0f);
    EXPECT_EQ (core->modeLabel.getText(), "Crystal");

    // A drag maps every event again, and passes through the dead zone without selecting.
    for (auto [x, y, expected] : { std::tuple { 100.0f, 160.0f, 1.0f }, { 145.0f, 160.0f, 1.0f }, { 140.0f, 60.0f, 3.0f } })
    {
        core->mouseDrag (mouseEventAt (*core, { x, y }));
        EXPECT_FLOAT_EQ (morphMode(), expected) << x << ", " << y;
    }
    // Selections through the mouse set the parameter with no begin or end of gesture reaching the
    // listener.
    EXPECT_EQ (gestures, 0);

    // Hit radius 136 around (140, 160); the labels never take the mouse.
    EXPECT_TRUE (core->hitTest (140, 24));
    EXPECT_FALSE (core->hitTest (140, 23));
    // Every child refuses clicks, so all mouse events reach the core's own handlers.
    for (juce::Component* child : { (juce::Component*) &core->coreLabel, (juce::Component*) &core->modeLabel, (juce::Component*) &core->slider })
    {
        bool clicks = true, childClicks = true;
        child->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks);
    }
}

TEST (VisionCorePalette, BlendsTheMacroAndEffectWeights)
{
    // The braces zero every input not set below; the exact expected colours pin the blend's
    // weights.
    VisionCore::SoundInputs in {};
    in.aether = 0.35f;
    in.drift = 0.25f;
    in.tone = 0.5f;
    in.motion = 0.28f;
    in.depth = 0.42f;
    in.width = 0.5f;
    in.space = 0.5f;
    in.air = 0.32f;
    in.warmth = 0.5f;
    in.ensembleMix = 0.26f;
    in.reverbMix = 0.42f;

    const auto palette = VisionCore::blendPalette (in);
    EXPECT_EQ (palette.a, juce::Colour (0xffe4aa65));
    EXPECT_EQ (palette.b, juce::Colour (0xffe69e56));
    EXPECT_EQ (palette.c, juce::Colour (0xffe7a55e));
}

TEST_F (VisionCoreTest, EffectAmountsCountOnlyWhileTheirSwitchIsOn)
{
    auto setPlain = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        // Converts the plain value to the normalised form that setValueNotifyingHost takes.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    setPlain ("chorusAmount", 0.9f);
    setPlain ("chorus", 0.0f);
    // With the switch off, the amount of 0.9 still yields exactly 0.
    EXPECT_EQ (core->readSoundInputs().chorusMix, 0.0f);
    setPlain ("chorus", 1.0f);
    EXPECT_FLOAT_EQ (core->readSoundInputs().chorusMix, 0.9f);
}

TEST_F (VisionCoreTest, AnimationRestartsFromZeroBeyondThirtyTwoPiAndStaysStillWhileHidden)
{
    // Not on screen: two ticks of the timer leave the phase alone.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return core->ticks >= 2; }));
    EXPECT_EQ (core->animationPhase, 0.0f);

    // 32π is about 100.53, so 2230 steps leave the phase just above 100 and 10 more steps carry it
    // past the limit and back near 0.
    for (int tick = 0; tick < 2230; ++tick)
        core->advanceAnimation();
    EXPECT_GT (core->animationPhase, 100.0f);
    for (int tick = 0; tick < 10; ++tick)
        core->advanceAnimation();
    EXPECT_LT (core->animationPhase, 0.5f);
}

TEST_F (VisionCoreTest, NeedleAndMarkerFollowTheSelectedType)
{
    bind();
    const juce::Point<float> centre (140.0f, 160.0f);
    const float r = 128.0f;
    auto needlePixel = [&] (const juce::Image& image, int type)
    {
        // The needle sample lies along type k's angle, at 0.36 of r from the centre.
        const float radians = juce::degreesToRadians (124.0f + (float) type / 6.0f * 292.0f);
        const auto p = centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * (0.36f * r);
        return brightestAround (image, juce::roundToInt (p.x), juce::roundToInt (p.y));
    };

    processor->parameterState.getParameter ("morphMode")->setValueNotifyingHost (3.0f / 6.0f);
    const auto hybrid = paintIntoImage (*core);
    const auto needle = needlePixel (hybrid, 3); // e4aa60 at alpha 0xf0
    EXPECT_NEAR (needle.getRed(), 0xe4, 24);
    EXPECT_NEAR (needle.getGreen(), 0xaa, 24);
    EXPECT_NEAR (needle.getBlue(), 0x60, 30);

    processor->parameterState.getParameter ("morphMode")->setValueNotifyingHost (1.0f / 6.0f);
    const auto glass = paintIntoImage (*core);
    const auto moved = needlePixel (glass, 1); // bce8e0: the one bluish-white type
    EXPECT_GT (moved.getBlue(), 190);
    EXPECT_GT (moved.getGreen(), 200);
    // After the move to type 1, the spot at type 3's angle no longer shows the bluish needle.
    EXPECT_LT (needlePixel (glass, 3).getBlue(), 0xa0);
}

namespace
{
// The selector drawn over an opaque ground, as it sits on the editor.
juce::Image paintCoreOverGround (VisionCore& core)
{
    juce::Image image (juce::Image::ARGB, core.getWidth(), core.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // An opaque ground turns translucent drawing into final colours, so compared pixels are what
    // the editor would show.
    g.fillAll (juce::Colour (0xff140f0c));
    core.paintEntireComponent (g, true);
    return image;
}

} // namespace

// The timer repaints only the animated area: nothing outside it may change between frames.
TEST_F (VisionCoreTest, AnimationStepsChangeNothingOutsideTheAnimatedArea)
{
    core->setSize (280, 320);
    // Caption pixels never sit inside the redrawn area.
    EXPECT_FALSE (core->animatedArea().intersects (core->coreLabel.getBounds())); // the caption is left alone

    // The sizes include square-ish, wide, tall and odd dimensions, so the area is checked beyond
    // the design size.
    for (auto [width, height] : { std::pair { 280, 320 }, { 320, 280 }, { 100, 300 }, { 151, 203 } })
    {
        core->setSize (width, height);
        const auto area = core->animatedArea();
        EXPECT_TRUE (core->getLocalBounds().contains (area));

        for (float phase : { 0.0f, 20.0f, 47.3f, 100.52f })
        {
            // 100.52 sits just below 32π, so this step crosses the restart.
            core->animationPhase = phase;
            const auto before = paintCoreOverGround (*core);
            core->advanceAnimation();
            const auto after = paintCoreOverGround (*core);

            int changedInside = 0, changedOutside = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                        ++(area.contains (x, y) ? changedInside : changedOutside);
            EXPECT_GT (changedInside, 0) << width << " x " << height << ", phase " << phase;
            EXPECT_EQ (changedOutside, 0) << width << " x " << height << ", phase " << phase;
        }
    }
}
