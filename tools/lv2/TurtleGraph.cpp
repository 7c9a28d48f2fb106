#include "TurtleGraph.h"

#include <cctype>
#include <vector>

namespace
{
struct Token
{
    enum class Kind { Punctuation, Iri, String, Number, Name, Directive, End };

    Kind kind = Kind::End;
    std::string text;          // punctuation, IRI without brackets, string contents, name
    std::size_t offset = 0;
    std::size_t length = 0;
};

bool isDigit (char c) { return std::isdigit ((unsigned char) c) != 0; }
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsName (const std::string& text, std::size_t i)
{
    const char c = text[i];
    if (isSpace (c) || c == '<' || c == '>' || c == '"' || c == '\'' || c == '[' || c == ']'
        || c == '(' || c == ')' || c == ',' || c == ';' || c == '#')
        return true;
    // A full stop ends a name unless more of the name follows it.
    return c == '.' && (i + 1 >= text.size() || isSpace (text[i + 1]) || text[i + 1] == '#');
}

class Tokeniser
{
public:
    explicit Tokeniser (const std::string& source) : text (source) {}

    bool next (Token& token, std::string& error)
    {
        skipSpaceAndComments();
        token = {};
        token.offset = position;

        if (position >= text.size())
            return true;

        const char c = text[position];

        if (c == '<')
            return readIri (token, error);
        if (c == '"' || c == '\'')
            return readString (token, error);
        if (c == '@')
            return readDirective (token, error);
        if (c == '.' || c == ';' || c == ',' || c == '[' || c == ']' || c == '(' || c == ')')
        {
            if (! (c == '.' && position + 1 < text.size() && isDigit (text[position + 1])))
                return punctuation (token, 1);
        }
        if (isDigit (c) || c == '+' || c == '-' || c == '.')
            return readNumber (token, error);

        return readName (token, error);
    }

private:
    void skipSpaceAndComments()
    {
        while (position < text.size())
        {
            if (isSpace (text[position]))
                ++position;
            else if (text[position] == '#')
                while (position < text.size() && text[position] != '\n')
                    ++position;
            else
                break;
        }
    }

    // The text from the current position up to end becomes the token.
    bool take (Token& token, Token::Kind kind, std::size_t end)
    {
        token.kind = kind;
        token.text = text.substr (position, end - position);
        token.length = end - position;
        position = end;
        return true;
    }

    bool punctuation (Token& token, std::size_t length)
    {
        return take (token, Token::Kind::Punctuation, position + length);
    }

    bool fail (std::string& error, const std::string& what) const
    {
        error = what + " at offset " + std::to_string (position);
        return false;
    }

    bool readIri (Token& token, std::string& error)
    {
        const auto close = text.find ('>', position + 1);
        if (close == std::string::npos)
            return fail (error, "unterminated IRI");

        token.kind = Token::Kind::Iri;
        token.text = text.substr (position + 1, close - position - 1);
        for (const char c : token.text)
            if (isSpace (c))
                return fail (error, "space inside an IRI");
        token.length = close + 1 - position;
        position = close + 1;
        return true;
    }

    bool readString (Token& token, std::string& error)
    {
        const char quote = text[position];
        const bool isLong = text.compare (position, 3, std::string (3, quote)) == 0;
        std::size_t i = position + (isLong ? 3 : 1);
        std::string contents;

        for (;;)
        {
            if (i >= text.size())
                return fail (error, "unterminated string");

            const char c = text[i];

            if (c == '\\')
            {
                if (i + 1 >= text.size())
                    return fail (error, "unterminated string");
                const char escaped = text[i + 1];
                switch (escaped)
                {
                    case 't':  contents += '\t'; break;
                    case 'n':  contents += '\n'; break;
                    case 'r':  contents += '\r'; break;
                    case 'b':  contents += '\b'; break;
                    case 'f':  contents += '\f'; break;
                    case '"': case '\'': case '\\': contents += escaped; break;
                    default:   return fail (error, "unsupported string escape");
                }
                i += 2;
                continue;
            }

            if (isLong ? text.compare (i, 3, std::string (3, quote)) == 0 : c == quote)
            {
                i += isLong ? 3 : 1;
                break;
            }

            if (! isLong && (c == '\n' || c == '\r'))
                return fail (error, "line break inside a short string");

            contents += c;
            ++i;
        }

        // A language tag or a datatype belongs to the literal; neither changes what it reads as.
        if (i < text.size() && text[i] == '@')
        {
            ++i;
            while (i < text.size() && (std::isalnum ((unsigned char) text[i]) || text[i] == '-'))
                ++i;
        }
        else if (text.compare (i, 2, "^^") == 0)
        {
            i += 2;
            if (i < text.size() && text[i] == '<')
                i = text.find ('>', i) == std::string::npos ? text.size() : text.find ('>', i) + 1;
            else
                while (i < text.size() && ! endsName (text, i))
                    ++i;
        }

        token.kind = Token::Kind::String;
        token.text = std::move (contents);
        token.length = i - position;
        position = i;
        return true;
    }

