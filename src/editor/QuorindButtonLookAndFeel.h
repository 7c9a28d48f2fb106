#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws every text button of the editor and its pages; the look follows the button's
// component id ("tab-button", "primary-action", "secondary-action", "effect-toggle", or the
// plain look for anything else). Colours set on a button and its enabled state play no part.
class QuorindButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorindButtonLookAndFeel() = default;

    enum class Look { tab, primary, secondary, effectSwitch, plain };
    static Look lookOf (const juce::Component& button);

    // Where an effect switch's indicator light sits in a button of this size.
    static juce::Rectangle<float> indicatorBounds (int width, int height);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
};

// The one object shared by every editor of every instance; controls point at it without owning it.
QuorindButtonLookAndFeel& quorindButtonLookAndFeel();
