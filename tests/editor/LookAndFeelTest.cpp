/*
 * Checks the button and combo looks by painting into software images and sampling single pixels.
 * paintButton draws the background and then the text with the shared button look, so an image
 * depends only on the look picked from the component ID, the toggle state and the highlight and
 * down flags. sameImages and isAmber then compare or classify what was painted. The combo tests
 * check which item texts count as favourites and how favourite and highlighted menu items are
 * filled.
 */
#include "editor/EditorTestSupport.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/QuorindComboLookAndFeel.h"

namespace
{
// Both fixtures add nothing to TempHomeTest; they only give the button and combo tests their own
// suite names.
class ButtonLookTest : public TempHomeTest
{
};

class ComboLookTest : public TempHomeTest
{
};

// The background colour passed is always red, which isAmber rejects because its green equals its
// blue, so any amber pixel a test finds was chosen by the look itself.
juce::Image paintButton (juce::TextButton& button, bool highlighted = false, bool down = false)
{
    // The image starts fully transparent, so pixels the look leaves unpainted read as zero alpha.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    auto& look = quorindButtonLookAndFeel();
    look.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
    look.drawButtonText (g, button, highlighted, down);
    return image;
}

// Only a's size drives the loops, so b must be at least as large; both callers compare images
// painted from buttons of the same size. Returns false at the first differing pixel.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Example: (230, 160, 40) passes, since 230 > 150, 230 > 100 and 160 > 40; a teal (20, 120, 120)
// fails on red, and pure red fails because green is not above blue.
bool isAmber (juce::Colour c)
{
    return c.getRed() > 150 && c.getRed() > c.getBlue() + 60 && c.getGreen() > c.getBlue();
}
} // namespace

// Matching is exact: a different case, a trailing space, the empty ID and an unknown ID all fall
// back to the plain look.
TEST_F (ButtonLookTest, IdentifiersSelectTheLookExactly)
{
    using Look = QuorindButtonLookAndFeel::Look;
    const std::pair<const char*, Look> cases[] = { { "tab-button", Look::tab },          { "primary-action", Look::primary },
                                                   { "secondary-action", Look::secondary }, { "effect-toggle", Look::effectSwitch },
                                                   { "Tab-button", Look::plain },         { "tab-button ", Look::plain },
                                                   { "", Look::plain },                   { "about", Look::plain } };
    juce::TextButton button;
    for (auto [id, look] : cases)
    {
        button.setComponentID (id);
        EXPECT_EQ (QuorindButtonLookAndFeel::lookOf (button), look) << "'" << id << "'";
    }
}

TEST_F (ButtonLookTest, EffectSwitchLightsItsIndicatorBesideTheRightEdgeWhenOn)
{
    juce::TextButton effectSwitch ("CHORUS");
    effectSwitch.setComponentID ("effect-toggle");
    effectSwitch.setSize (184, 25);

    // The lamp centre sits 16 pixels left of the body's right edge, so 167.2 puts that edge at
    // 183.2 for a 184-pixel switch.
    const auto lamp = QuorindButtonLookAndFeel::indicatorBounds (184, 25);
    EXPECT_FLOAT_EQ (lamp.getCentreX(), 167.2f);
    const int lx = juce::roundToInt (lamp.getCentreX()), ly = juce::roundToInt (lamp.getCentreY());

    // Both images come from the same button, with only the toggle state changed between them.
    const auto off = paintButton (effectSwitch);
    effectSwitch.setToggleState (true, juce::dontSendNotification);
    const auto on = paintButton (effectSwitch);

    EXPECT_TRUE (isAmber (on.getPixelAt (lx, ly)));
    EXPECT_FALSE (isAmber (off.getPixelAt (lx, ly)));
    EXPECT_GT (off.getPixelAt (lx, ly).getGreen(), off.getPixelAt (lx, ly).getRed()); // the teal lamp
    // Only the light changes: the far left of the body is the same on and off.
    EXPECT_EQ (on.getPixelAt (6, 12), off.getPixelAt (6, 12));

    // A tiny switch keeps its 8-pixel lamp 16 pixels left of the body's right edge.
    const auto tiny = QuorindButtonLookAndFeel::indicatorBounds (1, 1);
    EXPECT_FLOAT_EQ (tiny.getWidth(), 8.0f);
    // Centre 0.8 - 16 = -15.2 lies off the 1-pixel button, so the lamp is never pulled back inside
    // a body too small to hold it.
    EXPECT_FLOAT_EQ (tiny.getCentreX(), 0.8f - 16.0f);
}

TEST_F (ButtonLookTest, TabShowsItsOnStateWithAnAmberUnderline)
{
    juce::TextButton tab ("Main");
    tab.setComponentID ("tab-button");
    tab.setSize (132, 30);
    // 0.8 + 28.4 - 2 = 27.2, which rounds to row 27, inside the 26.2 to 28.2 band where the
    // underline is drawn.
    const int underlineY = juce::roundToInt (0.8f + 28.4f - 2.0f); // B.bottom - 3 .. - 1

    const auto off = paintButton (tab);
    tab.setToggleState (true, juce::dontSendNotification);
    const auto on = paintButton (tab);
    const auto onHighlighted = paintButton (tab, true);

    EXPECT_TRUE (isAmber (on.getPixelAt (20, underlineY)));
    EXPECT_FALSE (isAmber (off.getPixelAt (20, underlineY)));
    // Hovering an on tab paints exactly the same image, so the underline is the only sign of the
    // on state.
    EXPECT_TRUE (sameImages (on, onHighlighted));

    // The same button with another identifier is plain: no underline, whatever its state.
    tab.setComponentID ("Tab-button");
    // The identifier differs only in case, yet that alone makes the look plain.
    EXPECT_FALSE (isAmber (paintButton (tab).getPixelAt (20, underlineY)));
}

