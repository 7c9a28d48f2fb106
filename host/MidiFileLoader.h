#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Largest standard MIDI file quorind-render reads; its events are held in memory.
inline constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

// Reads a standard MIDI file into one sequence: all tracks merged, times in seconds
// through the file's tempo map, meta events left out. The events go on as the file
// holds them: no note-off is added or matched, a second note-on of a held key stays a
// note-on. Events at one time keep the order a MIDI file player gives them (note-offs
// first within a track, then track order). Time grows with the number of events times
// their logarithm, however they are spread.
// A malformed file fails, the message naming the file and the byte offset. Tempo events
// without a tempo are skipped with a line added to notes (when given) for the user.
juce::Result loadMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence,
                           juce::StringArray* notes = nullptr);
