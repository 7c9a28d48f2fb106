#include "editor/PresetBarController.h"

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
    : processor (p), categoryBox (categories), presetBox (presets), favouriteButton (favourite)
{
}

juce::String PresetBarController::shownCategory() const
{
    const auto text = categoryBox.getText();
    return text.isEmpty() ? allSounds : text;
}

void PresetBarController::refresh()
{
    const auto wanted = shownCategory();

    processor.ensureFactoryPresetsBuilt();
    const auto numFactory = (int) processor.factoryPresets.size();

    categoryBox.clear (juce::dontSendNotification);
    const auto categories = processor.getFactoryCategories();

    // Ids follow the positions in the query, so an empty entry leaves a gap.
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].isNotEmpty())
            categoryBox.addItem (categories[i], i + 1);

    const auto category = categories.contains (wanted) ? wanted : allSounds;
    categoryBox.setText (category, juce::dontSendNotification);

    presetBox.clear (juce::dontSendNotification);
    const auto names = processor.getFactoryPresetNames (category);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto index = processor.findFactoryPresetIndex (category, names[i]);
        const bool isFavourite = index >= 0 && processor.isPresetFavourite (names[i], index < numFactory);
        presetBox.addItem ((isFavourite ? favouritePrefix() : plainPrefix()) + names[i], i + 1);
    }

    auto target = processor.currentPresetName;

    if (! names.isEmpty() && ! names.contains (target))
        target = names[0];

    if (target.isNotEmpty())
        if (const auto position = names.indexOf (target); position >= 0)
            presetBox.setSelectedId (position + 1, juce::dontSendNotification);

    updateFavouriteButton();

    if (onPresetsChanged != nullptr)
        onPresetsChanged();
}

void PresetBarController::updateFavouriteButton()
{
    const bool isFavourite = processor.isPresetFavourite (processor.currentPresetName, processor.currentPresetIsFactory);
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
    const auto names = processor.getFactoryPresetNames (category);
    const auto id = presetBox.getSelectedId();

    if (id < 1 || id > names.size())
        return;

    const auto index = processor.findFactoryPresetIndex (category, names[id - 1]);

    if (index < 0)
        return;

    processor.applyPresetAt (index);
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
                                                               : std::max (names.indexOf (processor.currentPresetName), 0) + 1;
    const auto next = positiveModulo (current - 1 + delta, count) + 1;

    presetBox.setSelectedId (next, juce::sendNotificationSync);
}

void PresetBarController::chooseCategory()
{
    refresh();
    loadSelectedPreset();
}

void PresetBarController::toggleFavourite()
{
    processor.toggleCurrentPresetFavourite();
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
