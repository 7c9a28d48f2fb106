#include "presets/PresetLibrary.h"
#include "presets/Favourites.h"

// Read-only views of the combined preset list (factory presets, then user presets) for
// the preset bar and the presets page. Every comparison is exact and case-sensitive.

namespace
{
const juce::String allSoundsCategory { "All Sounds" };
const juce::String favouritesCategory { "Favourites" };
const juce::String userCategory { "User" };

// Whether a preset shows under `category` in a name listing.
bool isListedUnder (const juce::String& category, const PresetData& preset, bool isFactory, bool isFavourite)
{
    if (category == allSoundsCategory) return true;
    if (category == favouritesCategory) return isFavourite;
    if (category == userCategory) return ! isFactory || preset.category == userCategory;
    return preset.category == category;
}

// Whether a lookup by name may find a preset under `category`; favourites are not consulted.
bool isFoundUnder (const juce::String& category, const PresetData& preset, bool isFactory)
{
    if (category == allSoundsCategory || category == favouritesCategory) return true;
    if (category == userCategory) return ! isFactory || preset.category == userCategory;
    return preset.category == category;
}
} // namespace

PresetData PresetLibrary::getPresetData (int combinedIndex) const
{
    ensureFactoryPresetsBuilt();

    const auto numFactory = (int) factoryPresets.size();
    const auto numUser = (int) userPresets.size();

    if (combinedIndex < 0 || combinedIndex >= numFactory + numUser)
        return {};

    return combinedIndex < numFactory ? factoryPresets[(size_t) combinedIndex]
                                      : userPresets[(size_t) (combinedIndex - numFactory)];
}

juce::StringArray PresetLibrary::getFactoryCategories() const
{
    ensureFactoryPresetsBuilt();

    juce::StringArray categories { allSoundsCategory, favouritesCategory, userCategory };

    for (const auto& preset : factoryPresets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& preset : userPresets)
        categories.addIfNotAlreadyThere (preset.category);

    return categories;
}

juce::StringArray PresetLibrary::getFactoryPresetNames (const juce::String& category) const
{
    ensureFactoryPresetsBuilt();

    juce::StringArray favouritesFirst, rest;

    auto collect = [&] (const std::vector<PresetData>& presets, bool isFactory)
    {
        for (const auto& preset : presets)
        {
            const bool isFavourite = isPresetFavourite (preset.name, isFactory);
            if (isListedUnder (category, preset, isFactory, isFavourite))
                (isFavourite ? favouritesFirst : rest).add (preset.name);
        }
    };

    collect (factoryPresets, true);
    collect (userPresets, false);

    favouritesFirst.addArray (rest);
    return favouritesFirst;
}

bool PresetLibrary::isPresetFavourite (const juce::String& presetName, bool isFactory) const
{
    return favourites.contains (makeFavouriteKey (presetName, isFactory), false);
}

int PresetLibrary::findFactoryPresetIndex (const juce::String& category, const juce::String& presetName) const
{
    ensureFactoryPresetsBuilt();

    const auto numFactory = (int) factoryPresets.size();

    for (int i = 0; i < numFactory; ++i)
        if (factoryPresets[(size_t) i].name == presetName && isFoundUnder (category, factoryPresets[(size_t) i], true))
            return i;

    for (int i = 0; i < (int) userPresets.size(); ++i)
        if (userPresets[(size_t) i].name == presetName && isFoundUnder (category, userPresets[(size_t) i], false))
            return numFactory + i;

    return -1;
}
