#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <cstddef>

// What XML text from outside (a preset file, a host state blob) may hold before it
// reaches the framework's parser, whose entity expansion and element reading recurse.
struct XmlTextLimits
{
    size_t maxBytes = SIZE_MAX;
    int maxDepth = INT_MAX;  // the root element is level 1
};

// Looks over UTF-8 XML text in one pass, without recursion and without building
// anything: at most maxBytes bytes; no document type, entity or other markup
// declaration (nothing this instrument reads needs one); exactly one root element;
// every element closed by its own end tag, nested at most maxDepth levels; quoted
// attribute values. Fails with a short reason.
juce::Result checkXmlText (const char* utf8, size_t numBytes, const XmlTextLimits& limits);
