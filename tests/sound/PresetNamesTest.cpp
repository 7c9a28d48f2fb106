#include "sound/PresetNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Text from code points, as a juce::String holds them (surrogates and values past U+10FFFF
// included, as a decoder that works one UTF-16 unit at a time leaves them).
juce::String fromCodePoints (std::vector<juce::juce_wchar> codePoints)
{
    codePoints.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (codePoints.data()));
}

juce::String times (int count, juce::juce_wchar character)
{
    return juce::String::repeatedString (juce::String::charToString (character), count);
}

constexpr int cap = maxPresetTextLength;
} // namespace

TEST (PresetNames, TextsAreCutToTheCapByWholeCharactersAndMadeSafeForXml)
{
    const juce::juce_wchar emoji = 0x1F3B5;
    const auto pair = fromCodePoints ({ 0xD83C, 0xDFB5 });

    struct Case { const char* what; juce::String text; juce::String expected; };
    const Case cases[] {
        { "empty", {}, {} },
        { "at the cap", times (cap, 'a'), times (cap, 'a') },
        { "one past the cap", times (cap + 1, 'a'), times (cap, 'a') },
        { "a million past the cap", times (1000000, 'a'), times (cap, 'a') },
        { "four-byte characters", times (cap + 3, 0x10FFFF), times (cap, 0x10FFFF) },
        { "a two-byte character last", times (cap - 1, 'a') + juce::String::fromUTF8 ("\xc3\xa9z"),
          times (cap - 1, 'a') + juce::String::fromUTF8 ("\xc3\xa9") },
        { "a surrogate pair, joined", "x" + pair + "y", "x" + juce::String::charToString (emoji) + "y" },
        { "a surrogate pair across the cap", times (cap - 1, 'a') + pair + "z", times (cap - 1, 'a') + juce::String::charToString (emoji) },
        { "a lone high surrogate", fromCodePoints ({ 'a', 0xD800, 'b' }), fromCodePoints ({ 'a', 0xFFFD, 'b' }) },
        { "a lone low surrogate", fromCodePoints ({ 0xDC00, 0xD800 }), fromCodePoints ({ 0xFFFD, 0xFFFD }) },
        { "past U+10FFFF", fromCodePoints ({ 0x110000, 'c' }), fromCodePoints ({ 0xFFFD, 'c' }) },
        { "line breaks and controls stay", "a\r\n\t\x01z", "a\r\n\t\x01z" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makeBoundedPresetText (c.text), c.expected) << c.what;
}

TEST (PresetNames, ANameIsOneLineAndBounded)
{
    EXPECT_EQ (makeSingleLinePresetName ("Two\r\nLines\rand\nmore"), "Two  Lines and more");
    EXPECT_EQ (makeSingleLinePresetName (times (cap, '\n') + "tail"), times (cap, ' '));
}
