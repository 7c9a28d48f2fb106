#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// Exact order of texts: by the bytes of their UTF-8, which is code point order and
// equality as the framework's strings compare, in one strcmp rather than a decode of each
// character.
inline int compareExactly (const juce::String& a, const juce::String& b) noexcept
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8());
}

inline int compareExactly (const std::pair<juce::String, juce::String>& a,
                           const std::pair<juce::String, juce::String>& b) noexcept
{
    const auto first = compareExactly (a.first, b.first);
    return first != 0 ? first : compareExactly (a.second, b.second);
}

// The first position of each key in a sequence, found by binary search over the keys in
// order: a lookup costs log N comparisons whatever the keys are, which no hash of names
// read from files can promise, and the answers never depend on the process.
template <typename Key>
class FirstPositionByKey
{
public:
    FirstPositionByKey() = default;

    explicit FirstPositionByKey (const std::vector<Key>& keysInOrder)
    {
        entries.reserve (keysInOrder.size());
        for (int position = 0; position < (int) keysInOrder.size(); ++position)
            entries.push_back ({ keysInOrder[(size_t) position], position });

        // By key, then position: the first entry of each key holds its first position.
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
        {
            const auto order = compareExactly (a.key, b.key);
            return order != 0 ? order < 0 : a.position < b.position;
        });

        entries.erase (std::unique (entries.begin(), entries.end(),
                                    [] (const Entry& a, const Entry& b) { return compareExactly (a.key, b.key) == 0; }),
                       entries.end());
    }

    // The position of the key's first occurrence, or -1.
    int find (const Key& key) const
    {
        const auto found = std::lower_bound (entries.begin(), entries.end(), key,
                                             [] (const Entry& entry, const Key& k) { return compareExactly (entry.key, k) < 0; });
        return found != entries.end() && compareExactly (found->key, key) == 0 ? found->position : -1;
    }

    bool contains (const Key& key) const { return find (key) >= 0; }

private:
    struct Entry
    {
        Key key;
        int position;
    };

    std::vector<Entry> entries;
};
