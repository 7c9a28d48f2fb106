#include "text/TextDecoding.h"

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

std::optional<juce::String> decodeText (const void* data, size_t numBytes)
{
    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, (int) numBytes);

    const auto* text = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    if (! isValidUtf8 (text, numBytes))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) numBytes);
}
