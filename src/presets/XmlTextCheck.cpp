/*
 * Checks UTF-8 XML text in one forward pass before any parser sees it. checkXmlText refuses
 * oversized or null input, then hands a string_view to XmlTextScanner. Its scan alternates between
 * the run of text up to the next '<' and one piece of markup, which readMarkup sorts by prefix:
 * skipped, refused, or read as a tag. Start tags push their name onto openElements and end tags
 * must match the top, so the stack's size is the current depth. All members share one position in
 * the text, and the first failure ends the scan.
 */
#include "presets/XmlTextCheck.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// Only these four characters count as space, so any other character before or after the root
// element is refused as text outside it.
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the text from start to end, one piece of markup at a time.
class XmlTextScanner
{
public:
    XmlTextScanner (std::string_view textToScan, int maxDepthAllowed)
        : text (textToScan), maxDepth (maxDepthAllowed)
    {
    }

    juce::Result scan()
    {
        // The byte-order mark is skipped only at the very start; anywhere else its bytes are text
        // outside the root.
        static constexpr std::string_view byteOrderMark { "\xEF\xBB\xBF" };

        if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
            position = byteOrderMark.size();

        while (position < text.size())
        {
            const auto next = text.find ('<', position);
            const auto between = text.substr (position, (next == std::string_view::npos ? text.size() : next) - position);

            // Only text at top level is checked: "  <a/>\n" passes, "x<a/>" fails, and the content
            // inside elements is not examined.
            if (openElements.empty() && ! isAllSpace (between))
                return juce::Result::fail ("text outside the root element");

            if (next == std::string_view::npos)
                break;

            position = next;

            if (const auto piece = readMarkup(); piece.failed())
                return piece;
        }

        // back() is the innermost element still open when the text ran out.
        if (! openElements.empty())
            return juce::Result::fail ("element <" + juce::String (openElements.back().data(), openElements.back().size())
                                       + "> is never closed");
        if (! sawRoot)
            return juce::Result::fail ("no root element");

        return juce::Result::ok();
    }

private:
    static bool isAllSpace (std::string_view piece)
    {
        for (const char c : piece)
            if (! isSpace (c))
                return false;
        return true;
    }

    bool startsWith (std::string_view prefix) const   { return text.substr (position, prefix.size()) == prefix; }

    // Moves past the terminator; false when the text ends first.
    bool skipPast (std::string_view terminator)
    {
        const auto found = text.find (terminator, position);
        if (found == std::string_view::npos)
            return false;
        position = found + terminator.size();
        return true;
    }

    void skipSpace()
    {
        while (position < text.size() && isSpace (text[position]))
            ++position;
    }

    std::string_view readName()
    {
        const auto start = position;
        // A name stops at space or any of / > = < " ', so it may be empty when one of those comes
        // first.
        while (position < text.size() && ! isSpace (text[position]) && std::strchr ("/>=<\"'", text[position]) == nullptr)
            ++position;
        return text.substr (start, position - start);
    }

    // At a '<': a processing instruction, comment, character data, end tag or element.
    juce::Result readMarkup()
    {
        if (startsWith ("<?"))
            return skipPast ("?>") ? juce::Result::ok() : juce::Result::fail ("unfinished processing instruction");
        if (startsWith ("<!--"))
            return skipPast ("-->") ? juce::Result::ok() : juce::Result::fail ("unfinished comment");
        if (startsWith ("<![CDATA["))
        {
            if (openElements.empty())
                return juce::Result::fail ("character data outside the root element");
            return skipPast ("]]>") ? juce::Result::ok() : juce::Result::fail ("unfinished character data");
        }
        if (startsWith ("<!"))
            return juce::Result::fail ("a document type or entity declaration");
        if (startsWith ("</"))
            return readEndTag();

        return readStartTag();
    }

    juce::Result readEndTag()
    {
        position += 2;
        const auto name = readName();
        skipSpace();

        if (position >= text.size() || text[position] != '>')
            return juce::Result::fail ("unfinished end tag");
        ++position;

        // Names compare byte for byte, so "<a></A>" fails.
        if (openElements.empty() || openElements.back() != name)
            return juce::Result::fail ("end tag </" + juce::String (name.data(), name.size()) + "> without its element");

        openElements.pop_back();
        return juce::Result::ok();
    }

    juce::Result readStartTag()
    {
        ++position;
        const auto name = readName();

        if (name.empty())
            return juce::Result::fail ("a '<' that starts no element");
        // An empty stack after the root was seen means the root has closed, so this is a second
        // root.
        if (openElements.empty() && sawRoot)
            return juce::Result::fail ("more than one root element");
        // Checked before the push, and self-closing elements count too: with maxDepth 1,
        // "<a><b/></a>" fails at b, since one element is already open.
        if ((int) openElements.size() >= maxDepth)
            return juce::Result::fail ("elements nested deeper than " + juce::String (maxDepth) + " levels");

        sawRoot = true;

        for (;;)
        {
            skipSpace();

            if (position >= text.size())
                return juce::Result::fail ("unfinished tag <" + juce::String (name.data(), name.size()) + ">");

            if (text[position] == '>')
            {
                ++position;
                // The stored names are views into the caller's text, which must stay alive while
                // the scan runs.
                openElements.push_back (name);
                return juce::Result::ok();
            }

            if (startsWith ("/>"))
            {
                // A self-closing element pushes nothing, so it needs no end tag.
                position += 2;
                return juce::Result::ok();
            }

            if (const auto attribute = readAttribute(); attribute.failed())
                return attribute;
        }
    }

    juce::Result readAttribute()
    {
        // An empty name means the tag holds a stray '=', quote or '<' where an attribute should
        // start.
        if (readName().empty())
            return juce::Result::fail ("a malformed attribute");

        skipSpace();
        if (position >= text.size() || text[position] != '=')
            return juce::Result::fail ("an attribute without a value");
        ++position;
        skipSpace();

        if (position >= text.size() || (text[position] != '"' && text[position] != '\''))
            return juce::Result::fail ("an attribute value without quotes");

        const char quote = text[position++];
        const auto end = text.find (quote, position);

        if (end == std::string_view::npos)
            return juce::Result::fail ("an unfinished attribute value");
        // Only the value up to its closing quote is searched, so "a='x>y'" passes.
        if (text.substr (position, end - position).find ('<') != std::string_view::npos)
            return juce::Result::fail ("a '<' inside an attribute value");

        position = end + 1;
        return juce::Result::ok();
    }

    std::string_view text;
    int maxDepth;
    size_t position = 0;
    bool sawRoot = false;
    std::vector<std::string_view> openElements;
};
} // namespace

juce::Result checkXmlText (const char* utf8, size_t numBytes, const XmlTextLimits& limits)
{
    // The size is checked first, so a null pointer fails on size when numBytes is over the limit
    // and as "no root element" otherwise.
    if (numBytes > limits.maxBytes)
        return juce::Result::fail ("more than " + juce::String ((juce::int64) limits.maxBytes) + " bytes");

    if (utf8 == nullptr)
        return juce::Result::fail ("no root element");

    return XmlTextScanner ({ utf8, numBytes }, limits.maxDepth).scan();
}
