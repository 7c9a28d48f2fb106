#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Largest standard MIDI file quorind-render reads; its events are held in memory.
inline constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

// Reads a standard MIDI file into one sequence: all tracks merged, times in seconds
// through the file's tempo map, meta events left out. Events at one time keep the order
// a MIDI file player gives them (note-offs first within a track, then track order).
// Time grows with the number of events times their logarithm, however they are spread.
// On failure the message names the file.
juce::Result loadMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence);
