#include "editor/pages/PresetBrowserQueries.h"

std::vector<PresetRow> buildPresetRows (const QuorindHalvoAudioProcessor& processor, const PresetFilter& filter)
{
    const auto source = filter.source.isEmpty() ? juce::String ("All") : filter.source;
    const auto category = filter.category.isEmpty() ? juce::String ("All Sounds") : filter.category;
    const auto queryCategory = source == "Favourites" ? juce::String ("Favourites") : category;
    const auto search = filter.search.trim().toLowerCase();

    processor.ensureFactoryPresetsBuilt();
    const int factoryCount = (int) processor.factoryPresets.size();

    std::vector<PresetRow> rows;

    for (const auto& name : processor.getFactoryPresetNames (queryCategory))
    {
        const int index = processor.findFactoryPresetIndex (queryCategory, name);
        if (index < 0)
            continue;

        const bool isFactory = index < factoryCount;
        if ((source == "Factory" && ! isFactory) || (source == "User" && isFactory))
            continue;

        const auto record = processor.getPresetData (index);
        const bool favourite = processor.isPresetFavourite (name, isFactory);
        if (source == "Favourites" && ! favourite)
            continue;

        if (search.isNotEmpty() && ! (record.name + " " + record.category).toLowerCase().contains (search))
            continue;

        rows.push_back ({ index, record.name, record.category, isFactory, favourite });
    }

    return rows;
}

bool isSpecificCategory (const juce::String& trimmedCategoryText)
{
    return trimmedCategoryText.isNotEmpty() && trimmedCategoryText != "All Sounds"
           && trimmedCategoryText != "User" && trimmedCategoryText != "Favourites";
}

std::vector<int> factoryIdeaCandidates (const QuorindHalvoAudioProcessor& processor, const juce::String& categoryText)
{
    const auto text = categoryText.trim();
    const bool specific = isSpecificCategory (text);
    const auto query = specific ? text : juce::String ("All Sounds");

    processor.ensureFactoryPresetsBuilt();
    const int factoryCount = (int) processor.factoryPresets.size();

    std::vector<int> candidates;

    for (const auto& name : processor.getFactoryPresetNames (query))
    {
        const int index = processor.findFactoryPresetIndex (query, name);
        if (index < 0 || index >= factoryCount)
            continue;

        if (specific && processor.getPresetData (index).category != text)
            continue;

        candidates.push_back (index);
    }

    return candidates;
}
