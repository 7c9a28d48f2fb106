#pragma once

#include "presets/FirstPositionByKey.h"
#include "presets/PresetLibrary.h"

// The library's browse queries answered by lookups in sorted keys: built in one pass over
// the preset lists and the favourites, so that a listing of N presets that resolves and
// marks every name costs N binary searches, not N scans, whatever the names are. It reads
// the lists when built and keeps pointers into their strings, so it must not outlive a
// change to them; the answers are exactly those of the library's own queries.
class PresetBrowseIndex
{
public:
    explicit PresetBrowseIndex (const PresetLibrary& library);

    juce::StringArray categories() const;
    // Favourites first, then the rest, each group in combined-list order.
    juce::StringArray presetNames (const juce::String& category) const;
    bool isFavourite (const juce::String& presetName, bool isFactory) const;
    // The combined index of the first preset of that name the category may find, or -1.
    int findPreset (const juce::String& category, const juce::String& presetName) const;

    int getFactoryCount() const { return factoryCount; }

private:
    struct ListIndex
    {
        FirstPositionByKey<Utf8Text> byName;
        FirstPositionByKey<Utf8TextPair> byNameInCategory; // name, then category
    };

    template <typename Preset>
    static ListIndex indexList (const std::vector<Preset>& presets);
    static int lookUp (const ListIndex& list, const juce::String& category, const juce::String& presetName, bool byNameAlone);

    const PresetLibrary& library;
    int factoryCount = 0;
    FirstPositionByKey<Utf8Text> favouriteKeys;
    ListIndex factory, user;

    // Borrowed pointers: neither copied nor moved, it lives only where it was built, for
    // one refresh or query, never past a change to the lists.
    JUCE_DECLARE_NON_COPYABLE (PresetBrowseIndex)
};
