#include "text/XmlTextCheck.h"
#include "text/TextDecoding.h"

#include <algorithm>
#include <cstring>

namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "more than 1 byte", "more than 64 bytes".
juce::String moreThan (size_t limit, const char* thing)
{
    return "more than " + juce::String ((juce::int64) limit) + " " + thing + (limit == 1 ? "" : "s");
}

// A character or entity reference at the start of some text: how many bytes it takes
// and the character it stands for; a length of 0 when the text starts with none.
struct Reference
{
    size_t length = 0;
    juce::uint32 codePoint = 0;
};

// The longest reference read, '&' and ';' included: leading zeros beyond this are not
// worth accepting, and the search for the ';' stays short whatever follows a stray '&'.
constexpr size_t maxReferenceBytes = 16;

bool isAllowedCodePoint (juce::uint32 c)
{
    return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

Reference readReference (std::string_view text)
{
    const auto end = text.substr (0, maxReferenceBytes).find (';');
    if (text.empty() || text[0] != '&' || end == std::string_view::npos || end < 2)
        return {};

    const auto body = text.substr (1, end - 1);
    const auto length = end + 1;

    // The framework's reader takes the predefined entities in any letter case.
    static constexpr std::pair<std::string_view, char> predefined[] {
        { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
    };
    for (const auto& [name, character] : predefined)
        if (std::equal (body.begin(), body.end(), name.begin(), name.end(),
                        [] (char a, char b) { return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) a) == b; }))
            return { length, (juce::uint32) character };

    if (body[0] != '#' || body.size() < 2)
        return {};

    const bool hex = body[1] == 'x' || body[1] == 'X';
    const auto digits = body.substr (hex ? 2 : 1);
    if (digits.empty())
        return {};

    juce::uint32 codePoint = 0;
    for (const char c : digits)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c)
                              : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return {};
        codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) digit;
        if (codePoint > 0x10FFFF)
            return {};
    }

    return isAllowedCodePoint (codePoint) ? Reference { length, codePoint } : Reference {};
}

// A name from the checked text, which is UTF-8, for a reason a person reads.
juce::String textOf (std::string_view name)
{
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

// Reads the text from start to end, one piece of markup at a time.
class XmlTextScanner
{
public:
    XmlTextScanner (std::string_view textToScan, const XmlTextLimits& limitsToApply, const XmlStartTagVisitor& startTagVisitor)
        : text (textToScan), limits (limitsToApply), visitor (startTagVisitor)
    {
    }

    juce::Result scan()
    {
        static constexpr std::string_view byteOrderMark { "\xEF\xBB\xBF" };

        if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
            position = byteOrderMark.size();

        while (position < text.size())
        {
            const auto next = text.find ('<', position);
            const auto between = text.substr (position, (next == std::string_view::npos ? text.size() : next) - position);

            if (openElements.empty() && ! isAllSpace (between))
                return juce::Result::fail ("text outside the root element");

            if (const auto references = checkReferences (between); references.failed())
                return references;

            if (next == std::string_view::npos)
                break;

            position = next;

            if (const auto piece = readMarkup(); piece.failed())
                return piece;
        }

        if (! openElements.empty())
            return juce::Result::fail ("element <" + textOf (openElements.back())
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

    // Every '&' in a piece of text or an attribute value starts a reference, and all of
    // them together stay within the limit.
    juce::Result checkReferences (std::string_view piece)
    {
        for (auto ampersand = piece.find ('&'); ampersand != std::string_view::npos; ampersand = piece.find ('&', ampersand + 1))
        {
            if (readReference (piece.substr (ampersand)).length == 0)
                return juce::Result::fail ("an '&' that starts no known entity or character reference");
            if (++numReferences > limits.maxCharacterReferences)
                return juce::Result::fail (moreThan (limits.maxCharacterReferences, "character reference"));
        }
        return juce::Result::ok();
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

        if (openElements.empty() || openElements.back() != name)
            return juce::Result::fail ("end tag </" + textOf (name) + "> without its element");

        openElements.pop_back();
        return juce::Result::ok();
    }

    juce::Result readStartTag()
    {
        ++position;
        const auto name = readName();

        if (name.empty())
            return juce::Result::fail ("a '<' that starts no element");
        if (openElements.empty() && sawRoot)
            return juce::Result::fail ("more than one root element");
        if ((int) openElements.size() >= limits.maxDepth)
            return juce::Result::fail ("elements nested deeper than " + juce::String (limits.maxDepth) + " levels");

        sawRoot = true;
        attributes.clear();

        for (;;)
        {
            skipSpace();

            if (position >= text.size())
                return juce::Result::fail ("unfinished tag <" + textOf (name) + ">");

            if (text[position] == '>')
            {
                ++position;
                visitStartTag (name);
                openElements.push_back (name);
                return juce::Result::ok();
            }

            if (startsWith ("/>"))
            {
                position += 2;
                visitStartTag (name);
                return juce::Result::ok();
            }

            if (attributes.size() >= limits.maxAttributesPerElement)
                return juce::Result::fail (moreThan (limits.maxAttributesPerElement, "attribute") + " on <" + textOf (name) + ">");

            if (const auto attribute = readAttribute(); attribute.failed())
                return attribute;
        }
    }

    void visitStartTag (std::string_view name)
    {
        if (visitor)
            visitor ((int) openElements.size() + 1, name, attributes);
    }

    juce::Result readAttribute()
    {
        const auto name = readName();
        if (name.empty())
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
        const auto value = text.substr (position, end - position);
        if (value.find ('<') != std::string_view::npos)
            return juce::Result::fail ("a '<' inside an attribute value");
        if (const auto references = checkReferences (value); references.failed())
            return references;

        attributes.push_back ({ name, value });
        position = end + 1;
        return juce::Result::ok();
    }

    std::string_view text;
    const XmlTextLimits& limits;
    const XmlStartTagVisitor& visitor;
    size_t position = 0;
    size_t numReferences = 0;
    bool sawRoot = false;
    std::vector<std::string_view> openElements;
    std::vector<XmlAttributeText> attributes;  // of the start tag being read
};
} // namespace

juce::Result checkXmlText (const char* utf8, size_t numBytes, const XmlTextLimits& limits, const XmlStartTagVisitor& visitor)
{
    if (numBytes > limits.maxBytes)
        return juce::Result::fail (moreThan (limits.maxBytes, "byte"));

    if (utf8 == nullptr)
        return juce::Result::fail ("no root element");

    if (! isValidUtf8 (utf8, numBytes))
        return juce::Result::fail ("text that is not valid UTF-8");

    return XmlTextScanner ({ utf8, numBytes }, limits, visitor).scan();
}

void appendUnescapedXmlText (std::string_view escaped, std::string& out)
{
    out.reserve (out.size() + escaped.size());

    for (size_t position = 0; position < escaped.size();)
    {
        const auto ampersand = std::min (escaped.find ('&', position), escaped.size());
        out.append (escaped.substr (position, ampersand - position));
        position = ampersand;

        if (position < escaped.size())
        {
            const auto reference = readReference (escaped.substr (position));
            jassert (reference.length > 0);  // only text that passed the check comes here
            appendUtf8 (reference.codePoint, out);
            position += std::max<size_t> (reference.length, 1);
        }
    }
}
