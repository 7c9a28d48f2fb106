/*
 * Paints the pop-up lists of combo boxes: a vertical gradient panel with a thin border, then each
 * row as either a separator line or a one-line label over an optional rounded highlight. Rows
 * whose text starts with the favourite marker get a warmer tint in every state. A text colour
 * passed in by the caller replaces the default one. Ticks, sub-menu arrows, shortcut text and
 * icons are accepted but never drawn.
 */
#include "editor/QuorindComboLookAndFeel.h"

#include "editor/EditorFont.h"

bool QuorindComboLookAndFeel::isFavouriteItem (const juce::String& text)
{
    // Only the first character is compared; an empty text reads its terminating zero there, so it
    // is never a favourite.
    return text[0] == (juce::juce_wchar) 0x2605;
}

void QuorindComboLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::ColourGradient fill (juce::Colour (0xfa16110d), 0.0f, 0.0f, juce::Colour (0xfa130e0b), 0.0f, (float) height, false);
    fill.addColour (0.45, juce::Colour (0xfa15100c));
    g.setGradientFill (fill);
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colour (0x1affffff));
    g.drawRect (0, 0, width, height, 1);
}

void QuorindComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool, bool, const juce::String& text,
                                                 const juce::String&, const juce::Drawable*, const juce::Colour* textColour)
{
    const float x = (float) area.getX(), y = (float) area.getY();
    const float w = (float) area.getWidth(), h = (float) area.getHeight();

    if (isSeparator)
    {
        // The separator sits half-way down its row, inset 10 on each side; the jmax calls keep a
        // zero or negative row size from reversing the line.
        const float lineY = y + juce::jmax (0.0f, h) / 2.0f;
        g.setColour (juce::Colour (0x1affffff));
        g.drawLine (x + 10.0f, lineY, x + 10.0f + juce::jmax (0.0f, w - 20.0f), lineY, 1.0f);
        return;
    }

    const bool favourite = isFavouriteItem (text);
    // Inset 4 at the sides and 1 at top and bottom, clamped to zero so that a tiny row gives an
    // empty box instead of a negative one.
    const juce::Rectangle<float> highlight (x + 4.0f, y + 1.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 2.0f));

    if (isHighlighted)
    {
        juce::ColourGradient face (juce::Colour (favourite ? 0x29ffffff : 0x1affffff), highlight.getX(), highlight.getY(),
                                   juce::Colour (0x14000000), highlight.getRight(), highlight.getBottom(), false);
        face.addColour (0.45, juce::Colour (favourite ? 0x24edb963 : 0x24e69d54));
        g.setGradientFill (face);
        g.fillRoundedRectangle (highlight, 7.0f);
    }
    else if (favourite)
    {
        g.setColour (juce::Colour (0x14edb963));
        g.fillRoundedRectangle (highlight, 7.0f);
    }

    g.setFont (getPopupMenuFont());

    const auto base = textColour != nullptr ? *textColour : juce::Colour (favourite ? 0xffedb963 : 0xffe3ab70);
    // Disabled rows fade whatever their state; otherwise highlighting brightens the colour, and
    // the resting alpha is higher for favourites.
    if (! isActive)
        g.setColour (base.withAlpha ((juce::uint8) 0x59));
    else if (isHighlighted)
        g.setColour (base.brighter (0.18f));
    else
        g.setColour (base.withAlpha ((juce::uint8) (favourite ? 0xf5 : 0xd1)));

    // The text is inset 12 on each side and fitted into a single line by drawFittedText.
    g.drawFittedText (text, area.getX() + 12, area.getY(), juce::jmax (0, area.getWidth() - 24), juce::jmax (0, area.getHeight()),
                      juce::Justification::centredLeft, 1);
}

juce::Font QuorindComboLookAndFeel::getPopupMenuFont()
{
    return editorFont (13.0f);
}

QuorindComboLookAndFeel& quorindComboLookAndFeel()
{
    // Built on first use, after the framework's colours exist, and kept until the program ends.
    static QuorindComboLookAndFeel instance;
    return instance;
}
