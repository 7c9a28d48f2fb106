#include <gtest/gtest.h>

#include "text/TextDecoding.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The framework makes strings of raw UTF-8 from the system (file names, the working folder,
// HOME, the command line). A byte that is not UTF-8 must never turn the name into another
// valid name: each maximal ill-formed subpart reads as one U+FFFD, which names no file the
// user has, never as a control character, and never ends the text early.
namespace
{
// '?' in an expected text stands for U+FFFD.
struct RawCase
{
    const char* what;
    std::string raw;
    std::string expected;
};

const std::vector<RawCase> rawCases {
    { "valid two- and four-byte characters", "Caf\xC3\xA9 \xF0\x9F\x8E\xBB", "Caf\xC3\xA9 \xF0\x9F\x8E\xBB" },
    { "valid edges and U+FFFD itself", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD",
      "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF?" },
    { "overlong NUL", "a\xC0\x80" "b", "a??b" },
    { "overlong A", "Pad\xC1\x81", "Pad??" },
    { "overlong three-byte slash", "\xE0\x80\xAF" "x", "???x" },
    { "overlong four-byte", "\xF0\x80\x80\xAF", "????" },
    { "stray continuation", "a\x80zz", "a?zz" },
    { "two stray continuations", "\xBF\x80", "??" },
    { "three-byte cut short in the middle", "cwd\xE9x", "cwd?x" },
    { "four-byte cut short in the middle", "\xF0\x9F\x8Ex", "?x" },
    { "cut short before another lead", "\xE2\x82\xC3\xA9", "?\xC3\xA9" },
    { "two-byte cut short at the end", "end\xC3", "end?" },
    { "three-byte cut short at the end", "Cut \xE2\x82", "Cut ?" },
    { "four-byte cut short at the end", "\xF0\x9F\x8E", "?" },
    { "high surrogate", "\xED\xA0\x80x", "???x" },
    { "low surrogate", "\xED\xBF\xBF", "???" },
    { "above U+10FFFF", "\xF4\x90\x80\x80", "????" },
    { "lead byte F5", "\xF5\x80\x80\x80", "????" },
    { "lone 80", "\x80", "?" },
    { "lone E9", "\xE9", "?" },
    { "lone FF", "x\xFFy", "x?y" },
    { "a long run of overlong NULs", [] { std::string s; for (int i = 0; i < 40; ++i) s += "\xC0\x80"; return s; }(),
      std::string (80, '?') },
};

std::string withReplacements (const std::string& expected)
{
    std::string bytes;
    for (const char c : expected)
        bytes += c == '?' ? std::string ("\xEF\xBF\xBD") : std::string (1, c);
    return bytes;
}

std::string bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The text is well-formed and its bytes are what its own measure says.
void expectSound (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    EXPECT_EQ (std::strlen (raw), text.getNumBytesAsUTF8());
    EXPECT_TRUE (isValidUtf8 (raw, std::strlen (raw)));
}
} // namespace

TEST (RawUtf8StringTest, EachIllFormedSubpartReadsAsOneReplacementCharacter)
{
    for (const auto& c : rawCases)
    {
        SCOPED_TRACE (c.what);

        // Exactly as many bytes as the text holds, without a terminator, so that a read past
        // the length shows under the address sanitizer.
        const std::vector<char> exact (c.raw.begin(), c.raw.end());

        const juce::String fromPointer { juce::CharPointer_UTF8 (c.raw.c_str()) };
        const auto fromLength = juce::String::fromUTF8 (exact.data(), (int) exact.size());
        const juce::String fromStdString { c.raw };
        const auto expectedBytes = withReplacements (c.expected);

        for (const auto* text : { &fromPointer, &fromLength, &fromStdString })
        {
            EXPECT_EQ (bytesOf (*text), expectedBytes);
            expectSound (*text);
        }

        // A character limit counts each replacement as one character.
        const auto expected = juce::String::fromUTF8 (expectedBytes.data(), (int) expectedBytes.size());
        for (int limit = 0; limit <= expected.length(); ++limit)
            EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (c.raw.c_str()), (size_t) limit), expected.substring (0, limit)) << limit;
    }
}

