#pragma once

#include "processor/HostStateBlob.h"
#include "support/StateBlob.h"

#include <string>
#include <vector>

// Damaged copies of a real state's text, one for each way a blob once hung, crashed or
// stalled the restore, and the words of the reason it is refused with.
struct HostileStateBlob
{
    const char* what;
    juce::MemoryBlock blob;
    const char* reason;
};

inline std::string repeated (const std::string& piece, int times)
{
    std::string result;
    result.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += piece;
    return result;
}

inline std::vector<HostileStateBlob> hostileStateBlobsFrom (const std::string& valid)
{
    const auto at = [&valid] (const char* marker, size_t offset = 0) { return valid.find (marker) + offset; };
    const auto inserted = [&valid] (size_t position, const std::string& bytes)
    {
        auto text = valid;
        text.insert (position, bytes);
        return frameAroundBytes (text);
    };

    const auto firstValue = at ("value=\"", 7);
    const auto firstParam = at ("<PARAM");
    const auto afterFirstParamTag = at ("<PARAM", 6);
    const auto afterRootTag = at ("<QuorindHalvoFreeParameters", 27);

    std::string numbered;
    for (int i = 0; i < 50000; ++i)
        numbered += " x" + std::to_string (i) + "=\"1\"";
    std::string sixtyOneMore;  // than the root's four
    for (int i = 0; i < 61; ++i)
        sixtyOneMore += " y" + std::to_string (i) + "=\"1\"";

    return {
        { "33 BB A6 in a value (the reader spun)", inserted (firstValue, "\x33\xBB\xA6"), "not valid UTF-8" },
        { "40,000 x BC 61 BE before the first PARAM (the stack overflowed)",
          inserted (firstParam, repeated ("\xBC\x61\xBE", 40000)), "not valid UTF-8" },
        { "an overlong NUL in a value", inserted (firstValue, "\xC0\x80"), "not valid UTF-8" },
        { "a surrogate in a value", inserted (firstValue, "\xED\xA0\x80"), "not valid UTF-8" },
        { "a value cut inside a character", inserted (firstValue, "\xE2\x82"), "not valid UTF-8" },
        { "50,000 attributes on a PARAM", inserted (afterFirstParamTag, numbered), "more than 64 attributes" },
        { "65 attributes on the root", inserted (afterRootTag, sixtyOneMore), "more than 64 attributes" },
        { "200,000 character references", inserted (firstValue, repeated ("&#65;", 200000)), "character references" },
        { "one character reference past the limit",
          inserted (firstValue, repeated ("&#65;", (int) maxHostStateCharacterReferences + 1)), "character references" },
        { "text one byte past the limit", inserted (firstParam, std::string (maxHostStateTextBytes + 1 - valid.size(), ' ')), "bytes" },
        { "a reference to NUL", inserted (firstValue, "&#0;"), "starts no known entity" },
        { "a reference to a surrogate", inserted (firstValue, "&#xD800;"), "starts no known entity" },
        { "a reference past U+10FFFF", inserted (firstValue, "&#x110000;"), "starts no known entity" },
        { "an undeclared entity", inserted (firstValue, "&nbsp;"), "starts no known entity" },
        { "a bare ampersand", inserted (firstValue, "R&B"), "starts no known entity" },
    };
}
