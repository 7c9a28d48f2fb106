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

PresetBrowseIndex::PresetBrowseIndex (const PresetLibrary& lib) : library (lib)
{
    library.ensureFactoryPresetsBuilt();
    factoryCount = (int) library.factoryPresets.size();

    favouriteKeys.reserve ((size_t) library.favourites.size());
    for (const auto& key : library.favourites)
        favouriteKeys.insert (key);

    factory = indexList (library.factoryPresets);
    user = indexList (library.userPresets);
}

PresetBrowseIndex::ListIndex PresetBrowseIndex::indexList (const std::vector<PresetData>& presets)
{
    ListIndex list;
    list.byName.reserve (presets.size());
    list.byNameInCategory.reserve (presets.size());

    // emplace keeps the first entry of a key: the first preset of a name wins.
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& preset = presets[(size_t) i];
        list.byName.emplace (preset.name, i);
        list.byNameInCategory.emplace (std::make_pair (preset.name, preset.category), i);
    }

    return list;
}

juce::StringArray PresetBrowseIndex::categories() const
{
    juce::StringArray result { allSoundsCategory, favouritesCategory, userCategory };
    std::unordered_set<juce::String> listed (result.begin(), result.end());

    auto addNew = [&] (const std::vector<PresetData>& presets)
    {
        for (const auto& preset : presets)
            if (listed.insert (preset.category).second)
                result.add (preset.category);
    };

    addNew (library.factoryPresets);
    addNew (library.userPresets);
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
    return favouriteKeys.count (makeFavouriteKey (presetName, isFactory)) != 0;
}

int PresetBrowseIndex::lookUp (const ListIndex& list, const juce::String& category, const juce::String& presetName,
                               bool byNameAlone)
{
    if (byNameAlone)
    {
        const auto found = list.byName.find (presetName);
        return found != list.byName.end() ? found->second : -1;
    }

    const auto found = list.byNameInCategory.find (std::make_pair (presetName, category));
    return found != list.byNameInCategory.end() ? found->second : -1;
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
