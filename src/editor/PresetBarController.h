#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"

#include <cstdint>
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
    // The star's click: marks or unmarks the current preset, then shows the mark; applies
    // nothing. When the mark could not be saved nothing changes but the user is told.
    void toggleFavourite();
    // Marks or unmarks the current preset and tells the user when that failed; true when
    // the mark was saved. Refreshes nothing.
    bool toggleCurrentPresetFavourite();
    // Called by the editor's timer: after a host restored a state, shows the restored
    // preset (see showRestoredPreset). Cheap when nothing was restored.
    void followStateRestores();
    // The restored preset's category when it lists the preset, else All Sounds, refreshed
    // with that preset selected; a preset no list holds is named in the box instead.
    void showRestoredPreset();
    // INSPIRE and EVOLVE: applies a sound that joins no list and names it in the preset box.
    void showGeneratedSound (const PresetData& sound, const juce::String& shownText);
    // After a preset file was loaded or saved: the User category with that preset selected.
    void showUserCategory();

    // Runs whenever the bar has been refilled or a generated sound applied; the editor points
    // it at the presets page.
    std::function<void()> onPresetsChanged;
    // Tells the user why a favourite mark could not be saved; a message box unless replaced.
    std::function<void (const juce::String& reason)> reportFailedFavourite;

    static const juce::String inspiredSoundText;
    static const juce::String evolvedSoundText;

private:
    juce::String shownCategory() const;

    QuorindHalvoAudioProcessor& processor;
    juce::ComboBox& categoryBox;
    juce::ComboBox& presetBox;
    juce::Button& favouriteButton;
    std::uint32_t shownStateRestores = 0;
};
