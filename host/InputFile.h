#pragma once

#include <juce_core/juce_core.h>

// Checks a file quorind-render is to read before it opens it: it exists, is a regular
// file (a pipe or a device could block or never end) and holds at most maxBytes.
// The message starts with what the file is for ("MIDI file", "state file") and names it.
juce::Result checkInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes);

// The whole file, checked as above and read without waiting and within maxBytes even if
// it changed after the check (grown, or a pipe put in its place).
juce::Result readInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes,
                            juce::MemoryBlock& bytes);
