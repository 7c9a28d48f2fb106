#include "MidiFileLoader.h"
#include "InputFile.h"

#include <algorithm>
#include <vector>

namespace
{
struct TempoChange
{
    double tick;
    double secondsPerQuarterNote;
};

struct TimedEvent
{
    double tick;
    const juce::MidiMessage* message;
};

// Seconds per tick at the file's start, and whether the file's division is usable.
struct Division
{
    double secondsPerTick = 0.0;  // at 120 beats per minute for a metrical division
    double ticksPerQuarterNote = 0.0;
    bool metrical = true;
};

bool readDivision (short timeFormat, Division& division)
{
    if (timeFormat > 0)
    {
        division.ticksPerQuarterNote = timeFormat;
        division.secondsPerTick = 0.5 / timeFormat;
        return true;
    }

    // SMPTE: frames per second in the negated high byte, ticks per frame in the low byte.
    const int framesPerSecond = -(timeFormat >> 8);
    const int ticksPerFrame = timeFormat & 0xff;

    if (timeFormat == 0 || framesPerSecond <= 0 || ticksPerFrame == 0)
        return false;

    division.metrical = false;
    division.secondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
    return true;
}
} // namespace

juce::Result loadMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence)
{
    const auto name = file.getFullPathName();

    if (const auto checked = checkInputFile (file, "MIDI file", maxMidiFileBytes); checked.failed())
        return checked;

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return juce::Result::fail ("cannot read MIDI file " + name + ": " + stream.getStatus().getErrorMessage());

    // No note-off matching: that rescans the track for every note-on.
    juce::MidiFile midiFile;
    Division division;

    if (! midiFile.readFrom (stream, false) || ! readDivision (midiFile.getTimeFormat(), division))
        return juce::Result::fail ("not a standard MIDI file: " + name);

    std::vector<TempoChange> tempoChanges;
    std::vector<TimedEvent> events;

    // Each track comes sorted by tick, note-offs before note-ons at one tick.
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* holder : *midiFile.getTrack (track))
        {
            const auto& message = holder->message;

            if (message.isTempoMetaEvent())
                tempoChanges.push_back ({ message.getTimeStamp(), message.getTempoSecondsPerQuarterNote() });
            else if (! message.isMetaEvent())
                events.push_back ({ message.getTimeStamp(), &message });
        }

    const auto byTick = [] (const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort (tempoChanges.begin(), tempoChanges.end(), byTick);
    std::stable_sort (events.begin(), events.end(), byTick);

    // One pass along both lists: a tempo change applies from its own tick on.
    double secondsPerTick = division.secondsPerTick;
    double lastChangeTick = 0.0, lastChangeSeconds = 0.0;
    size_t nextChange = 0;

    for (const auto& event : events)
    {
        for (; division.metrical && nextChange < tempoChanges.size() && tempoChanges[nextChange].tick < event.tick; ++nextChange)
        {
            const auto& change = tempoChanges[nextChange];
            lastChangeSeconds += (change.tick - lastChangeTick) * secondsPerTick;
            lastChangeTick = change.tick;
            secondsPerTick = change.secondsPerQuarterNote / division.ticksPerQuarterNote;
        }

        const double seconds = lastChangeSeconds + (event.tick - lastChangeTick) * secondsPerTick;

        // In time order, each insertion finds its place at the end at once.
        sequence.addEvent (event.message->withTimeStamp (seconds));
    }

    return juce::Result::ok();
}
