#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The contents of a standard MIDI file (or one wrapped in a RIFF "RMID" file), read
// byte by byte in one bounded pass and checked as it goes: a length that runs past its
// chunk or the file, an over-long variable-length number, a data byte with no running
// status, a status byte where data belongs or one a file may not hold stops the read,
// and the message says what was wrong and at which byte offset of the file.
// Running status carries across meta and sysex events, as common players allow.
class StandardMidiFile
{
public:
    // A channel message or a sysex message (F0 and its data) of one track.
    struct Event
    {
        juce::int64 tick;
        int track;
        juce::MidiMessage message;
    };

    // A set-tempo meta event. A tempo whose data is shorter than three bytes reads as 0:
    // the file gives no tempo there.
    struct TempoEvent
    {
        juce::int64 tick;
        juce::uint32 microsecondsPerQuarterNote;
        size_t offset;
    };

    // Replaces what was read before. On failure the message reads "<what> at byte N".
    juce::Result read (const void* data, size_t numBytes);

    // The header's division: ticks per quarter note when positive, SMPTE when negative.
    short getTimeFormat() const noexcept                          { return timeFormat; }
    // In file order: track by track, each track in the order of its bytes.
    const std::vector<Event>& getEvents() const noexcept          { return events; }
    const std::vector<TempoEvent>& getTempoEvents() const noexcept { return tempoEvents; }

private:
    class Reader;

    // Where an event starts: its tick, its track and its first byte in the file.
    struct Position
    {
        juce::int64 tick;
        int track;
        size_t offset;
    };

    juce::Result readHeader (Reader&, size_t& numTracks);
    juce::Result readTrack (Reader&, int track);
    juce::Result readChannelMessage (Reader&, juce::uint8 status, const Position&);
    juce::Result readMetaOrSysex (Reader&, juce::uint8 status, const Position&);

    short timeFormat = 0;
    std::vector<Event> events;
    std::vector<TempoEvent> tempoEvents;
};
