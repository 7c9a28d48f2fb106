#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// True when the bytes are well-formed UTF-8: no overlong forms (such as C0 80 for NUL), no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool isValidUtf8 (const char* text, size_t numBytes);

// The text of bytes from outside: UTF-16 when they start with its byte-order mark, else
// UTF-8 (its byte-order mark skipped), or nothing when they are not valid UTF-8. The
// framework would read other bytes as another encoding, or, handed them as UTF-8,
// misread them.
std::optional<juce::String> decodeText (const void* data, size_t numBytes);
