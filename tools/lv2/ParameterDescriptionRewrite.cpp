#include "ParameterDescriptionRewrite.h"
#include "TurtleGraph.h"

#include <charconv>
#include <map>
#include <system_error>

namespace
{
using Term = TurtleGraph::Term;

bool readNumber (const Term& term, double& value)
{
    if (term.kind != Term::Kind::Number)
        return false;
    const auto* first = term.value.data() + (term.value[0] == '+' ? 1 : 0);
    const auto* last = term.value.data() + term.value.size();
    const auto result = std::from_chars (first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool isDecimalText (const std::string& text)
{
    return text.find ('.') != std::string::npos && text.find_first_of ("eE") == std::string::npos;
}

// The shortest decimal that reads back as the same double, always with a fractional part.
std::string decimalText (double value)
{
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed);
    std::string text (buffer, result.ptr);
    if (text.find ('.') == std::string::npos)
        text += ".0";
    return text;
}

struct Replacement
{
    std::size_t length = 0;
    std::string text;
};

bool findSingleNumber (const TurtleGraph& graph, const std::string& subject, const std::string& predicate,
                       double& value)
{
    const auto objects = graph.objectsOf (subject, predicate);
    return objects.size() == 1 && readNumber (objects.front(), value);
}

bool placeScalePoints (const TurtleGraph& graph, std::map<std::size_t, Replacement>& replacements,
                       std::string& errorMessage)
{
    for (const auto& subject : graph.subjectsWith (TurtleNames::lv2PortProperty, TurtleNames::lv2Enumeration))
    {
        const auto points = graph.objectsOf (subject, TurtleNames::lv2ScalePoint);
        if (points.size() < 2)
            continue;

        double minimum = 0.0, maximum = 0.0;
        if (! findSingleNumber (graph, subject, TurtleNames::lv2Minimum, minimum)
            || ! findSingleNumber (graph, subject, TurtleNames::lv2Maximum, maximum))
        {
            errorMessage = "enumeration " + subject + " has no numeric minimum and maximum";
            return false;
        }

        const auto lastIndex = (double) (points.size() - 1);

        for (std::size_t k = 0; k < points.size(); ++k)
        {
            const auto values = graph.objectsOf (points[k].value, TurtleNames::rdfValue);
            double current = 0.0;
            if (points[k].kind != Term::Kind::BlankNode || values.size() != 1 || ! readNumber (values.front(), current))
            {
                errorMessage = "scale point " + std::to_string (k) + " of " + subject + " has no numeric value";
                return false;
            }

            const auto placed = k == points.size() - 1 ? maximum
                                                        : minimum + (double) k * (maximum - minimum) / lastIndex;
            replacements[values.front().offset] = { values.front().length, decimalText (placed) };
        }
    }
    return true;
}

void writeRangesAsDecimals (const TurtleGraph& graph, std::map<std::size_t, Replacement>& replacements)
{
    for (const auto& triple : graph.getTriples())
    {
        const auto& predicate = triple.predicate;
        if (predicate != TurtleNames::lv2Default && predicate != TurtleNames::lv2Minimum
            && predicate != TurtleNames::lv2Maximum && predicate != TurtleNames::rdfValue)
            continue;

        double value = 0.0;
        const auto& object = triple.object;
        if (! readNumber (object, value) || isDecimalText (object.value) || replacements.count (object.offset) != 0)
            continue;

        replacements[object.offset] = { object.length, decimalText (value) };
    }
}
} // namespace

bool rewriteParameterDescriptions (const std::string& document, std::string& output, std::string& errorMessage)
{
    TurtleGraph graph;
    if (! graph.parse (document, errorMessage))
        return false;

    std::map<std::size_t, Replacement> replacements;
    if (! placeScalePoints (graph, replacements, errorMessage))
        return false;
    writeRangesAsDecimals (graph, replacements);

    std::string result;
    result.reserve (document.size() + replacements.size() * 4);
    std::size_t copied = 0;
    for (const auto& [offset, replacement] : replacements)
    {
        result.append (document, copied, offset - copied);
        result += replacement.text;
        copied = offset + replacement.length;
    }
    result.append (document, copied, std::string::npos);

    output = std::move (result);
    return true;
}
