#include "MidiFileLoader.h"
#include "InputFile.h"
#include "StandardMidiFile.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
struct TempoChange
{
    double tick;
    double secondsPerQuarterNote;
};

// Seconds per tick at the file's start, and whether tempo events apply.
struct Division
{
    double secondsPerTick = 0.0;  // at 120 beats per minute for a metrical division
    double ticksPerQuarterNote = 0.0;
    bool metrical = true;
};

// The reader has refused a division of 0 and an SMPTE one without frames or ticks.
Division divisionOf (short timeFormat)
{
    Division division;

    if (timeFormat > 0)
    {
        division.ticksPerQuarterNote = timeFormat;
        division.secondsPerTick = 0.5 / timeFormat;
        return division;
    }

    // SMPTE: frames per second in the negated high byte, ticks per frame in the low byte.
    const int framesPerSecond = -(timeFormat >> 8);
    const int ticksPerFrame = timeFormat & 0xff;
    division.metrical = false;
    division.secondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
    return division;
}

// A tempo event without a tempo would stop the clock: every later event would land on
// it. It is left out, the tempo before it stays, and one note says so.
std::vector<TempoChange> usableTempoChanges (const StandardMidiFile& midi, const juce::String& name,
                                             juce::StringArray* notes)
{
    std::vector<TempoChange> changes;
    int ignored = 0;
    size_t firstIgnoredOffset = 0;

    for (const auto& tempo : midi.getTempoEvents())
    {
        if (tempo.microsecondsPerQuarterNote > 0)
        {
            changes.push_back ({ (double) tempo.tick, tempo.microsecondsPerQuarterNote / 1.0e6 });
            continue;
        }

        if (ignored++ == 0)
            firstIgnoredOffset = tempo.offset;
    }

    if (ignored > 0 && notes != nullptr)
        notes->add ("MIDI file " + name + ": ignored " + juce::String (ignored)
                    + (ignored == 1 ? " tempo event" : " tempo events") + " without a tempo (empty or 0), the first at byte "
                    + juce::String ((juce::int64) firstIgnoredOffset) + "; the tempo before stays");

    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    return changes;
}

// Player order: by tick, then track; within a track, note-offs before the other events
// at their tick, so that a key struck again at the tick its last note ends keeps sounding.
std::vector<const StandardMidiFile::Event*> inPlayerOrder (const std::vector<StandardMidiFile::Event>& events)
{
    std::vector<const StandardMidiFile::Event*> ordered;
    ordered.reserve (events.size());
    for (const auto& event : events)
        ordered.push_back (&event);

    const auto key = [] (const StandardMidiFile::Event* event)
    {
        return std::make_tuple (event->tick, event->track, event->message.isNoteOff() ? 0 : 1);
    };
    std::stable_sort (ordered.begin(), ordered.end(), [&key] (auto* a, auto* b) { return key (a) < key (b); });
    return ordered;
}
} // namespace

juce::Result loadMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence, juce::StringArray* notes)
{
    const auto name = file.getFullPathName();

    juce::MemoryBlock bytes;
    if (const auto read = readInputFile (file, "MIDI file", maxMidiFileBytes, bytes); read.failed())
        return read;

    StandardMidiFile midi;
    if (const auto read = midi.read (bytes.getData(), bytes.getSize()); read.failed())
        return juce::Result::fail ("not a standard MIDI file: " + name + ": " + read.getErrorMessage());

    const auto division = divisionOf (midi.getTimeFormat());
    const auto tempoChanges = division.metrical ? usableTempoChanges (midi, name, notes) : std::vector<TempoChange> {};

    // One pass along both lists: a tempo change applies from its own tick on.
    double secondsPerTick = division.secondsPerTick;
    double lastChangeTick = 0.0, lastChangeSeconds = 0.0;
    size_t nextChange = 0;

    for (const auto* event : inPlayerOrder (midi.getEvents()))
    {
        const auto tick = (double) event->tick;

        for (; nextChange < tempoChanges.size() && tempoChanges[nextChange].tick < tick; ++nextChange)
        {
            const auto& change = tempoChanges[nextChange];
            lastChangeSeconds += (change.tick - lastChangeTick) * secondsPerTick;
            lastChangeTick = change.tick;
            secondsPerTick = change.secondsPerQuarterNote / division.ticksPerQuarterNote;
        }

        const double seconds = lastChangeSeconds + (tick - lastChangeTick) * secondsPerTick;

        // In time order, each insertion finds its place at the end at once.
        sequence.addEvent (event->message.withTimeStamp (seconds));
    }

    return juce::Result::ok();
}
