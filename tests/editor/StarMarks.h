#pragma once

#include <juce_core/juce_core.h>

// The marks the preset bar puts before a preset's name: filled for a favourite.
inline const auto filledStar = juce::String::fromUTF8 ("\xe2\x98\x85"); // "★"
inline const auto hollowStar = juce::String::fromUTF8 ("\xe2\x98\x86"); // "☆"
