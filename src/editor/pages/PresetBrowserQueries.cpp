/*
 * Answers the preset browser's queries by walking the library's browse index: building filtered
 * display rows, and picking the factory presets a new idea may start from. Each call builds a
 * fresh PresetBrowseIndex from the processor's library. It uses the index's combined numbering,
 * where indices below the factory count are factory presets and the rest are user presets, to
 * reach the records without copying them.
 */
#include "editor/pages/PresetBrowserQueries.h"
#include "presets/PresetBrowseIndex.h"
#include "text/UnicodeWhiteSpace.h"

namespace
{
// The listed preset at a combined index the index found, without copying the record.
const PresetData& presetAt (const QuorindHalvoAudioProcessor& processor, int combinedIndex, int factoryCount)
{
    // Indices below factoryCount address the factory list; the rest are shifted down into the user
    // list.
    if (combinedIndex < factoryCount)
        return processor.getFactoryPresets()[(size_t) combinedIndex];

    return processor.getUserPresets()[(size_t) (combinedIndex - factoryCount)];
}
} // namespace

std::vector<PresetRow> buildPresetRows (const QuorindHalvoAudioProcessor& processor, const PresetFilter& filter)
{
    const auto source = filter.source.isEmpty() ? juce::String ("All") : filter.source;
    const auto category = filter.category.isEmpty() ? juce::String ("All Sounds") : filter.category;
    // The Favourites source lists the favourites category whatever category is chosen; the other
    // sources keep the category.
    const auto queryCategory = source == "Favourites" ? juce::String ("Favourites") : category;
    const auto search = filter.search.trim().toLowerCase();

    const PresetBrowseIndex lookup (processor.presetLibrary);
    const int factoryCount = lookup.getFactoryCount();

    std::vector<PresetRow> rows;

    for (const auto& name : lookup.presetNames (queryCategory))
    {
        // Names the lookup cannot resolve in this category are skipped.
        const int index = lookup.findPreset (queryCategory, name);
        if (index < 0)
            continue;

        const bool isFactory = index < factoryCount;
        if ((source == "Factory" && ! isFactory) || (source == "User" && isFactory))
            continue;

        const auto& record = presetAt (processor, index, factoryCount);
        const bool favourite = lookup.isFavourite (name, isFactory);
        if (source == "Favourites" && ! favourite)
            continue;

        // The search matches the name and category joined by a space, in lower case. "warm pad"
        // can therefore match a preset named "Warm" in category "Pad".
        if (search.isNotEmpty() && ! (record.name + " " + record.category).toLowerCase().contains (search))
            continue;

        rows.push_back ({ index, record.name, record.category, isFactory, favourite });
    }

    return rows;
}

bool isSpecificCategory (const juce::String& trimmedCategoryText)
{
    // The three listing names and the empty text are not categories of their own.
    return trimmedCategoryText.isNotEmpty() && trimmedCategoryText != "All Sounds"
           && trimmedCategoryText != "User" && trimmedCategoryText != "Favourites";
}

std::vector<int> factoryIdeaCandidates (const QuorindHalvoAudioProcessor& processor, const juce::String& categoryText)
{
    const auto text = trimUnicodeWhiteSpace (categoryText);
    const bool specific = isSpecificCategory (text);
    // Without a specific category the whole All Sounds listing is searched.
    const auto query = specific ? text : juce::String ("All Sounds");

    const PresetBrowseIndex lookup (processor.presetLibrary);
    const int factoryCount = lookup.getFactoryCount();

    std::vector<int> candidates;

    for (const auto& name : lookup.presetNames (query))
    {
        const int index = lookup.findPreset (query, name);
        // Only factory presets qualify, so user indices at or above factoryCount are dropped.
        if (index < 0 || index >= factoryCount)
            continue;

        // The record's category must equal the trimmed text exactly, so a preset listed under the
        // category by any other route is left out.
        if (specific && presetAt (processor, index, factoryCount).category != text)
            continue;

        candidates.push_back (index);
    }

    return candidates;
}