TEST_F (ButtonLookTest, EnabledStateAndButtonColoursChangeNothing)
{
    // The empty ID covers the plain look. For each look, a disabled button with its own button and
    // text colours must paint the same pixels as a default one.
    for (const char* id : { "tab-button", "primary-action", "secondary-action", "effect-toggle", "" })
    {
        juce::TextButton plain ("SAVE"), styled ("SAVE");
        for (auto* b : { &plain, &styled })
        {
            b->setComponentID (id);
            b->setSize (96, 28);
        }
        styled.setEnabled (false);
        styled.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
        styled.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);
        EXPECT_TRUE (sameImages (paintButton (plain), paintButton (styled))) << "'" << id << "'";
    }
}

TEST_F (ButtonLookTest, PrimaryAndSecondaryGlowInTheirAccents)
{
    // Just inside the body at mid height, the glow's first ring: amber for primary, gold for secondary.
    juce::TextButton primary ("INSPIRE"), secondary ("EVOLVE"), plain ("ABOUT");
    primary.setComponentID ("primary-action");
    secondary.setComponentID ("secondary-action");
    for (auto* b : { &primary, &secondary, &plain })
        b->setSize (184, 25);

    // (2, 12) is just inside the left edge at mid height of the 25-pixel body; the plain button
    // supplies the baseline red for comparison.
    const auto p = paintButton (primary).getPixelAt (2, 12);
    const auto s = paintButton (secondary).getPixelAt (2, 12);
    const auto n = paintButton (plain).getPixelAt (2, 12);
    EXPECT_GT (p.getRed(), n.getRed() + 20);
    EXPECT_GT (s.getRed(), n.getRed() + 15);
    EXPECT_GT (p.getRed(), p.getBlue() + 40);
}

TEST_F (ComboLookTest, FavouritesAreItemsThatBeginWithAFilledStar)
{
    // Only a leading favourite marker counts, even with nothing after it; the other marker, a
    // marker after a space, plain text and the empty string are all not favourites.
    const std::pair<juce::String, bool> cases[] = { { juce::String::fromUTF8 ("\xe2\x98\x85 Glass Harp"), true },
                                                    { juce::String::fromUTF8 ("\xe2\x98\x85"), true },
                                                    { juce::String::fromUTF8 ("\xe2\x98\x86 Glass Harp"), false },
                                                    { juce::String::fromUTF8 (" \xe2\x98\x85 Glass Harp"), false },
                                                    { "Glass Harp", false },
                                                    { {}, false } };
    for (const auto& [text, favourite] : cases)
        EXPECT_EQ (QuorindComboLookAndFeel::isFavouriteItem (text), favourite) << text;
    EXPECT_FLOAT_EQ (quorindComboLookAndFeel().getPopupMenuFont().getHeight(), 13.0f);
}

TEST_F (ComboLookTest, FavouriteItemsAreTintedAndHighlightsFilled)
{
    // Each item is painted into a 200 by 24 area, with no separator, tick, submenu, shortcut, icon
    // or text colour.
    auto paintItem = [] (const juce::String& text, bool highlighted, bool active = true)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        quorindComboLookAndFeel().drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, false, false, text, {}, nullptr, nullptr);
        return image;
    };
    const auto favourite = juce::String::fromUTF8 ("\xe2\x98\x85 Glass Harp");
    const auto ordinary = juce::String::fromUTF8 ("\xe2\x98\x86 Glass Harp");

    // Left of the text (x + 12), inside the highlight rectangle (x + 4).
    // 0x14edb963 as the premultiplied image stores it.
    for (bool active : { true, false })
    {
        // (7, 12) lies between the highlight's left edge at x + 4 and the text at x + 12, so it
        // samples only the fill. The favourite tint appears whether the item is active or not.
        const auto tint = paintItem (favourite, false, active).getPixelAt (7, 12);
        EXPECT_EQ (tint.getAlpha(), 0x14);
        // The channels are checked at full alpha so that the faint alpha alone does not decide
        // whether the hue reads as amber.
        EXPECT_TRUE (isAmber (tint.withAlpha ((juce::uint8) 0xff)));
    }
    // An ordinary item is left transparent unless highlighted; the highlight fills (7, 12) but not
    // (2, 12), which lies outside its inset rectangle.
    EXPECT_EQ (paintItem (ordinary, false).getPixelAt (7, 12).getAlpha(), 0);
    EXPECT_GT (paintItem (ordinary, true).getPixelAt (7, 12).getAlpha(), 0);
    EXPECT_EQ (paintItem (ordinary, true).getPixelAt (2, 12).getAlpha(), 0);
}
