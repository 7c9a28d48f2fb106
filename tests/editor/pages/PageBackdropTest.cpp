#include <gtest/gtest.h>

#include "editor/pages/PageBackdrop.h"

namespace
{
void drawScene (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x14000000));
    juce::ColourGradient gradient (juce::Colour (0x1ae69d54), 10.0f, 10.0f, juce::Colour (0xf0130e0b), 150.0f, 90.0f, false);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (10.0f, 10.0f, 140.0f, 80.0f, 12.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xa8));
    g.drawFittedText ("PANEL", 20, 14, 100, 20, juce::Justification::centredLeft, 1);
}

juce::Image canvas()
{
    juce::Image image (juce::Image::ARGB, 160, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202830)); // something for the translucent layer to fall on
    return image;
}
} // namespace

TEST (PageBackdrop, RendersOncePerLayoutAndScaleAndLooksLikeDrawingDirectly)
{
    PageBackdrop backdrop;
    int renders = 0;
    const auto draw = [&renders] (juce::Graphics& g) { ++renders; drawScene (g); };
    const juce::Rectangle<int> bounds (0, 0, 160, 100);

    auto direct = canvas();
    {
        juce::Graphics g (direct);
        drawScene (g);
    }

    juce::Image cached;
    for (int pass = 0; pass < 3; ++pass)
    {
        cached = canvas();
        juce::Graphics g (cached);
        backdrop.paint (g, bounds, draw);
    }
    EXPECT_EQ (renders, 1);

    // Blending the layer rounds differently from drawing in place, by a step at most.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const auto a = direct.getPixelAt (x, y), b = cached.getPixelAt (x, y);
            ASSERT_LE (std::abs (a.getRed() - b.getRed()), 2) << x << ", " << y;
            ASSERT_LE (std::abs (a.getGreen() - b.getGreen()), 2) << x << ", " << y;
            ASSERT_LE (std::abs (a.getBlue() - b.getBlue()), 2) << x << ", " << y;
        }

    backdrop.invalidate();
    {
        auto image = canvas();
        juce::Graphics g (image);
        backdrop.paint (g, bounds, draw);
    }
    EXPECT_EQ (renders, 2);

    // A scaled window renders the layer again at its own pixel size.
    {
        juce::Image image (juce::Image::ARGB, 320, 200, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        backdrop.paint (g, bounds, draw);
        EXPECT_GT (image.getPixelAt (290, 100).getAlpha(), 0x80); // the panel, twice as far right
    }
    EXPECT_EQ (renders, 3);

    // Nothing to draw on an empty component.
    {
        auto image = canvas();
        juce::Graphics g (image);
        backdrop.paint (g, {}, draw);
    }
    EXPECT_EQ (renders, 3);
}