namespace
{
// Every way of appending raw bytes to a String reads them as a String made of them would.
// Each gets the text with its terminator and its exact bytes without one.
struct RawAppend
{
    const char* what;
    std::function<void (juce::String&, const std::string& raw, const std::vector<char>& exact)> append;
};

const RawAppend rawAppends[] {
    { "operator+= (const char*)", [] (auto& text, auto& raw, auto&) { text += raw.c_str(); } },
    { "operator<< (const char*)", [] (auto& text, auto& raw, auto&) { text << raw.c_str(); } },
    { "operator<< (std::string)", [] (auto& text, auto& raw, auto&) { text << raw; } },
    { "operator+ (String, const char*)", [] (auto& text, auto& raw, auto&) { text = text + raw.c_str(); } },
    { "operator+ (String, std::string)", [] (auto& text, auto& raw, auto&) { text = text + raw; } },
    { "appendCharPointer (UTF-8 pointer)",
      [] (auto& text, auto& raw, auto&) { text.appendCharPointer (juce::CharPointer_UTF8 (raw.c_str())); } },
    { "appendCharPointer (UTF-8 start and end)",
      [] (auto& text, auto&, auto& exact)
      { text.appendCharPointer (juce::CharPointer_UTF8 (exact.data()), juce::CharPointer_UTF8 (exact.data() + exact.size())); } },
};
} // namespace

TEST (RawUtf8StringTest, AppendedRawBytesReadAsAStringOfThemWould)
{
    for (const std::string prefix : { "", "Caf\xC3\xA9 " })
    {
        for (const auto& c : rawCases)
        {
            const std::vector<char> exact (c.raw.begin(), c.raw.end());
            const auto expectedBytes = prefix + withReplacements (c.expected);
            const auto expected = juce::String::fromUTF8 (expectedBytes.data(), (int) expectedBytes.size());

            for (const auto& way : rawAppends)
            {
                SCOPED_TRACE (std::string (way.what) + ", " + c.what + (prefix.empty() ? "" : ", after text"));
                auto text = juce::String::fromUTF8 (prefix.data(), (int) prefix.size());
                way.append (text, c.raw, exact);

                EXPECT_EQ (bytesOf (text), expectedBytes);
                expectSound (text);
                // Stepping over a character reads no further than its bytes.
                EXPECT_EQ (text.substring (1), expected.substring (1));
            }
        }
    }
}

// A char appended alone is a whole text: a byte above 0x7F is no character by itself.
TEST (RawUtf8StringTest, ACharAppendedAloneIsReadAsAWholeText)
{
    const std::pair<char, const char*> cases[] { { 'A', "xA" }, { '\x7F', "x\x7F" }, { '\x80', "x?" }, { '\xC3', "x?" }, { '\xFF', "x?" } };

    for (const auto& [byte, expected] : cases)
    {
        SCOPED_TRACE ((int) (unsigned char) byte);
        juce::String appended ("x"), streamed ("x");
        appended += byte;
        streamed << byte;

        for (const auto* text : { &appended, &streamed })
        {
            EXPECT_EQ (bytesOf (*text), withReplacements (expected));
            expectSound (*text);
        }
    }
}

TEST (RawUtf8StringTest, ALengthThatCutsASequenceReadsItAsCutShort)
{
    const char bytes[] = "Caf\xC3\xA9";
    EXPECT_EQ (bytesOf (juce::String::fromUTF8 (bytes, 4)), "Caf\xEF\xBF\xBD");
    EXPECT_EQ (bytesOf (juce::String::fromUTF8 (bytes, 5)), "Caf\xC3\xA9");
}

// The system's names reach the framework by that conversion.
using RawUtf8SystemNamesTest = TempHomeTest;

TEST_F (RawUtf8SystemNamesTest, HomeAndWorkingFolderReadWithReplacements)
{
    const auto parent = home.getFullPathName().toStdString();

    for (const auto& [raw, expected] : { std::pair<std::string, std::string> { "cwd\xE9x", "cwd?x" }, { "a\x80zz", "a?zz" } })
    {
        const auto folder = parent + "/" + raw;
        ASSERT_EQ (::mkdir (folder.c_str(), 0700), 0);

        ASSERT_EQ (::setenv ("HOME", folder.c_str(), 1), 0);
        EXPECT_EQ (bytesOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()), parent + "/" + withReplacements (expected));

        const auto previous = juce::File::getCurrentWorkingDirectory();
        ASSERT_EQ (::chdir (folder.c_str()), 0);
        EXPECT_EQ (bytesOf (juce::File::getCurrentWorkingDirectory().getFullPathName()), parent + "/" + withReplacements (expected));
        ASSERT_TRUE (previous.setAsCurrentWorkingDirectory());

        ASSERT_EQ (::rmdir (folder.c_str()), 0);
    }
}
