#include "text/TextDecoding.h"

#include <cstring>
#include <limits>

bool isValidUtf8 (const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < numBytes)
    {
        const unsigned char lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The allowed range of the first continuation byte excludes overlong forms,
        // surrogates and code points above U+10FFFF.
        int continuations = 0;
        unsigned char low = 0x80, high = 0xBF;

        if (lead >= 0xC2 && lead <= 0xDF)       continuations = 1;
        else if (lead == 0xE0)                  { continuations = 2; low = 0xA0; }
        else if (lead >= 0xE1 && lead <= 0xEC)  continuations = 2;
        else if (lead == 0xED)                  { continuations = 2; high = 0x9F; }
        else if (lead >= 0xEE && lead <= 0xEF)  continuations = 2;
        else if (lead == 0xF0)                  { continuations = 3; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3)  continuations = 3;
        else if (lead == 0xF4)                  { continuations = 3; high = 0x8F; }
        else                                    return false;

        if (numBytes - i <= (size_t) continuations)
            return false;

        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (int k = 2; k <= continuations; ++k)
            if ((bytes[i + (size_t) k] & 0xC0) != 0x80)
                return false;

        i += (size_t) continuations + 1;
    }

    return true;
}

void appendUtf8 (juce::uint32 c, std::string& out)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xC0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xE0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3F));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
}

namespace
{
// UTF-16 code units (after the byte-order mark) as UTF-8, surrogate pairs joined, or
// nothing when they are not UTF-16 (an odd number of bytes, a high surrogate without a
// low one right after it, or a low one without a high one right before it) or hold a NUL.
std::optional<std::string> utf16ToUtf8 (const void* units, size_t numBytes, bool bigEndian)
{
    if (numBytes % 2 != 0)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (units);
    const auto unitAt = [bytes, bigEndian] (size_t index) -> juce::uint32
    {
        const auto first = bytes[2 * index], second = bytes[2 * index + 1];
        return bigEndian ? (juce::uint32) (first << 8 | second) : (juce::uint32) (second << 8 | first);
    };

    const auto numUnits = numBytes / 2;
    std::string utf8;
    utf8.reserve (numBytes);

    for (size_t i = 0; i < numUnits; ++i)
    {
        auto codePoint = unitAt (i);

        if (codePoint == 0 || isLowSurrogate (codePoint))
            return std::nullopt;

        if (isHighSurrogate (codePoint))
        {
            if (i + 1 == numUnits || ! isLowSurrogate (unitAt (i + 1)))
                return std::nullopt;

            codePoint = joinSurrogatePair (codePoint, unitAt (++i));
        }

        appendUtf8 (codePoint, utf8);
    }

    return utf8;
}
} // namespace

std::optional<juce::String> decodeText (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);

    const bool bigEndian = numBytes >= 2 && juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data);

    if (bigEndian || (numBytes >= 2 && juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
    {
        const auto utf8 = utf16ToUtf8 (text + 2, numBytes - 2, bigEndian);

        if (! utf8.has_value() || utf8->size() > (size_t) std::numeric_limits<int>::max())
            return std::nullopt;

        return juce::String::fromUTF8 (utf8->data(), (int) utf8->size());
    }

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    // Empty text may come with no buffer at all, which memchr must not see.
    if (! isValidUtf8 (text, numBytes) || (numBytes > 0 && std::memchr (text, 0, numBytes) != nullptr))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) numBytes);
}
