#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The triples of a Turtle document, as far as the plug-in bundle's description files use
// the language: prefixes, IRIs, prefixed names, strings, numbers, booleans and nested
// blank nodes. Every term keeps where it stands in the text, so a caller can rewrite one
// literal and leave every other byte as it was. Collections and the other rarer forms
// are refused with a message rather than read wrongly.
class TurtleGraph
{
public:
    struct Term
    {
        enum class Kind { Resource, BlankNode, String, Number, Boolean };

        Kind kind = Kind::Resource;
        std::string value;       // expanded IRI, blank node name, string contents or literal text
        std::size_t offset = 0;  // where the term's text starts in the document
        std::size_t length = 0;
    };

    struct Triple
    {
        std::string subject;     // expanded IRI or blank node name
        std::string predicate;   // expanded IRI
        Term object;
    };

    // Reads a whole document; on failure returns false and names the fault and its
    // offset in errorMessage.
    bool parse (const std::string& text, std::string& errorMessage);

    const std::vector<Triple>& getTriples() const noexcept { return triples; }

    // The objects of subject's predicate, in document order.
    std::vector<Term> objectsOf (const std::string& subject, const std::string& predicate) const;

    // Every subject that has the predicate with this resource as its object, in document order.
    std::vector<std::string> subjectsWith (const std::string& predicate, const std::string& object) const;

private:
    std::vector<Triple> triples;
    std::map<std::string, std::vector<std::size_t>> triplesBySubject;
    std::map<std::string, std::string> prefixes;
};

namespace TurtleNames
{
inline const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
inline const std::string rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
inline const std::string rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
inline const std::string lv2Parameter = "http://lv2plug.in/ns/lv2core#Parameter";
inline const std::string lv2Default = "http://lv2plug.in/ns/lv2core#default";
inline const std::string lv2Minimum = "http://lv2plug.in/ns/lv2core#minimum";
inline const std::string lv2Maximum = "http://lv2plug.in/ns/lv2core#maximum";
inline const std::string lv2PortProperty = "http://lv2plug.in/ns/lv2core#portProperty";
inline const std::string lv2Enumeration = "http://lv2plug.in/ns/lv2core#enumeration";
inline const std::string lv2ScalePoint = "http://lv2plug.in/ns/lv2core#scalePoint";
inline const std::string lv2Port = "http://lv2plug.in/ns/lv2core#port";
inline const std::string lv2Index = "http://lv2plug.in/ns/lv2core#index";
inline const std::string lv2Symbol = "http://lv2plug.in/ns/lv2core#symbol";
} // namespace TurtleNames
