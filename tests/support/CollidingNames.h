#pragma once

#include <juce_core/juce_core.h>

// Distinct names that all share one hash of the framework's strings, whose hash is the
// polynomial with multiplier 101 over the code points: "a\u0400" and "b\u039b" hash alike
// (97 * 101 + 1024 == 98 * 101 + 923), so every string of `blocks` such pairs does too,
// and so does any common prefix put before them. Up to 2^blocks names.
inline juce::StringArray makeCollidingNames (int count, int blocks)
{
    jassert (blocks < 31 && count <= (1 << blocks));

    const juce::String pairs[] { juce::String::fromUTF8 ("a\xd0\x80"), juce::String::fromUTF8 ("b\xce\x9b") };
    juce::StringArray names;
    names.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
    {
        juce::String name;
        for (int bit = blocks; --bit >= 0;)
            name += pairs[(i >> bit) & 1];
        names.add (name);
    }

    return names;
}
