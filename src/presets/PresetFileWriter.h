#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The bytes of a preset file for a preset tree: JUCE's default XML text format
// (declaration, two CR LFs, attributes wrapped after 60 characters, CR LF at the end).
juce::MemoryBlock makePresetFileContent (const juce::ValueTree& presetTree);

// The file a sound of this name would be saved as in `folder`. The name never chooses
// a path: line breaks become spaces and the characters File::createLegalFileName leaves
// out are left out; it is cut, at a character, to the longest file name the system takes
// (see FileNameLimits), a name with nothing left takes the default stem, and the rest is
// named as a save names it (PresetFileFormat::savedPresetStem: white space at its ends
// trimmed, only white space saved as the default saved name); no character left has a
// meaning (see exactChildFile).
juce::File presetFileForName (const juce::File& folder, const juce::String& presetName);
