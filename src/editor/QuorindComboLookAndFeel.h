#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the pop-up lists of the combo boxes of the editor and its pages; favourites (items
// that begin with a filled star) get a warm tint. The closed box is the base class's.
class QuorindComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorindComboLookAndFeel() = default;

    static bool isFavouriteItem (const juce::String& text);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
};

// The one object shared by every editor of every instance; controls point at it without owning it.
QuorindComboLookAndFeel& quorindComboLookAndFeel();
