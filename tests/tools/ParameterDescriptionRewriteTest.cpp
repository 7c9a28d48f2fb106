#include "ParameterDescriptionRewrite.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string prefixes = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix plug: <urn:test:> .\n\n";

// As the framework writes it: scale points at 0..1, whole numbers as integer literals, a
// stray tab before a semicolon. The label holds the characters a careless reader would take
// for syntax; the port index must stay an integer.
const std::string written = prefixes +
    "plug:mode\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Mode # not [a] comment; \\\"quoted\\\"\" ;\n"
    "\tlv2:default 1 ;\n"
    "\tlv2:minimum 0 ;\n"
    "\tlv2:maximum 3\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [\n\t\trdfs:label \"A\" ;\n\t\trdf:value 0 ;\n\t], [\n"
    "\t\trdfs:label \"B\" ;\n\t\trdf:value 0.333333 ;\n\t], [\n"
    "\t\trdfs:label \"C\" ;\n\t\trdf:value 0.666667 ;\n\t], [\n"
    "\t\trdfs:label \"D\" ;\n\t\trdf:value 1 ;\n\t] .\n\n"
    "plug:voices\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 2 ;\n"
    "\tlv2:minimum 1 ;\n"
    "\tlv2:maximum 4\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [ rdf:value 0 ; rdfs:label \"1\" ], [ rdf:value 0.5 ; rdfs:label \"2\" ],"
    " [ rdf:value 1 ; rdfs:label \"3\" ] .\n\n"
    "plug:switch\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 0 ;\n"
    "\tlv2:minimum 0 ;\n"
    "\tlv2:maximum 1\t ;\n"
    "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
    "\tlv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0 ; ], [ rdfs:label \"On\" ; rdf:value 1 ; ] .\n\n"
    "plug:gain\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 1e-05 ;\n"
    "\tlv2:minimum -24 ;\n"
    "\tlv2:maximum 9.5 .\n\n"
    "<urn:test:plugin>\n"
    "\tlv2:port [\n\t\tlv2:index 0 ;\n\t\tlv2:default 0.0 ;\n\t\tlv2:maximum 1 ;\n\t] .\n";

const std::string mended = prefixes +
    "plug:mode\n"
    "\ta lv2:Parameter ;\n"
    "\trdfs:label \"Mode # not [a] comment; \\\"quoted\\\"\" ;\n"
    "\tlv2:default 1.0 ;\n"
    "\tlv2:minimum 0.0 ;\n"
    "\tlv2:maximum 3.0\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [\n\t\trdfs:label \"A\" ;\n\t\trdf:value 0.0 ;\n\t], [\n"
    "\t\trdfs:label \"B\" ;\n\t\trdf:value 1.0 ;\n\t], [\n"
    "\t\trdfs:label \"C\" ;\n\t\trdf:value 2.0 ;\n\t], [\n"
    "\t\trdfs:label \"D\" ;\n\t\trdf:value 3.0 ;\n\t] .\n\n"
    "plug:voices\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 2.0 ;\n"
    "\tlv2:minimum 1.0 ;\n"
    "\tlv2:maximum 4.0\t ;\n"
    "\tlv2:portProperty lv2:enumeration ;\n"
    "\tlv2:scalePoint [ rdf:value 1.0 ; rdfs:label \"1\" ], [ rdf:value 2.5 ; rdfs:label \"2\" ],"
    " [ rdf:value 4.0 ; rdfs:label \"3\" ] .\n\n"
    "plug:switch\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 0.0 ;\n"
    "\tlv2:minimum 0.0 ;\n"
    "\tlv2:maximum 1.0\t ;\n"
    "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
    "\tlv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0.0 ; ], [ rdfs:label \"On\" ; rdf:value 1.0 ; ] .\n\n"
    "plug:gain\n"
    "\ta lv2:Parameter ;\n"
    "\tlv2:default 0.00001 ;\n"
    "\tlv2:minimum -24.0 ;\n"
    "\tlv2:maximum 9.5 .\n\n"
    "<urn:test:plugin>\n"
    "\tlv2:port [\n\t\tlv2:index 0 ;\n\t\tlv2:default 0.0 ;\n\t\tlv2:maximum 1.0 ;\n\t] .\n";
} // namespace

TEST (ParameterDescriptionRewrite, PlacesScalePointsAtTheirValuesAndWritesDecimals)
{
    std::string output, error;
    ASSERT_TRUE (rewriteParameterDescriptions (written, output, error)) << error;
    EXPECT_EQ (output, mended);
}

TEST (ParameterDescriptionRewrite, LeavesAMendedDocumentUnchanged)
{
    std::string output, error;
    ASSERT_TRUE (rewriteParameterDescriptions (mended, output, error)) << error;
    EXPECT_EQ (output, mended);
}

TEST (ParameterDescriptionRewrite, RefusesWhatItCannotReadAndLeavesTheOutputAlone)
{
    const struct
    {
        const char* what;
        std::string document;
    } cases[] = {
        { "unterminated string", prefixes + "plug:a rdfs:label \"open ." },
        { "unclosed blank node", prefixes + "plug:a lv2:scalePoint [ rdf:value 0 ." },
        { "unknown prefix", prefixes + "plug:a other:thing 1 ." },
        { "statement without its full stop", prefixes + "plug:a lv2:minimum 0 ;" },
        { "collection", prefixes + "plug:a lv2:minimum ( 0 1 ) ." },
        { "enumeration without its maximum",
          prefixes + "plug:a lv2:minimum 0 ; lv2:portProperty lv2:enumeration ;"
                     " lv2:scalePoint [ rdf:value 0 ], [ rdf:value 1 ] ." },
        { "scale point without a value",
          prefixes + "plug:a lv2:minimum 0 ; lv2:maximum 1 ; lv2:portProperty lv2:enumeration ;"
                     " lv2:scalePoint [ rdfs:label \"x\" ], [ rdf:value 1 ] ." },
    };

    for (const auto& c : cases)
    {
        std::string output = "untouched", error;
        EXPECT_FALSE (rewriteParameterDescriptions (c.document, output, error)) << c.what;
        EXPECT_FALSE (error.empty()) << c.what;
        EXPECT_EQ (output, "untouched") << c.what;
    }
}
