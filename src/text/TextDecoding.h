#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <string>

// True when the bytes are well-formed UTF-8: no overlong forms (such as C0 80 for NUL), no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool isValidUtf8 (const char* text, size_t numBytes);

// The two halves of a UTF-16 surrogate pair, which stand for no character alone.
inline bool isHighSurrogate (juce::uint32 c) noexcept   { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate (juce::uint32 c) noexcept    { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point a high surrogate and the low one after it stand for together.
inline juce::uint32 joinSurrogatePair (juce::uint32 high, juce::uint32 low) noexcept
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends the UTF-8 form of a code point that is neither a surrogate nor above U+10FFFF.
void appendUtf8 (juce::uint32 codePoint, std::string& out);

// The text of bytes from outside: UTF-16 in either byte order when they start with its
// byte-order mark, else UTF-8 (its byte-order mark skipped); nothing when they are not
// valid in that encoding or hold a NUL. The framework would read other bytes as another
// encoding, or, handed them as UTF-8, misread them; its UTF-16 reading keeps the two
// halves of a surrogate pair apart, which no UTF-8 reader accepts back; and its strings
// end at a NUL, so text after one would be silently lost.
std::optional<juce::String> decodeText (const void* data, size_t numBytes);
