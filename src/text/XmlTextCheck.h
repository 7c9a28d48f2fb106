#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What XML text from outside (a preset file, a host state blob) may hold before anything
// reads it: the framework's parser recurses per level and per entity, and misreads bytes
// that are not UTF-8 (BC and BE become '<' and '>'; 33 BB A6 makes it spin).
struct XmlTextLimits
{
    size_t maxBytes = SIZE_MAX;
    int maxDepth = INT_MAX;  // the root element is level 1
    size_t maxAttributesPerElement = SIZE_MAX;
    size_t maxCharacterReferences = SIZE_MAX;  // in the whole text
};

// An attribute as it stands in the text: its name and its value, still escaped.
struct XmlAttributeText
{
    std::string_view name, escapedValue;
};

// Sees each start tag as the check passes it: its level (the root is 1), its name and
// its attributes. The views point into the checked text.
using XmlStartTagVisitor = std::function<void (int level, std::string_view name, const std::vector<XmlAttributeText>& attributes)>;

// Looks over XML text in one pass, without recursion: at most maxBytes bytes of valid
// UTF-8; no document type, entity or other markup declaration (nothing this instrument
// reads needs one); exactly one root element; every element closed by its own end tag,
// nested at most maxDepth levels; quoted attribute values, at most
// maxAttributesPerElement of them on an element; every '&' the start of one of the five
// predefined entities or of a reference to a character other than NUL or a surrogate,
// at most maxCharacterReferences of them. Fails with a short reason. The visitor, when
// given, sees the start tags passed before the end or the failure.
juce::Result checkXmlText (const char* utf8, size_t numBytes, const XmlTextLimits& limits,
                           const XmlStartTagVisitor& visitor = nullptr);

// The UTF-8 text of an escaped value that checkXmlText passed, its references replaced,
// appended to `out`.
void appendUnescapedXmlText (std::string_view escaped, std::string& out);
