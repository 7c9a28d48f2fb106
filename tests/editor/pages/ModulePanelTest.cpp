/*
 * Tests drawModule and drawDisplayCard by painting into transparent software images, then checking
 * sampled pixels or the rectangle each call returns. No state is shared between tests. Every test
 * builds its own image and Graphics context, so one test's drawing never reaches another.
 */
#include "editor/pages/ModulePanel.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blankImage()
{
    // A 200x120 ARGB image cleared to fully transparent, so any alpha above zero can only come
    // from the drawing under test.
    return juce::Image (juce::Image::ARGB, 200, 120, true, juce::SoftwareImageType());
}

TEST (ModulePanel, EmptyAreasDrawNothingExceptInThePresetsLook)
{
    // Each look gets a fresh image, so marks from one look cannot hide a failure in another.
    for (auto look : { ModuleLook::standard, ModuleLook::titleOnly, ModuleLook::fx })
    {
        auto image = blankImage();
        juce::Graphics g (image);
        // A zero-width area, then a zero-height one. The scan samples every fifth pixel in both
        // directions and requires all of them to stay transparent.
        drawModule (g, { 20, 20, 0, 80 }, "TITLE", "sub", juce::Colours::orange, look);
        drawModule (g, { 20, 20, 80, 0 }, "TITLE", "sub", juce::Colours::orange, look);
        for (int y = 0; y < image.getHeight(); y += 5)
            for (int x = 0; x < image.getWidth(); x += 5)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    }
}

TEST (ModulePanel, CardBodyShadowAndRuleLandWhereExpected)
{
    auto image = blankImage();
    {
        juce::Graphics g (image);
        // Empty title and subtitle leave only the body, rule and shadow to sample. The card spans
        // y 10 to 100.
        drawModule (g, { 10, 10, 180, 90 }, "", "", juce::Colour (0xffe29a52));
    }
    // Inside the card body: dark and nearly opaque.
    const auto body = image.getPixelAt (100, 70);
    EXPECT_GT (body.getAlpha(), 200);
    EXPECT_LT (body.getBrightness(), 0.2f);
    // The rule one pixel high, 25 below the card's top, tinted by the accent over the body.
    const auto rule = image.getPixelAt (100, 35);
    EXPECT_GT (rule.getRed(), body.getRed());
    // The shadow reaches below the card.
    EXPECT_GT (image.getPixelAt (100, 101).getAlpha(), 0);
    // The shadow must fade out within eight pixels of the card's bottom edge at y 100.
    EXPECT_EQ (image.getPixelAt (100, 108).getAlpha(), 0);
}

TEST (DisplayCard, ReturnsItsContentAreaAndLeavesEmptyAreasAlone)
{
    auto image = blankImage();
    juce::Graphics g (image);
    const DisplayCardLook look { 0.075f, 0.045f, 0.035f, 0.03f, 0x38 };

    // The content area is the card inset by 10 horizontally and 8 vertically: 38+10=48, 66+8=74,
    // 526-20=506 and 104-16=88.
    EXPECT_EQ (drawDisplayCard (g, { 38.0f, 66.0f, 526.0f, 104.0f }, juce::Colours::orange, 0.5f, look),
               juce::Rectangle<float> (48.0f, 74.0f, 506.0f, 88.0f));
    // A zero-width area comes back unchanged.
    EXPECT_EQ (drawDisplayCard (g, { 5.0f, 5.0f, 0.0f, 30.0f }, juce::Colours::orange, 0.5f, look),
               juce::Rectangle<float> (5.0f, 5.0f, 0.0f, 30.0f));
    // A 12x10 card still moves its origin by the inset (5+10=15, 5+8=13), but its width and height
    // clamp to zero instead of going negative.
    EXPECT_EQ (drawDisplayCard (g, { 5.0f, 5.0f, 12.0f, 10.0f }, juce::Colours::orange, 0.5f, look),
               juce::Rectangle<float> (15.0f, 13.0f, 0.0f, 0.0f));
}
} // namespace
