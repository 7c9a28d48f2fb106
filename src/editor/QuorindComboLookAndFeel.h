#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the combo boxes of the editor and its pages and their pop-up menus.
class QuorindComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorindComboLookAndFeel() = default;
};

// The one object shared by every editor of every instance; controls point at it without owning it.
QuorindComboLookAndFeel& quorindComboLookAndFeel();
