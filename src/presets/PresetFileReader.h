#pragma once

#include "sound/PresetData.h"
#include <juce_data_structures/juce_data_structures.h>

// Size limit of a preset file; anything larger is not a preset this instrument wrote.
inline constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

// True when the file's name ends in ".adpreset", in any letter case, on every platform.
bool hasPresetFileExtension (const juce::File& file);

// The root element of a preset file as a tree (its attributes as text properties),
// or an invalid tree when the file is not a regular file of at most 1 MiB or its text
// does not parse. The text is parsed from memory, so a document type declaration can
// never make the parser open another file; only the root element is parsed, as a
// preset is one element and nesting would cost a stack frame per level.
juce::ValueTree readPresetTreeFromFile (const juce::File& file);

// What the scan and the load dialog do after reading: an empty name becomes the file's
// stem, an empty category "User".
void completeNameAndCategoryFromFile (PresetData& sound, const juce::File& file);
