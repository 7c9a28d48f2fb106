#pragma once

#include "support/TempHome.h"
#include "support/TestTimeLimit.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

// Runs the quorind-render binary as a child process, stdout and stderr together.
struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

// A child still running after timeoutSeconds, a hang guard, is killed and reported as timed out.
inline CommandResult runRender (const juce::StringArray& arguments, double timeoutSeconds = hangGuardSeconds)
{
    juce::StringArray command { QUORIND_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command))
        return { -1, "could not start " QUORIND_RENDER_PATH };

    // Reading ends when the child closes its output, so a hung child is killed from here.
    auto reading = std::async (std::launch::async, [&process] { return process.readAllProcessOutput(); });

    if (reading.wait_for (std::chrono::duration<double> (timeoutSeconds)) != std::future_status::ready)
    {
        process.kill();
        return { -1, "timed out\n" + reading.get() };
    }

    CommandResult result;
    result.output = reading.get();
    process.waitForProcessToFinish ((int) (hangGuardSeconds * 1000.0));
    result.exitCode = (int) process.getExitCode();
    return result;
}

// The output without the progress lines a render writes to stderr once it has run for a few
// seconds (RenderProgress), as a slow machine's shortest render may: each a line of its own,
// before the summary.
inline juce::String withoutProgressLines (juce::String output)
{
    for (int start = 0; start < output.length();)
    {
        const int end = output.indexOfChar (start, '\n');
        const int next = end < 0 ? output.length() : end + 1;
        const auto line = output.substring (start, end < 0 ? output.length() : end);
        if (line.startsWith ("quorind-render: rendered ") && line.endsWith (" %)"))
            output = output.replaceSection (start, next - start, {});
        else
            start = next;
    }
    return output;
}

// A standard MIDI file of the given tracks (times in ticks), replacing any file there.
inline void writeMidiFile (const juce::File& file, const std::vector<juce::MidiMessageSequence>& tracks,
                           int ticksPerQuarter = 960)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& track : tracks)
        midiFile.addTrack (track);
    ASSERT_TRUE (file.deleteFile());
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk() && midiFile.writeTo (stream));
}

// Runs the child with HOME in a temporary folder; "{home}" in an argument stands for it.
class RenderCommandTest : public TempHomeTest
{
protected:
    juce::StringArray expand (const std::vector<const char*>& arguments) const
    {
        juce::StringArray expanded;
        for (const auto* argument : arguments)
            expanded.add (juce::String (argument).replace ("{home}", home.getFullPathName()));
        return expanded;
    }

    CommandResult run (const std::vector<const char*>& arguments) { return runRender (expand (arguments)); }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    }

    // Every file and folder under HOME, hidden ones included.
    juce::String filesInHome() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (home));
        names.sort (false);
        return names.joinIntoString (", ");
    }
};

