#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

// One row of the preset browser: a snapshot of a listed preset taken when the list was built.
struct PresetRow
{
    int presetIndex = -1; // combined index, factory presets first; never negative in a stored row
    juce::String name;
    juce::String category;
    bool isFactory = false;
    bool isFavourite = false;
};

// The filter texts as the browser's controls hold them; empty texts mean "All" and
// "All Sounds", the search is matched trimmed and ignoring case.
struct PresetFilter
{
    juce::String source;
    juce::String category;
    juce::String search;
};

// The rows the filter passes, in the library's listing order (favourites first). Each name
// is resolved to the first preset the category lookup finds for it.
std::vector<PresetRow> buildPresetRows (const QuorindHalvoAudioProcessor& processor, const PresetFilter& filter);

// The factory presets a factory idea may start from for the category filter's text: those
// of that category when it names one, else every factory preset. A listed name counts once
// per listing.
std::vector<int> factoryIdeaCandidates (const QuorindHalvoAudioProcessor& processor, const juce::String& categoryText);

// Whether the category filter's text names a category of its own, rather than a listing.
bool isSpecificCategory (const juce::String& trimmedCategoryText);
