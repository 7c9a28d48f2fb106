#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// The framework's binary frame of a host state around any text: magic, a length field
// (the text's by default), the text, a zero byte.
inline juce::MemoryBlock frameAround (const juce::String& text, std::optional<std::uint32_t> lengthField = {},
                                      const char* magic = "VC2!")
{
    const auto utf8Size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt ((int) lengthField.value_or ((std::uint32_t) utf8Size));
    out.write (text.toRawUTF8(), utf8Size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// <tag> repeated `levels` times, then as many </tag>.
inline juce::String nested (const juce::String& tag, int levels)
{
    return juce::String::repeatedString ("<" + tag + ">", levels) + juce::String::repeatedString ("</" + tag + ">", levels);
}
