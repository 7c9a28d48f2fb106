#include <gtest/gtest.h>

#include "support/ScopedLocale.h"
#include "text/UnicodeWhiteSpace.h"

#include <cwctype>

// Every character a locale's iswspace counts, in the "C" locale and a UTF-8 one, is in
// the set: so a text one of them trimmed trims to the same text again.
TEST (UnicodeWhiteSpaceTest, HoldsEveryCharacterALocaleCountsAsWhiteSpace)
{
    for (const auto* name : { "C", "C.UTF-8" })
    {
        const ScopedLocale locale (name);
        ASSERT_TRUE (locale.isSet()) << name;

        for (juce::juce_wchar c = 0; c < 0x110000; ++c)
        {
            if (std::iswspace ((wint_t) c) != 0)
                EXPECT_TRUE (isUnicodeWhiteSpace (c)) << name << ": U+" << juce::String::toHexString ((int) c);
        }
    }

    for (const juce::juce_wchar c : { 0x85, 0xA0, 0x2007, 0x202F })
        EXPECT_TRUE (isUnicodeWhiteSpace (c)) << juce::String::toHexString ((int) c);

    for (const juce::juce_wchar c : { 0x0, 0x8, 0xE, 0x1F, 0x21, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x3001 })
        EXPECT_FALSE (isUnicodeWhiteSpace (c)) << juce::String::toHexString ((int) c);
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
        ASSERT_TRUE (locale.isSet()) << name;

        for (const auto& c : cases)
        {
            const auto text = juce::String::fromUTF8 (c.text);
            EXPECT_EQ (trimUnicodeWhiteSpace (text), juce::String::fromUTF8 (c.trimmed)) << name << ": " << c.text;
            EXPECT_EQ (trimUnicodeWhiteSpaceAtStart (text), juce::String::fromUTF8 (c.trimmedAtStart)) << name << ": " << c.text;
        }
    }
}
