#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Checks a file quorind-render is to read before it opens it: it exists, is a regular
// file (a pipe or a device could block or never end) and holds at most maxBytes (when a
// limit is given). The message starts with what the file is for ("MIDI file", "state
// file") and names it.
juce::Result checkInputFile (const juce::File& file, const juce::String& role, std::optional<juce::int64> maxBytes);

// The whole file, checked as above and read without waiting and within maxBytes even if
// it changed after the check (grown, or a pipe put in its place).
juce::Result readInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes,
                            juce::MemoryBlock& bytes);

// The file's first numBytes bytes, or all of it when it is shorter, checked and read as
// above: for a reader that never looks further, a file of any size.
juce::Result readInputFileStart (const juce::File& file, const juce::String& role, size_t numBytes,
                                 juce::MemoryBlock& bytes);