    bool readDirective (Token& token, std::string& error)
    {
        std::size_t i = position + 1;
        while (i < text.size() && std::isalpha ((unsigned char) text[i]))
            ++i;

        token.text = text.substr (position + 1, i - position - 1);
        if (token.text != "prefix")
            return fail (error, "unsupported directive");
        token.kind = Token::Kind::Directive;
        token.length = i - position;
        position = i;
        return true;
    }

    bool readNumber (Token& token, std::string& error)
    {
        std::size_t i = position;
        if (text[i] == '+' || text[i] == '-')
            ++i;

        std::size_t digits = 0;
        while (i < text.size() && isDigit (text[i]))
            ++i, ++digits;
        if (i + 1 < text.size() && text[i] == '.' && isDigit (text[i + 1]))
        {
            ++i;
            while (i < text.size() && isDigit (text[i]))
                ++i, ++digits;
        }
        if (digits == 0)
            return fail (error, "malformed number");

        if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            std::size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                ++j;
            if (j >= text.size() || ! isDigit (text[j]))
                return fail (error, "malformed exponent");
            while (j < text.size() && isDigit (text[j]))
                ++j;
            i = j;
        }

        if (i < text.size() && ! endsName (text, i) && text[i] != '.')
            return fail (error, "malformed number");

        return take (token, Token::Kind::Number, i);
    }

    bool readName (Token& token, std::string& error)
    {
        std::size_t i = position;
        while (i < text.size() && ! endsName (text, i))
            ++i;
        if (i == position)
            return fail (error, "unexpected character");

        return take (token, Token::Kind::Name, i);
    }

    const std::string& text;
    std::size_t position = 0;
};

bool isPunctuation (const Token& token, const char* text)
{
    return token.kind == Token::Kind::Punctuation && token.text == text;
}
} // namespace

