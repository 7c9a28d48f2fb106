#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The About card laid over the whole window; the editor owns it and keeps it hidden until
// the ABOUT button shows it. It lies untransformed over the editor and scales its card with
// the editor's size within fixed limits. Close, or a release outside the card, hides it and
// hands the keyboard focus back to the ABOUT button.
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay (juce::Component& ownerEditor, juce::Component& aboutButton);
    ~AboutOverlay() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The card's place in the overlay at the current sizes.
    juce::Rectangle<int> getCardBounds() const;
    juce::Rectangle<int> getTextArea() const;

    void close();

    static const juce::StringArray& cardLines();

private:
    float aboutScale() const;

    juce::Component& ownerEditor;
    juce::Component& aboutButton;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
