#include "presets/PresetLibrary.h"
#include "presets/PresetBrowseIndex.h"
#include "presets/Favourites.h"

// Read-only views of the combined preset list (factory presets, then user presets) for
// the preset bar and the presets page. Every comparison is exact and case-sensitive.

PresetData PresetLibrary::getPresetData (int combinedIndex) const
{
    ensureFactoryPresetsBuilt();

    const auto numFactory = (int) factoryPresets.size();
    const auto numUser = (int) userPresets.size();

    if (combinedIndex < 0 || combinedIndex >= numFactory + numUser)
        return {};

    if (combinedIndex < numFactory)
        return factoryPresets[(size_t) combinedIndex];

    return userPresets[(size_t) (combinedIndex - numFactory)];
}

juce::StringArray PresetLibrary::getFactoryCategories() const
{
    return PresetBrowseIndex (*this).categories();
}

juce::StringArray PresetLibrary::getFactoryPresetNames (const juce::String& category) const
{
    return PresetBrowseIndex (*this).presetNames (category);
}

bool PresetLibrary::isPresetFavourite (const juce::String& presetName, bool isFactory) const
{
    return favourites.contains (makeFavouriteKey (presetName, isFactory), false);
}

int PresetLibrary::findFactoryPresetIndex (const juce::String& category, const juce::String& presetName) const
{
    return PresetBrowseIndex (*this).findPreset (category, presetName);
}
