/*
 * Draws the About card over a dimmed layer the size of the overlay, with text rows from a fixed
 * table and a Close button in a strip along the card's bottom. Card size follows aboutScale, the
 * owner editor's size measured against its design size. paint and resized each work the card out
 * again from the current sizes, so no layout is stored. Close, or a mouse release outside the
 * card, goes through close(), which hides the overlay and gives the ABOUT button focus again.
 */
#include "editor/AboutOverlay.h"
#include "editor/EditorFont.h"
#include "editor/PluginEditor.h"
#include "editor/QuorindButtonLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto designWidth = (float) QuorindHalvoAudioProcessorEditor::designWidth;
constexpr auto designHeight = (float) QuorindHalvoAudioProcessorEditor::designHeight;

// Products such as 250 x 0.85 land exactly on .5, where roundToInt would round to even.
int roundHalfAwayFromZero (float value)
{
    return (int) std::round (value);
}

// One band of the text area, filled top down. At scale 1 the area is 430x250 reduced by 24 and 22,
// so 382x206. The rows take 160 pixels of it, and gap rows take height but draw nothing.
struct CardRow
{
    int height;
    int line; // index into cardLines(), or -1 for a gap
    juce::uint32 colour;
    float fontHeight;
};

constexpr CardRow cardRows[] {
    { 32, 0, 0xffeaaf73, 24.0f },
    { 22, 1, 0xffdb9550, 14.0f },
    { 10, -1, 0, 0.0f },
    { 19, 2, 0xffe3ab70, 13.0f },
    { 10, -1, 0, 0.0f },
    { 19, 3, 0xffe3ab70, 13.0f },
    { 10, -1, 0, 0.0f },
    { 19, 4, 0xffe3ab70, 13.0f },
    { 19, 5, 0xffeaaf73, 13.0f },
};
} // namespace

AboutOverlay::AboutOverlay (juce::Component& owner, juce::Component& aboutButtonToFocus)
    : ownerEditor (owner), aboutButton (aboutButtonToFocus)
{
    closeButton.setButtonText ("Close");
    closeButton.setLookAndFeel (&quorindButtonLookAndFeel());
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    // Clicks stop here: nothing below the dimming takes them.
    setInterceptsMouseClicks (true, true);
}

AboutOverlay::~AboutOverlay()
{
    closeButton.setLookAndFeel (nullptr);
}

const juce::StringArray& AboutOverlay::cardLines()
{
    // Built on the first call and shared after that. Each CardRow.line indexes into it with 0 to
    // 5.
    static const juce::StringArray lines {
        "Quorind Halvo",
        "by Bexom Audio",
        "Version 1.0.1",
        "Resonant String & Pluck Synth",
        "Designed and built by Bexom Audio",
        "Thank you for making music with it",
    };
    return lines;
}

float AboutOverlay::aboutScale() const
{
    // The tighter of the two axis ratios. An editor at its design size gives 1. One twice as wide
    // but only 0.8 as tall gives 0.8, which the clamp raises to 0.85.
    const auto scale = std::min ((float) ownerEditor.getWidth() / designWidth,
                                 (float) ownerEditor.getHeight() / designHeight);
    return std::clamp (scale, 0.85f, 1.35f);
}

juce::Rectangle<int> AboutOverlay::getCardBounds() const
{
    const auto s = aboutScale();
    const int w = getWidth();
    const int h = getHeight();
    // At s = 0.85, 430 x 0.85 = 365.5 becomes 366 and 250 x 0.85 = 212.5 becomes 213. The card
    // also keeps 24 pixels clear on each side and is never given a negative size.
    const int cardWidth = std::min (roundHalfAwayFromZero (430.0f * s), std::max (w - 48, 0));
    const int cardHeight = std::min (roundHalfAwayFromZero (250.0f * s), std::max (h - 48, 0));

    return { w / 2 - cardWidth / 2, h / 2 - cardHeight / 2, cardWidth, cardHeight };
}

juce::Rectangle<int> AboutOverlay::getTextArea() const
{
    // Rectangle::reduced never goes below an empty rectangle.
    return getCardBounds().reduced (24, 22);
}

void AboutOverlay::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    const auto cardArea = card.toFloat();

    g.fillAll (juce::Colour (0xad000000));

    g.setColour (juce::Colour (0x6b000000));
    // Drop shadow: the card shape moved 8 pixels down, painted before the face so only its lower
    // edge shows.
    g.fillRoundedRectangle (cardArea.translated (0.0f, 8.0f), 18.0f);

    juce::ColourGradient face (juce::Colour (0xf517130e), cardArea.getTopLeft(),
                               juce::Colour (0xfa130e0b), cardArea.getBottomRight(), false);
    face.addColour (0.48, juce::Colour (0xfa15110d));
    g.setGradientFill (face);
    g.fillRoundedRectangle (cardArea, 18.0f);

    g.setColour (juce::Colour (0x4ce29a52));
    g.drawRoundedRectangle (cardArea, 18.0f, 1.5f);

    g.setColour (juce::Colour (0x29ffffff));
    // Inner highlight 3 pixels in, with corner radius 18 - 3 so its corners stay concentric with
    // the border.
    g.drawRoundedRectangle (card.reduced (3).toFloat(), 15.0f, 1.0f);

    auto rows = getTextArea();

    for (const auto& row : cardRows)
    {
        // Gap rows must still use up their height. Once the area runs out, removeFromTop returns
        // empty rectangles and later rows draw into nothing.
        const auto area = rows.removeFromTop (row.height);

        if (row.line < 0)
            continue;

        g.setColour (juce::Colour (row.colour));
        g.setFont (editorFont (row.fontHeight));
        g.drawText (cardLines()[row.line], area, juce::Justification::centred, true);
    }
}

void AboutOverlay::resized()
{
    const auto s = aboutScale();
    const auto card = getCardBounds();
    // The bottom 42 pixels of the card, or the whole card if it is shorter. At s = 1 the 86x25
    // button sits 172 pixels in from the card's left and 8 pixels down the strip.
    const auto strip = card.withTop (card.getBottom() - std::min (42, card.getHeight()));
    const int buttonWidth = roundHalfAwayFromZero (86.0f * s);
    const int buttonHeight = roundHalfAwayFromZero (25.0f * s);

    closeButton.setBounds (strip.getX() + (card.getWidth() - buttonWidth) / 2,
                           strip.getY() + (strip.getHeight() - buttonHeight) / 2,
                           buttonWidth, buttonHeight);
}

void AboutOverlay::mouseUp (const juce::MouseEvent& event)
{
    if (! getCardBounds().toFloat().contains (event.position))
        close();
}

void AboutOverlay::close()
{
    setVisible (false);
    // toFront (true) also asks for keyboard focus, so keyboard users land back on the button that
    // opened the card.
    aboutButton.toFront (true);
}
