#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"

#include <functional>

// What the header's preset bar does: fills the category and preset boxes and the favourite
// star from the processor's preset library, and applies the preset the user picks, steps to
// or generates. The editor owns the three controls and wires their handlers to this object;
// the preset box's change handler must call loadSelectedPreset.
class PresetBarController
{
public:
    PresetBarController (QuorindHalvoAudioProcessor& processor,
                         juce::ComboBox& categoryBox,
                         juce::ComboBox& presetBox,
                         juce::Button& favouriteButton);

    // Rebuilds both boxes, shows the current preset without loading it, then the star and
    // the presets page.
    void refresh();
    void updateFavouriteButton();

    void loadSelectedPreset();
    // Moves the preset box's selection with wrap-around; the box's own change handler
    // applies the new entry before this returns.
    void stepVisiblePreset (int delta);
    // The category box's change: the new category's preset is applied at once.
    void chooseCategory();
    // Marks or unmarks the current preset; applies nothing.
    void toggleFavourite();
    // INSPIRE and EVOLVE: applies a sound that joins no list and names it in the preset box.
    void showGeneratedSound (const PresetData& sound, const juce::String& shownText);
    // After a preset file was loaded or saved: the User category with that preset selected.
    void showUserCategory();

    // Runs whenever the bar has been refilled or a generated sound applied; the editor points
    // it at the presets page.
    std::function<void()> onPresetsChanged;

    static const juce::String inspiredSoundText;
    static const juce::String evolvedSoundText;

private:
    juce::String shownCategory() const;

    QuorindHalvoAudioProcessor& processor;
    juce::ComboBox& categoryBox;
    juce::ComboBox& presetBox;
    juce::Button& favouriteButton;
};
