#include "editor/PresetBarController.h"
#include "editor/PresetWarning.h"
#include "presets/PresetBrowseIndex.h"

#include <algorithm>

namespace
{
const juce::String allSounds { "All Sounds" };
const juce::String userCategory { "User" };

const juce::String& favouritePrefix()
{
    static const auto prefix = juce::String::fromUTF8 ("\xe2\x98\x85 "); // "★ "
    return prefix;
}

const juce::String& plainPrefix()
{
    static const auto prefix = juce::String::fromUTF8 ("\xe2\x98\x86 "); // "☆ "
    return prefix;
}

int positiveModulo (int value, int divisor)
{
    return ((value % divisor) + divisor) % divisor;
}
} // namespace

const juce::String PresetBarController::inspiredSoundText { "Inspired Sound" };
const juce::String PresetBarController::evolvedSoundText { "Evolved Halvo" };

PresetBarController::PresetBarController (QuorindHalvoAudioProcessor& p,
                                          juce::ComboBox& categories,
                                          juce::ComboBox& presets,
                                          juce::Button& favourite)
    : processor (p), categoryBox (categories), presetBox (presets), favouriteButton (favourite),
      shownStateRestores (p.presetLibrary.stateRestores())
{
    reportFailedFavourite = [this] (const juce::String& reason)
    {
        showPresetWarning ("Favourite not saved", reason, favouriteButton.getParentComponent());
    };
}

juce::String PresetBarController::shownCategory() const
{
    const auto text = categoryBox.getText();
    return text.isEmpty() ? allSounds : text;
}

void PresetBarController::refresh()
{
    const auto wanted = shownCategory();
    const PresetBrowseIndex index (processor.presetLibrary);

    categoryBox.clear (juce::dontSendNotification);
    const auto categories = index.categories();

    // Ids follow the positions in the query, so an empty entry leaves a gap.
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].isNotEmpty())
            categoryBox.addItem (categories[i], i + 1);

    const auto category = categories.contains (wanted) ? wanted : allSounds;
    categoryBox.setText (category, juce::dontSendNotification);

    presetBox.clear (juce::dontSendNotification);
    const auto names = index.presetNames (category);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto found = index.findPreset (category, names[i]);
        const bool isFavourite = found >= 0 && index.isFavourite (names[i], found < index.getFactoryCount());
        presetBox.addItem ((isFavourite ? favouritePrefix() : plainPrefix()) + names[i], i + 1);
    }

    auto target = processor.currentPresetIdentity().name;

    if (! names.isEmpty() && ! names.contains (target))
        target = names[0];

    if (target.isNotEmpty())
        if (const auto position = names.indexOf (target); position >= 0)
            presetBox.setSelectedId (position + 1, juce::dontSendNotification);

    updateFavouriteButton();

    if (onPresetsChanged != nullptr)
        onPresetsChanged();
}

void PresetBarController::followStateRestores()
{
    const auto restores = processor.presetLibrary.stateRestores();

    if (restores == shownStateRestores)
        return;

    shownStateRestores = restores;
    showRestoredPreset();
}

void PresetBarController::showRestoredPreset()
{
    const auto identity = processor.currentPresetIdentity();

    bool listedInItsCategory = false, listedAnywhere = false;
    {
        const PresetBrowseIndex index (processor.presetLibrary);
        // A category no preset is filed under lists no names, so this also asks whether it exists.
        listedInItsCategory = index.presetNames (identity.category).contains (identity.name);
        listedAnywhere = index.findPreset (allSounds, identity.name) >= 0;
    }

    categoryBox.setText (listedInItsCategory ? identity.category : allSounds, juce::dontSendNotification);
    refresh();

    // A restored sound that no list holds (a generated one, say) is named, not replaced by
    // the category's first preset.
    if (! listedAnywhere)
        presetBox.setText (identity.name, juce::dontSendNotification);
}

void PresetBarController::updateFavouriteButton()
{
    const auto identity = processor.currentPresetIdentity();
    const bool isFavourite = processor.isPresetFavourite (identity.name, identity.isFactory);
    const auto star = juce::String::fromUTF8 (isFavourite ? "\xe2\x98\x85" : "\xe2\x98\x86");

    if (favouriteButton.getButtonText() != star)
        favouriteButton.setButtonText (star);

    favouriteButton.setColour (juce::TextButton::textColourOffId,
                               isFavourite ? juce::Colour (0xfff7c167) : juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    favouriteButton.repaint();
}

void PresetBarController::loadSelectedPreset()
{
    const auto category = shownCategory();
    int found = -1;
    {
        const PresetBrowseIndex index (processor.presetLibrary);
        const auto names = index.presetNames (category);
        const auto id = presetBox.getSelectedId();

        if (id < 1 || id > names.size())
            return;

        found = index.findPreset (category, names[id - 1]);
    }

    if (found < 0)
        return;

    processor.applyPresetAt (found);
    refresh();
}

void PresetBarController::stepVisiblePreset (int delta)
{
    const auto names = processor.getFactoryPresetNames (shownCategory());
    const auto count = names.size();

    if (count == 0)
        return;

    const auto selected = presetBox.getSelectedId();
    const auto current = (selected >= 1 && selected <= count) ? selected
                                                               : std::max (names.indexOf (processor.currentPresetIdentity().name), 0) + 1;
    const auto next = positiveModulo (current - 1 + delta, count) + 1;

    presetBox.setSelectedId (next, juce::sendNotificationSync);
}

void PresetBarController::chooseCategory()
{
    refresh();
    loadSelectedPreset();
}

bool PresetBarController::toggleCurrentPresetFavourite()
{
    const auto result = processor.toggleCurrentPresetFavourite();

    if (result.failed() && reportFailedFavourite != nullptr)
        reportFailedFavourite (result.getErrorMessage());

    return result.wasOk();
}

void PresetBarController::toggleFavourite()
{
    // Nothing changed when the mark could not be saved: the display stays as it is.
    if (! toggleCurrentPresetFavourite())
        return;

    updateFavouriteButton();
    refresh();
}

void PresetBarController::showGeneratedSound (const PresetData& sound, const juce::String& shownText)
{
    processor.applyPresetData (sound);
    presetBox.setText (shownText, juce::dontSendNotification);
    updateFavouriteButton();

    if (onPresetsChanged != nullptr)
        onPresetsChanged();
}

void PresetBarController::showUserCategory()
{
    categoryBox.setText (userCategory, juce::dontSendNotification);
    refresh();
}
