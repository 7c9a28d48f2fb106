#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The framework's binary frame of a host state around any bytes: magic, a length field
// (the text's by default), the bytes, a zero byte. The bytes need not be valid UTF-8.
inline juce::MemoryBlock frameAroundBytes (std::string_view bytes, std::optional<std::uint32_t> lengthField = {},
                                           const char* magic = "VC2!")
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt ((int) lengthField.value_or ((std::uint32_t) bytes.size()));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock frameAround (const juce::String& text, std::optional<std::uint32_t> lengthField = {},
                                      const char* magic = "VC2!")
{
    return frameAroundBytes ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }, lengthField, magic);
}

// The XML text inside a framed blob, as bytes.
inline std::string textBytesOf (const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*> (blob.getData());
    return blob.getSize() > 9 ? std::string (bytes + 8, blob.getSize() - 9) : std::string();
}

inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// <tag> repeated `levels` times, then as many </tag>.
inline juce::String nested (const juce::String& tag, int levels)
{
    return juce::String::repeatedString ("<" + tag + ">", levels) + juce::String::repeatedString ("</" + tag + ">", levels);
}
