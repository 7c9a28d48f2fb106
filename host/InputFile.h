#pragma once

#include <juce_core/juce_core.h>

// Checks a file quorind-render is to read before it opens it: it exists, is a regular
// file (a pipe or a device could block or never end) and holds at most maxBytes.
// The message starts with what the file is for ("MIDI file", "state file") and names it.
juce::Result checkInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes);
