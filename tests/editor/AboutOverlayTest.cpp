#include <gtest/gtest.h>

#include "editor/AboutOverlay.h"
#include "support/TempHome.h"

#include <memory>

namespace
{
class AboutOverlayTest : public TempHomeTest
{
};

// A stand-in editor: the overlay reads the owner's size and returns the focus to its ABOUT button.
struct OverlayFixture
{
    explicit OverlayFixture (int width, int height)
    {
        editor.setSize (width, height);
        editor.addAndMakeVisible (aboutButton);
        overlay = std::make_unique<AboutOverlay> (editor, aboutButton);
        editor.addAndMakeVisible (*overlay);
        overlay->setBounds (editor.getLocalBounds());
    }

    ~OverlayFixture() { editor.removeAllChildren(); }

    juce::MouseEvent release (juce::Point<float> downAt, juce::Point<float> upAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), upAt, {},
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 overlay.get(), overlay.get(), now, downAt, now, 1, false };
    }

    juce::TextButton& closeButton()
    {
        return dynamic_cast<juce::TextButton&> (*overlay->getChildComponent (0));
    }

    juce::Component editor;
    juce::TextButton aboutButton { "ABOUT" };
    std::unique_ptr<AboutOverlay> overlay;
};
} // namespace

TEST_F (AboutOverlayTest, CardFollowsTheEditorSizeWithinItsLimits)
{
    struct Case { int width, height; juce::Rectangle<int> card; };

    // 250 x 0.85 and 430 x 1.35 land exactly on .5: halves round away from zero.
    const Case cases[] {
        { 1180, 720, { 375, 235, 430, 250 } },
        { 885, 540, { 259, 164, 366, 213 } },
        { 2360, 1440, { 890, 551, 581, 338 } },
        { 400, 200, { 24, 24, 352, 152 } }, // the window's margin wins over the scale
    };

    for (const auto& c : cases)
    {
        OverlayFixture fixture (c.width, c.height);
        EXPECT_EQ (fixture.overlay->getCardBounds(), c.card) << c.width << " x " << c.height;
    }
}

TEST_F (AboutOverlayTest, DesignSizeLayout)
{
    OverlayFixture fixture (1180, 720);

    EXPECT_EQ (fixture.closeButton().getBounds(), juce::Rectangle<int> (547, 451, 86, 25));
    EXPECT_EQ (fixture.closeButton().getButtonText(), "Close");

    const auto text = fixture.overlay->getTextArea();
    EXPECT_EQ (text.withHeight (32), juce::Rectangle<int> (399, 257, 382, 32));
    // Title 32, maker 22, three gaps of 10 and four rows of 19: the sixth row ends at 417.
    EXPECT_EQ (text.getY() + 32 + 22 + 3 * 10 + 4 * 19, 417);

    const auto& lines = AboutOverlay::cardLines();
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[0], "Quorind Halvo");
    EXPECT_EQ (lines[1], "by Bexom Audio");
    EXPECT_EQ (lines[2], "Version 1.0.1");
    EXPECT_EQ (lines[3], "Resonant String & Pluck Synth");
    for (const auto& line : lines)
    {
        EXPECT_FALSE (line.containsIgnoreCase ("http") || line.contains ("@") || line.containsIgnoreCase ("www")) << line;
    }
}

TEST_F (AboutOverlayTest, ClosesOnlyWhenReleasedOutsideTheCardOrByItsButton)
{
    struct Case { const char* what; juce::Point<float> down, up; bool closes; };
    const Case cases[] {
        { "inside to inside", { 500, 300 }, { 600, 400 }, false },
        { "inside to outside", { 500, 300 }, { 20, 20 }, true },
        { "outside to inside", { 20, 20 }, { 500, 300 }, false },
        { "card's last column is outside", { 0, 0 }, { 805, 300 }, true },
        { "card's first column is inside", { 0, 0 }, { 375, 300 }, false },
    };

    for (const auto& c : cases)
    {
        OverlayFixture fixture (1180, 720);
        fixture.overlay->toFront (false);
        fixture.overlay->mouseUp (fixture.release (c.down, c.up));

        EXPECT_EQ (! fixture.overlay->isVisible(), c.closes) << c.what;
        EXPECT_EQ (fixture.editor.getChildren().getLast() == &fixture.aboutButton, c.closes) << c.what;
    }

    OverlayFixture fixture (1180, 720);
    fixture.closeButton().onClick();
    EXPECT_FALSE (fixture.overlay->isVisible());
    EXPECT_EQ (fixture.editor.getChildren().getLast(), &fixture.aboutButton);
}

TEST_F (AboutOverlayTest, DimsTheWindowAndDrawsAnOpaqueDarkCard)
{
    OverlayFixture fixture (1180, 720);
    juce::Image image (juce::Image::ARGB, 1180, 720, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        fixture.overlay->paintEntireComponent (g, true);
    }

    const auto dimmed = image.getPixelAt (20, 20);
    EXPECT_EQ (dimmed.getAlpha(), 0xad);
    EXPECT_EQ (dimmed.getRed(), 0);

    // Inside the card, left of the text column and above the button strip.
    const auto face = image.getPixelAt (387, 350);
    EXPECT_GT (face.getAlpha(), 0xf5);
    EXPECT_NEAR (face.getRed(), 0x15, 3);
    EXPECT_LT (face.getBlue(), face.getRed());

    // The shadow shows below the card's lower edge.
    const auto shadow = image.getPixelAt (590, 489);
    EXPECT_GT (shadow.getAlpha(), dimmed.getAlpha());
}
