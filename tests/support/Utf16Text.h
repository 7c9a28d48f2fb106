#pragma once

#include <juce_core/juce_core.h>
#include <string>

// A file's bytes holding the text as UTF-16 in the given byte order, after its byte-order
// mark; characters beyond the BMP as surrogate pairs, and any surrogate the text holds
// alone written as the lone unit it is.
inline std::string utf16FileBytes (const juce::String& text, bool bigEndian)
{
    std::string bytes;
    const auto append = [&bytes, bigEndian] (juce::uint32 unit)
    {
        const auto high = (char) (unit >> 8), low = (char) (unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };

    append (0xFEFF);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (c < 0x10000)
        {
            append (c);
        }
        else
        {
            append (0xD800 + ((c - 0x10000) >> 10));
            append (0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }

    return bytes;
}
