#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The root tag of the host state blob: the type of the processor's parameter tree.
inline constexpr const char* hostStateRootTag = "QuorindHalvoFreeParameters";

// Reads the XML element of a host state blob (the framework's binary XML: "VC2!", the
// text's length, the text, a zero byte), or says why there is none. Everything is
// checked before the text reaches the XML parser: the wrapper, then the text (no
// document type or entity declaration, well-formed, nested no deeper than the two
// levels of a real blob), then the root tag, compared ignoring case.
juce::Result readHostStateBlob (const void* data, size_t sizeInBytes, std::unique_ptr<juce::XmlElement>& xml);
