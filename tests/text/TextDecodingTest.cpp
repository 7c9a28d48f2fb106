#include <gtest/gtest.h>

#include "text/TextDecoding.h"

#include <optional>
#include <string>

namespace
{
std::string printable (const std::string& bytes)
{
    std::string shown;
    for (const auto byte : bytes)
        shown += juce::String::toHexString ((int) (unsigned char) byte).paddedLeft ('0', 2).toStdString() + " ";
    return shown;
}
} // namespace

// UTF-16 is read with its pairs joined; anything a UTF-16 reader must refuse (a surrogate
// without its partner, half a unit) makes the text unreadable, as invalid UTF-8 does. So
// does a NUL in either: the text would end at it, and whatever follows would be lost.
TEST (TextDecodingTest, BytesReadAsTheirByteOrderMarkSays)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::optional<std::string> utf8;
    };

    const std::string note = "\xF0\x9F\x8E\xB5"; // U+1F3B5, the pair D83C DFB5

    const Case cases[] {
        { "big-endian", std::string ("\xFE\xFF\x00\x41\x00\xE9", 6), "A\xC3\xA9" },
        { "little-endian", std::string ("\xFF\xFE\x41\x00\xE9\x00", 6), "A\xC3\xA9" },
        { "a pair, big-endian", std::string ("\xFE\xFF\xD8\x3C\xDF\xB5\x00\x21", 8), note + "!" },
        { "a pair, little-endian", std::string ("\xFF\xFE\x3C\xD8\xB5\xDF", 6), note },
        { "the last code point", std::string ("\xFE\xFF\xDB\xFF\xDF\xFF", 6), "\xF4\x8F\xBF\xBF" },
        { "around the surrogates", std::string ("\xFF\xFE\xFF\xD7\x00\xE0\xFD\xFF", 8), "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD" },
        { "the mark only, big-endian", "\xFE\xFF", "" },
        { "the mark only, little-endian", "\xFF\xFE", "" },
        { "a lone high surrogate at the end", std::string ("\xFE\xFF\x00\x41\xD8\x3C", 6), std::nullopt },
        { "a lone high surrogate before a letter", std::string ("\xFE\xFF\xD8\x3C\x00\x41", 6), std::nullopt },
        { "two high surrogates", std::string ("\xFE\xFF\xD8\x3C\xD8\x3C\xDF\xB5", 8), std::nullopt },
        { "a lone low surrogate", std::string ("\xFF\xFE\xB5\xDF", 4), std::nullopt },
        { "a reversed pair", std::string ("\xFE\xFF\xDF\xB5\xD8\x3C", 6), std::nullopt },
        { "an odd length", std::string ("\xFE\xFF\x00\x41\x00", 5), std::nullopt },
        { "the mark and one byte", std::string ("\xFF\xFE\x41", 3), std::nullopt },
        { "UTF-8", "A\xC3\xA9" + note, "A\xC3\xA9" + note },
        { "UTF-8 with its mark", "\xEF\xBB\xBF" "A", "A" },
        { "nothing", "", "" },
        { "one byte of a mark", "\xFE", std::nullopt },
        { "a pair kept apart in UTF-8", "\xED\xA0\xBC\xED\xBE\xB5", std::nullopt },
        { "Latin-1", "Caf\xE9", std::nullopt },
        { "a NUL between lines", std::string ("F:A\r\n\0\r\nF:B", 11), std::nullopt },
        { "a NUL at the end", std::string ("A\0", 2), std::nullopt },
        { "a NUL after the mark", std::string ("\xEF\xBB\xBF\0", 4), std::nullopt },
        { "a U+0000 unit, big-endian", std::string ("\xFE\xFF\x00\x41\x00\x00\x00\x42", 8), std::nullopt },
        { "a U+0000 unit, little-endian", std::string ("\xFF\xFE\x41\x00\x00\x00", 6), std::nullopt },
        { "a zero byte in a unit", std::string ("\xFF\xFE\x00\x4E", 4), "\xE4\xB8\x80" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = decodeText (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text.has_value(), c.utf8.has_value()) << printable (c.bytes);

        if (text.has_value() && c.utf8.has_value())
        {
            EXPECT_EQ (printable (text->toStdString()), printable (*c.utf8));
        }
    }
}
