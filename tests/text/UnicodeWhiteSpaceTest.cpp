#include <gtest/gtest.h>

#include "support/ScopedLocale.h"
#include "support/WhiteSpaceCharacters.h"
#include "text/UnicodeWhiteSpace.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

// The set is Unicode's White_Space, no more and no less; every character a locale's
// iswspace counts, in the "C" locale and a UTF-8 one, is in it: so a text one of them
// trimmed trims to the same text again.
TEST (UnicodeWhiteSpaceTest, HoldsEveryCharacterALocaleCountsAsWhiteSpace)
{
    const auto listed = [] (juce::juce_wchar c)
    {
        return std::find (std::begin (whiteSpaceCharacters), std::end (whiteSpaceCharacters), c) != std::end (whiteSpaceCharacters);
    };

    for (juce::juce_wchar c = 0; c < 0x110000; ++c)
        EXPECT_EQ (isUnicodeWhiteSpace (c), listed (c)) << "U+" << juce::String::toHexString ((int) c);

    for (const auto* name : { "C", "C.UTF-8" })
    {
        const ScopedLocale locale (name);
        if (! locale.isSet())
            GTEST_SKIP() << "no " << name << " locale on this system";

        for (juce::juce_wchar c = 0; c < 0x110000; ++c)
        {
            if (std::iswspace ((wint_t) c) != 0)
            {
                EXPECT_TRUE (isUnicodeWhiteSpace (c)) << name << ": U+" << juce::String::toHexString ((int) c);
            }
        }
    }
}

TEST (UnicodeWhiteSpaceTest, TrimsTheSameInEveryLocale)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
        const char* trimmedAtStart;
    };

    const Case cases[] {
        { "", "", "" },
        { "Foo", "Foo", "Foo" },
        { " \t Foo \r\n", "Foo", "Foo \r\n" },
        { "\xe3\x80\x80" "Foo\xe3\x80\x80", "Foo", "Foo\xe3\x80\x80" },
        { "Foo\xe2\x80\xa8\xe2\x80\x80\xe1\x9a\x80\xc2\xa0", "Foo", "Foo\xe2\x80\xa8\xe2\x80\x80\xe1\x9a\x80\xc2\xa0" },
        { "A\xe3\x80\x80" "B", "A\xe3\x80\x80" "B", "A\xe3\x80\x80" "B" },
        { "Foo\xe2\x80\x8b", "Foo\xe2\x80\x8b", "Foo\xe2\x80\x8b" },
        { "\xc2\x85\xe2\x80\xaf", "", "" },
    };

    for (const auto* name : { "C", "C.UTF-8" })
    {
        const ScopedLocale locale (name);
        if (! locale.isSet())
            GTEST_SKIP() << "no " << name << " locale on this system";

        for (const auto& c : cases)
        {
            const auto text = juce::String::fromUTF8 (c.text);
            EXPECT_EQ (trimUnicodeWhiteSpace (text), juce::String::fromUTF8 (c.trimmed)) << name << ": " << c.text;
            EXPECT_EQ (trimUnicodeWhiteSpaceAtStart (text), juce::String::fromUTF8 (c.trimmedAtStart)) << name << ": " << c.text;
        }
    }
}
