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
      favouriteKeys (lib.getFavourites().size(), [&lib] (int i) { return lib.getFavourites().getReference (i).toRawUTF8(); })
{
    library.ensureFactoryPresetsBuilt();
    factoryCount = (int) library.getFactoryPresets().size();

    factory = indexList (library.getFactoryPresets());
    user = indexList (library.getUserPresets());
}

template <typename Preset>
PresetBrowseIndex::ListIndex PresetBrowseIndex::indexList (const std::vector<Preset>& presets)
{
    const auto count = (int) presets.size();
    const auto presetAt = [&presets] (int i) -> const PresetData& { return presets[(size_t) i]; };

    return { { count, [&] (int i) { return presetAt (i).name.toRawUTF8(); } },
             { count, [&] (int i) { return Utf8TextPair { presetAt (i).name.toRawUTF8(), presetAt (i).category.toRawUTF8() }; } } };
}

juce::StringArray PresetBrowseIndex::categories() const
{
    // The fixed words, then every factory preset's category, then every user preset's.
    std::vector<const juce::String*> inListOrder { &allSoundsCategory, &favouritesCategory, &userCategory };
    inListOrder.reserve (inListOrder.size() + library.getFactoryPresets().size() + library.getUserPresets().size());

    for (const auto& preset : library.getFactoryPresets())
        inListOrder.push_back (&preset.category);
    for (const auto& preset : library.getUserPresets())
        inListOrder.push_back (&preset.category);

    const auto count = (int) inListOrder.size();
    const auto textAt = [&inListOrder] (int i) { return inListOrder[(size_t) i]->toRawUTF8(); };
    const FirstPositionByKey<Utf8Text> firstAppearance (count, textAt);

    // Each category once, where it first appears.
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        if (firstAppearance.find (textAt (i)) == i)
            result.add (*inListOrder[(size_t) i]);

    return result;
}

juce::StringArray PresetBrowseIndex::presetNames (const juce::String& category) const
{
    juce::StringArray favouritesFirst, rest;

    auto collect = [&] (const auto& presets, bool isFactory)
    {
        for (const auto& preset : presets)
        {
            const bool favourite = isFavourite (preset.name, isFactory);
            if (isListedUnder (category, preset, isFactory, favourite))
                (favourite ? favouritesFirst : rest).add (preset.name);
        }
    };

    collect (library.getFactoryPresets(), true);
    collect (library.getUserPresets(), false);

    favouritesFirst.addArray (rest);
    return favouritesFirst;
}

bool PresetBrowseIndex::isFavourite (const juce::String& presetName, bool isFactory) const
{
    return favouriteKeys.contains (makeFavouriteKey (presetName, isFactory).toRawUTF8());
}

int PresetBrowseIndex::lookUp (const ListIndex& list, const juce::String& category, const juce::String& presetName,
                               bool byNameAlone)
{
    return byNameAlone ? list.byName.find (presetName.toRawUTF8())
                       : list.byNameInCategory.find ({ presetName.toRawUTF8(), category.toRawUTF8() });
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
