#pragma once

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// A text by the UTF-8 of a string that outlives its use here. Compared by its bytes in
// one strcmp, which is code point order, and equal exactly when the strings are.
using Utf8Text = const char*;
using Utf8TextPair = std::pair<Utf8Text, Utf8Text>;

inline int compareExactly (Utf8Text a, Utf8Text b) noexcept
{
    return std::strcmp (a, b);
}

inline int compareExactly (const Utf8TextPair& a, const Utf8TextPair& b) noexcept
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

    // The keys at positions 0 to count - 1, as keyAt (position) gives them.
    template <typename KeyAt>
    FirstPositionByKey (int count, KeyAt&& keyAt)
    {
        entries.reserve ((size_t) std::max (count, 0));
        for (int position = 0; position < count; ++position)
            entries.push_back ({ keyAt (position), position });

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
