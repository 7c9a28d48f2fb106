#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws every text button of the editor and its pages; the look follows the button's
// component id ("tab-button", "primary-action", "secondary-action", "effect-toggle", or the
// plain look for anything else).
class QuorindButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorindButtonLookAndFeel() = default;
};

// The one object shared by every editor of every instance; controls point at it without owning it.
QuorindButtonLookAndFeel& quorindButtonLookAndFeel();
