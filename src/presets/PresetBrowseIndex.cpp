#include "presets/PresetBrowseIndex.h"
#include "presets/Favourites.h"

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
} // namespace

PresetBrowseIndex::PresetBrowseIndex (const PresetLibrary& lib)
    : library (lib),
      favouriteKeys (std::vector<juce::String> (lib.favourites.begin(), lib.favourites.end()))
{
    library.ensureFactoryPresetsBuilt();
    factoryCount = (int) library.factoryPresets.size();

    factory = indexList (library.factoryPresets);
    user = indexList (library.userPresets);
}

PresetBrowseIndex::ListIndex PresetBrowseIndex::indexList (const std::vector<PresetData>& presets)
{
    std::vector<juce::String> names;
    std::vector<NameInCategory> namesInCategories;
    names.reserve (presets.size());
    namesInCategories.reserve (presets.size());

    for (const auto& preset : presets)
    {
        names.push_back (preset.name);
        namesInCategories.emplace_back (preset.name, preset.category);
    }

    return { FirstPositionByKey<juce::String> (names), FirstPositionByKey<NameInCategory> (namesInCategories) };
}

juce::StringArray PresetBrowseIndex::categories() const
{
    std::vector<juce::String> inListOrder { allSoundsCategory, favouritesCategory, userCategory };
    inListOrder.reserve (3 + library.factoryPresets.size() + library.userPresets.size());

    for (const auto& preset : library.factoryPresets)
        inListOrder.push_back (preset.category);
    for (const auto& preset : library.userPresets)
        inListOrder.push_back (preset.category);

    // Each category once, where it first appears.
    const FirstPositionByKey<juce::String> firstAppearance (inListOrder);
    juce::StringArray result;

    for (int i = 0; i < (int) inListOrder.size(); ++i)
        if (firstAppearance.find (inListOrder[(size_t) i]) == i)
            result.add (inListOrder[(size_t) i]);

    return result;
}

juce::StringArray PresetBrowseIndex::presetNames (const juce::String& category) const
{
    juce::StringArray favouritesFirst, rest;

    auto collect = [&] (const std::vector<PresetData>& presets, bool isFactory)
    {
        for (const auto& preset : presets)
        {
            const bool favourite = isFavourite (preset.name, isFactory);
            if (isListedUnder (category, preset, isFactory, favourite))
                (favourite ? favouritesFirst : rest).add (preset.name);
        }
    };

    collect (library.factoryPresets, true);
    collect (library.userPresets, false);

    favouritesFirst.addArray (rest);
    return favouritesFirst;
}

bool PresetBrowseIndex::isFavourite (const juce::String& presetName, bool isFactory) const
{
    return favouriteKeys.contains (makeFavouriteKey (presetName, isFactory));
}

int PresetBrowseIndex::lookUp (const ListIndex& list, const juce::String& category, const juce::String& presetName,
                               bool byNameAlone)
{
    return byNameAlone ? list.byName.find (presetName) : list.byNameInCategory.find ({ presetName, category });
}

int PresetBrowseIndex::findPreset (const juce::String& category, const juce::String& presetName) const
{
    // Listings by name alone find any preset; "User" finds the factory presets filed under
    // it and every user preset; any other category only presets filed under it.
    const bool anyCategory = category == allSoundsCategory || category == favouritesCategory;
    const bool userListing = category == userCategory;

    if (const auto index = lookUp (factory, category, presetName, anyCategory); index >= 0)
        return index;

    if (const auto index = lookUp (user, category, presetName, anyCategory || userListing); index >= 0)
        return factoryCount + index;

    return -1;
}
