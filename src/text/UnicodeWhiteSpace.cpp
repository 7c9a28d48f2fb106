#include "text/UnicodeWhiteSpace.h"

#include <algorithm>
#include <iterator>

namespace
{
struct CodePointRange
{
    juce::juce_wchar first, last;
};

constexpr CodePointRange whiteSpaceRanges[] {
    { 0x0009, 0x000D }, { 0x0020, 0x0020 }, { 0x0085, 0x0085 }, { 0x00A0, 0x00A0 },
    { 0x1680, 0x1680 }, { 0x2000, 0x200A }, { 0x2028, 0x2029 }, { 0x202F, 0x202F },
    { 0x205F, 0x205F }, { 0x3000, 0x3000 },
};

juce::String::CharPointerType startOfText (const juce::String& text)
{
    auto start = text.getCharPointer();
    while (isUnicodeWhiteSpace (*start))
        ++start;
    return start;
}
} // namespace

bool isUnicodeWhiteSpace (juce::juce_wchar c) noexcept
{
    return std::any_of (std::begin (whiteSpaceRanges), std::end (whiteSpaceRanges),
                        [c] (const CodePointRange& range) { return c >= range.first && c <= range.last; });
}

juce::String trimUnicodeWhiteSpace (const juce::String& text)
{
    const auto start = startOfText (text);
    auto end = start;

    for (auto p = start; ! p.isEmpty();)
        if (! isUnicodeWhiteSpace (p.getAndAdvance()))
            end = p;

    if (start == text.getCharPointer() && end.isEmpty())
        return text;

    return { start, end };
}

juce::String trimUnicodeWhiteSpaceAtStart (const juce::String& text)
{
    const auto start = startOfText (text);
    return start == text.getCharPointer() ? text : juce::String (start);
}