bool TurtleGraph::parse (const std::string& text, std::string& errorMessage)
{
    triples.clear();
    triplesBySubject.clear();
    prefixes.clear();

    Tokeniser tokeniser (text);
    Token token;
    int blankCounter = 0;

    const auto fail = [&] (const std::string& what)
    {
        errorMessage = what + " at offset " + std::to_string (token.offset);
        return false;
    };

    const auto nextToken = [&] { return tokeniser.next (token, errorMessage); };

    // A resource as written: an IRI, a prefixed name or the keyword "a".
    const auto resourceOf = [&] (const Token& t, std::string& iri)
    {
        if (t.kind == Token::Kind::Iri)
        {
            iri = t.text;
            return true;
        }
        if (t.kind != Token::Kind::Name)
            return false;
        if (t.text == "a")
        {
            iri = TurtleNames::rdfType;
            return true;
        }
        const auto colon = t.text.find (':');
        if (colon == std::string::npos)
            return false;
        const auto found = prefixes.find (t.text.substr (0, colon));
        if (found == prefixes.end())
            return false;
        iri = found->second + t.text.substr (colon + 1);
        return true;
    };

    // Where the reader stands: the subject (or blank node) whose predicates are being read.
    struct Frame
    {
        std::string subject;
        std::string predicate;
        bool isBlankNode = false;
    };
    enum class Expect { Subject, Predicate, Object, AfterObject };

    std::vector<Frame> frames;
    auto expect = Expect::Subject;

    for (;;)
    {
        if (! nextToken())
            return false;

        if (token.kind == Token::Kind::End)
        {
            if (expect != Expect::Subject)
                return fail ("document ends inside a statement");
            for (std::size_t i = 0; i < triples.size(); ++i)
                triplesBySubject[triples[i].subject].push_back (i);
            return true;
        }

        switch (expect)
        {
            case Expect::Subject:
            {
                if (token.kind == Token::Kind::Directive)
                {
                    if (! nextToken() || token.kind != Token::Kind::Name || token.text.back() != ':')
                        return fail ("malformed @prefix");
                    const auto name = token.text.substr (0, token.text.size() - 1);
                    if (! nextToken() || token.kind != Token::Kind::Iri)
                        return fail ("malformed @prefix");
                    prefixes[name] = token.text;
                    if (! nextToken() || ! isPunctuation (token, "."))
                        return fail ("@prefix without its full stop");
                    break;
                }

                std::string subject;
                if (! resourceOf (token, subject))
                    return fail ("expected a subject");
                frames.assign (1, Frame { subject, {}, false });
                expect = Expect::Predicate;
                break;
            }

            case Expect::Predicate:
                // A predicate list may end in a semicolon before its closing bracket or full
                // stop; either then closes as it would after an object.
                if (! isPunctuation (token, "]") && ! isPunctuation (token, "."))
                {
                    if (! resourceOf (token, frames.back().predicate))
                        return fail ("expected a predicate");
                    expect = Expect::Object;
                    break;
                }
                [[fallthrough]];

            case Expect::AfterObject:
            {
                if (isPunctuation (token, ","))
                    expect = Expect::Object;
                else if (isPunctuation (token, ";"))
                    expect = Expect::Predicate;
                else if (isPunctuation (token, "]") && frames.back().isBlankNode)
                {
                    frames.pop_back();
                    expect = Expect::AfterObject;
                }
                else if (isPunctuation (token, ".") && frames.size() == 1 && ! frames.back().isBlankNode)
                {
                    frames.clear();
                    expect = Expect::Subject;
                }
                else
                    return fail ("unexpected '" + token.text + "'");
                break;
            }

            case Expect::Object:
            {
                Term object;
                object.offset = token.offset;
                object.length = token.length;

                if (isPunctuation (token, "["))
                {
                    object.kind = Term::Kind::BlankNode;
                    object.value = "_:b" + std::to_string (++blankCounter);
                    triples.push_back ({ frames.back().subject, frames.back().predicate, object });
                    frames.push_back (Frame { object.value, {}, true });
                    expect = Expect::Predicate;
                    break;
                }

                if (token.kind == Token::Kind::String)
                {
                    object.kind = Term::Kind::String;
                    object.value = token.text;
                }
                else if (token.kind == Token::Kind::Number)
                {
                    object.kind = Term::Kind::Number;
                    object.value = token.text;
                }
                else if (token.kind == Token::Kind::Name && (token.text == "true" || token.text == "false"))
                {
                    object.kind = Term::Kind::Boolean;
                    object.value = token.text;
                }
                else if (resourceOf (token, object.value))
                {
                    object.kind = Term::Kind::Resource;
                }
                else
                    return fail ("expected an object");

                triples.push_back ({ frames.back().subject, frames.back().predicate, object });
                expect = Expect::AfterObject;
                break;
            }
        }
    }
}

std::vector<TurtleGraph::Term> TurtleGraph::objectsOf (const std::string& subject, const std::string& predicate) const
{
    std::vector<Term> result;
    const auto found = triplesBySubject.find (subject);
    if (found != triplesBySubject.end())
        for (const auto index : found->second)
            if (triples[index].predicate == predicate)
                result.push_back (triples[index].object);
    return result;
}

std::vector<std::string> TurtleGraph::subjectsWith (const std::string& predicate, const std::string& object) const
{
    std::vector<std::string> result;
    for (const auto& triple : triples)
        if (triple.predicate == predicate && triple.object.value == object
            && triple.object.kind == Term::Kind::Resource)
            result.push_back (triple.subject);
    return result;
}
