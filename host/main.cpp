// quorind-render: renders MIDI through the instrument offline into a WAV file.

#include "FileIdentity.h"
#include "InputFile.h"
#include "LevelSummary.h"
#include "MidiFileLoader.h"
#include "OfflineHost.h"
#include "OutputTarget.h"
#include "RenderProgress.h"
#include "StopSignals.h"
#include "WavStreamWriter.h"
#include "processor/HostStateBlob.h"
#include "text/Utf8CString.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>
#include <csignal>
#include <unistd.h>

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Where the audio goes without --out, in the current folder.
constexpr const char* defaultOutName = "quorind-render.wav";

// Without --seconds the render follows the MIDI file, but never further than this.
constexpr double maxDefaultSeconds = 600.0;

// The rates a WAV header can state (whole hertz from 1) and the instrument renders well.
constexpr double minSampleRate = 1.0, maxSampleRate = 768000.0;

// Far beyond what hosts ask for (1.4 s at 48 kHz), yet every buffer the instrument sizes
// from it stays small: a render at this size needs about 20 MB.
constexpr int maxBlockSize = 65536;

const char* const usage =
    "Usage: quorind-render [options]\n"
    "Renders MIDI through Quorind Halvo, driven as a plug-in host would, into a WAV file\n"
    "(32-bit float) and prints its length, peak and RMS level.\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --midi FILE         standard MIDI file to play (all tracks); without it a built-in\n"
    "                      demo phrase plays\n"
    "  --out FILE.wav      where to write the audio (default: quorind-render.wav)\n"
    "  --sample-rate HZ    sample rate in whole hertz, 1 to 768000 (default: 48000)\n"
    "  --block N           samples per processing block, 1 to 65536 (default: 512)\n"
    "  --mono              render a mono output instead of stereo\n"
    "  --seconds S         length of the render (default: last MIDI event plus the\n"
    "                      instrument's tail, at most 4 seconds of it, and at most\n"
    "                      10 minutes in all)\n"
    "  --state-in FILE     host state blob to restore before preparing\n"
    "  --state-out FILE    where to save the host state blob after rendering\n";

struct Settings
{
    OfflineHost::Options host;
    std::optional<juce::File> midiFile;
    juce::File outFile;
    std::optional<double> seconds;
    std::optional<juce::File> stateIn, stateOut;
    bool showHelp = false;
};

std::optional<double> parseNumber (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (start, &end);

    if (text.isEmpty() || end == start || *end != '\0' || errno != 0 || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<int> parseInteger (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol (start, &end, 10);

    if (text.isEmpty() || end == start || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
        return std::nullopt;

    return (int) value;
}

// The folder relative paths start from, as the system names it. The framework's name for it
// is that one only when the system's is UTF-8; otherwise a relative path would name a file in
// another folder, so relative paths are refused, saying why.
struct WorkingFolder
{
    std::optional<juce::File> folder;
    juce::String whyUnusable;
};

WorkingFolder findWorkingFolder()
{
    const std::unique_ptr<char, decltype (&std::free)> path (::getcwd (nullptr, 0), &std::free);

    if (path == nullptr)
    {
        const auto error = errno;
        return { std::nullopt, "which cannot be read (" + juce::String (std::strerror (error)) + ")" };
    }
    if (! isValidUtf8CString (path.get()))
        return { std::nullopt, "whose path is not valid UTF-8" };

    return { juce::File (juce::String::fromUTF8 (path.get())), {} };
}

// `what` names the path in a message: the option and its value. Only a path from the root
// is absolute. The shell has already expanded any `~` it would; the framework would take
// one left at the start for HOME, through a name it may have altered, so here it is a
// folder name like any other.
juce::Result resolvePath (const juce::String& what, const juce::String& text, const WorkingFolder& workingFolder,
                          juce::File& file)
{
    if (text.startsWithChar ('/'))
        file = juce::File (text);
    else if (workingFolder.folder)
        file = workingFolder.folder->getChildFile ("./" + text);  // after "./" no `~` reads as HOME
    else
        return juce::Result::fail (what + " is relative to the current folder, " + workingFolder.whyUnusable
                                   + "; give an absolute path");

    return juce::Result::ok();
}

// A length given with --seconds must come to at least one sample and fit a WAV file.
juce::Result checkLength (const Settings& settings)
{
    if (! settings.seconds)
        return juce::Result::ok();

    const double samples = *settings.seconds * settings.host.sampleRate;
    const int numChannels = settings.host.mono ? 1 : 2;
    const auto length = "--seconds " + juce::String (*settings.seconds) + " at " + juce::String (settings.host.sampleRate) + " Hz";

    if (samples < 1.0)
        return juce::Result::fail (length + " is shorter than one sample");
    if (! (samples <= (double) INT64_MAX / 2) || ! WavStreamWriter::fits (numChannels, (juce::int64) std::round (samples)))
        return juce::Result::fail (length + " is too long for a WAV file");

    return juce::Result::ok();
}

// Only files replace each other: two outputs that are the same device or FIFO are both
// written into it, one after the other.
bool outputsMayReplaceEachOther (const Settings& settings)
{
    return settings.stateOut && ! OutputTarget::isWrittenInPlace (settings.outFile);
}

// Asked of the file system before anything is written: whether the two output names
// would leave one file, one output replacing the other.
bool outputNamesWouldLeaveOneFile (const Settings& settings)
{
    return outputsMayReplaceEachOther (settings) && wouldWriteOneFile (settings.outFile, *settings.stateOut);
}

// Asked once the state is in place: whether the audio's name reaches that file too, which
// only a file made under either name while the render ran can bring about.
bool audioNameReachesTheStateFile (const Settings& settings)
{
    return outputsMayReplaceEachOther (settings) && isSameFile (settings.outFile, *settings.stateOut);
}

// One device or FIFO named by both: the state follows the audio through the one descriptor,
// so that a single reader of a FIFO gets both.
bool stateFollowsTheAudioInOneStream (const Settings& settings)
{
    return settings.stateOut && OutputTarget::isWrittenInPlace (settings.outFile) && isSameFile (settings.outFile, *settings.stateOut);
}

juce::String oneFileMessage (const Settings& settings)
{
    return "--out and --state-out name one file, " + settings.outFile.getFullPathName() + "; one would replace the other";
}

// Each output's name is one its folder takes, or the render would be lost at the rename that
// puts it in place, perhaps with the other output already replaced.
OutputTarget::NameCheck checkOutputNames (const Settings& settings)
{
    const auto named = [] (const char* option, OutputTarget::NameCheck check)
    {
        check.result = juce::Result::fail (option + check.result.getErrorMessage());
        return check;
    };

    if (const auto taken = OutputTarget::checkName (settings.outFile); taken.result.failed())
        return named ("--out ", taken);

    if (settings.stateOut)
        if (const auto taken = OutputTarget::checkName (*settings.stateOut); taken.result.failed())
            return named ("--state-out ", taken);

    return {};
}

// An output must not replace an input or the other output.
juce::Result checkOutputsAgainstInputs (const Settings& settings)
{
    struct Named { const char* option; juce::File file; };
    std::vector<Named> inputs, outputs { { "--out", settings.outFile } };

    if (settings.midiFile)  inputs.push_back ({ "--midi", *settings.midiFile });
    if (settings.stateIn)   inputs.push_back ({ "--state-in", *settings.stateIn });
    if (settings.stateOut)  outputs.push_back ({ "--state-out", *settings.stateOut });

    if (outputNamesWouldLeaveOneFile (settings))
        return juce::Result::fail (oneFileMessage (settings));

    for (const auto& output : outputs)
        for (const auto& input : inputs)
            if (isSameFile (output.file, input.file))
                return juce::Result::fail (juce::String (output.option) + " " + output.file.getFullPathName() + " is the "
                                           + input.option + " file; it would be overwritten");

    return juce::Result::ok();
}

//==============================================================================
// Each option that takes a value reads it into the settings, or says why it cannot.
using ValueReader = juce::Result (*) (const juce::String& value, const WorkingFolder& workingFolder, Settings& settings);

juce::Result readPath (const char* option, const juce::String& value, const WorkingFolder& workingFolder, juce::File& file)
{
    return resolvePath (juce::String (option) + " " + value, value, workingFolder, file);
}

juce::Result readOptionalPath (const char* option, const juce::String& value, const WorkingFolder& workingFolder,
                               std::optional<juce::File>& file)
{
    juce::File resolved;
    const auto read = readPath (option, value, workingFolder, resolved);
    if (read.wasOk())
        file = resolved;
    return read;
}

juce::Result readSampleRate (const juce::String& value, const WorkingFolder&, Settings& settings)
{
    const auto rate = parseNumber (value);
    if (! rate || *rate <= 0.0)
        return juce::Result::fail ("--sample-rate needs a positive number of hertz, not '" + value + "'");
    if (*rate < minSampleRate || *rate > maxSampleRate)
        return juce::Result::fail ("--sample-rate must be from 1 to 768000 hertz, not '" + value + "'");
    if (*rate != std::floor (*rate))
        return juce::Result::fail ("--sample-rate must be a whole number of hertz, as a WAV header holds it, not '" + value + "'");
    settings.host.sampleRate = *rate;
    return juce::Result::ok();
}

juce::Result readBlockSize (const juce::String& value, const WorkingFolder&, Settings& settings)
{
    const auto block = parseInteger (value);
    if (! block || *block <= 0)
        return juce::Result::fail ("--block needs a positive whole number of samples, not '" + value + "'");
    if (*block > maxBlockSize)
        return juce::Result::fail ("--block must be at most " + juce::String (maxBlockSize) + " samples, not '" + value + "'");
    settings.host.blockSize = *block;
    return juce::Result::ok();
}

juce::Result readSeconds (const juce::String& value, const WorkingFolder&, Settings& settings)
{
    const auto seconds = parseNumber (value);
    if (! seconds || *seconds <= 0.0)
        return juce::Result::fail ("--seconds needs a positive number, not '" + value + "'");
    settings.seconds = *seconds;
    return juce::Result::ok();
}

struct ValueOption
{
    const char* name;
    ValueReader read;
};

const ValueOption valueOptions[] {
    { "--midi", [] (const juce::String& value, const WorkingFolder& folder, Settings& settings)
                { return readOptionalPath ("--midi", value, folder, settings.midiFile); } },
    { "--out", [] (const juce::String& value, const WorkingFolder& folder, Settings& settings)
               { return readPath ("--out", value, folder, settings.outFile); } },
    { "--sample-rate", readSampleRate },
    { "--block", readBlockSize },
    { "--seconds", readSeconds },
    { "--state-in", [] (const juce::String& value, const WorkingFolder& folder, Settings& settings)
                    { return readOptionalPath ("--state-in", value, folder, settings.stateIn); } },
    { "--state-out", [] (const juce::String& value, const WorkingFolder& folder, Settings& settings)
                     { return readOptionalPath ("--state-out", value, folder, settings.stateOut); } },
};

const ValueOption* findValueOption (const juce::String& name)
{
    for (const auto& option : valueOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Fills settings from the arguments; on a usage error returns its message.
juce::Result parseArguments (const juce::StringArray& args, const WorkingFolder& workingFolder, Settings& settings)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];

        if (option == "--help" || option == "-h")
        {
            settings.showHelp = true;
            continue;
        }

        if (option == "--mono")
        {
            settings.host.mono = true;
            continue;
        }

        const auto* valueOption = findValueOption (option);
        if (valueOption == nullptr)
            return juce::Result::fail ((option.startsWith ("-") ? "unknown option '" : "unexpected argument '")
                                       + option + "'");

        if (i + 1 >= args.size())
            return juce::Result::fail (option + " needs a value");

        if (const auto read = valueOption->read (args[++i], workingFolder, settings); read.failed())
            return read;
    }

    if (settings.outFile == juce::File() && ! settings.showHelp)
        return resolvePath ("the default output " + juce::String (defaultOutName), defaultOutName, workingFolder, settings.outFile);

    return juce::Result::ok();
}

//==============================================================================
// Read as far as the instrument's restore looks, and checked as it would restore it, so
// that a file the instrument would silently ignore stops the command instead.
juce::Result loadStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    const auto name = file.getFullPathName();

    if (const auto read = readInputFileStart (file, "state file", hostStateBlobBytesRead, state); read.failed())
        return read;

    juce::ValueTree tree;
    if (const auto read = readHostStateBlob (state.getData(), state.getSize(), tree); read.failed())
        return juce::Result::fail ("state file " + name + " is not a Quorind Halvo state: " + read.getErrorMessage());

    return juce::Result::ok();
}

// The events to play (the MIDI file's, or the demo phrase) and the state to restore.
juce::Result readInputs (const Settings& settings, juce::MidiMessageSequence& events, juce::MemoryBlock& state)
{
    if (settings.midiFile)
    {
        juce::StringArray notes;
        const auto loaded = loadMidiFile (*settings.midiFile, events, &notes);

        for (const auto& note : notes)
            std::cerr << "quorind-render: note: " << note << std::endl;

        if (loaded.failed())
            return loaded;
    }
    else
    {
        events = OfflineHost::makeDemoPhrase();
    }

    if (settings.stateIn)
        return loadStateFile (*settings.stateIn, state);

    return juce::Result::ok();
}

// An unwritable destination is refused before time goes into the render.
juce::Result checkOutputsCanBeWritten (const Settings& settings)
{
    if (const auto writable = OutputTarget::check (settings.outFile); writable.failed())
        return writable;

    if (settings.stateOut)
        return OutputTarget::check (*settings.stateOut);

    return juce::Result::ok();
}

// --seconds, or the events and the instrument's tail, cut at the default's limit with a note.
juce::int64 renderLengthInSamples (const Settings& settings, const OfflineHost& host, const juce::MidiMessageSequence& events)
{
    double seconds = settings.seconds.value_or (host.getDefaultLengthSeconds (events));

    if (! settings.seconds && seconds > maxDefaultSeconds)
    {
        std::cerr << "quorind-render: note: the MIDI file runs to " << juce::String (seconds, 1)
                  << " s; rendering its first " << juce::String (maxDefaultSeconds, 0)
                  << " s (pass --seconds for a longer render)" << std::endl;
        seconds = maxDefaultSeconds;
    }

    return (juce::int64) std::round (seconds * settings.host.sampleRate);
}

// Renders block by block into the open audio output as a WAV file, measuring the levels.
juce::Result renderWav (OfflineHost& host, const juce::MidiMessageSequence& events, juce::int64 numSamples,
                        OutputTarget& output, LevelMeter& meter)
{
    const double sampleRate = host.getOptions().sampleRate;
    const int numChannels = host.getNumOutputChannels();

    // Only a length from --seconds can be longer, and that was refused as an argument.
    jassert (WavStreamWriter::fits (numChannels, numSamples));

    WavStreamWriter wav (output.getStream(), numChannels, sampleRate, numSamples);
    if (! wav.writeHeader())
        return output.writeFailure();

    RenderProgress progress (std::cerr, (double) numSamples / sampleRate, ::isatty (STDERR_FILENO) != 0);

    const bool rendered = host.render (events, numSamples,
                                       [&] (const juce::AudioBuffer<float>& block, juce::int64 blockStart)
                                       {
                                           meter.add (block);
                                           progress.update ((double) (blockStart + block.getNumSamples()) / sampleRate);
                                           return wav.write (block);
                                       });
    progress.finish();

    return rendered && wav.isComplete() ? juce::Result::ok() : output.writeFailure();
}

// The state's temporary file is made before the render, as the audio's is: what the folder
// refuses it (a name, no room for an entry, a quota, no descriptor) stops the run before
// time goes into rendering, and a stop during the render removes both. A device or FIFO of
// its own is opened only after the render, since opening a FIFO waits for its reader, who
// may read the audio first.
juce::Result openStateFile (const Settings& settings, std::optional<OutputTarget>& stateOutput)
{
    if (! settings.stateOut || OutputTarget::isWrittenInPlace (*settings.stateOut))
        return juce::Result::ok();

    return stateOutput.emplace (*settings.stateOut).open();
}

// The state after the render: after the audio in its stream where both name one device
// or FIFO, else into an output of its own, to be put in place with the audio.
juce::Result writeState (const Settings& settings, const juce::MemoryBlock& state, OutputTarget& audioOutput,
                         std::optional<OutputTarget>& stateOutput)
{
    if (stateFollowsTheAudioInOneStream (settings))
        return audioOutput.getStream().write (state.getData(), state.getSize()) ? juce::Result::ok()
                                                                                 : audioOutput.writeFailure();

    if (stateOutput)
        return stateOutput->writeAll (state);

    return stateOutput.emplace (*settings.stateOut).writeWhole (state);
}

// Both go in place before a stop can act: never one without the other, nor a temporary
// file left. The state goes first: when it fails, the audio's temporary file is discarded
// and neither file has changed; when the audio's rename fails after it, the message says
// that the state is new. Nothing here waits on a reader, which would hold a stop.
juce::Result putOutputsInPlace (const Settings& settings, std::optional<OutputTarget>& stateOutput, OutputTarget& output)
{
    const StopSignals::Hold hold;

    if (stateOutput)
        if (const auto committed = stateOutput->commit(); committed.failed())
            return committed;

    const juce::String onlyTheState = stateOutput ? "; the state was written, the audio was not" : "";

    if (audioNameReachesTheStateFile (settings))
        return juce::Result::fail (oneFileMessage (settings) + onlyTheState);

    if (const auto committed = output.commit(); committed.failed())
        return juce::Result::fail (committed.getErrorMessage() + onlyTheState);

    return juce::Result::ok();
}

// Standard output carries the data alone where an output is written into it; the summary
// then goes to stderr. Asked before writing: putting a file in place renames over its path.
bool anOutputIsStandardOutput (const Settings& settings)
{
    return isStandardOutput (settings.outFile) || (settings.stateOut && isStandardOutput (*settings.stateOut));
}

int fail (const juce::String& message, int exitCode = exitFailure)
{
    std::cerr << "quorind-render: error: " << message << std::endl;
    if (exitCode == exitUsage)
        std::cerr << "Try 'quorind-render --help'." << std::endl;
    return exitCode;
}

int run (const Settings& settings)
{
    juce::MidiMessageSequence events;
    juce::MemoryBlock state;

    if (const auto read = readInputs (settings, events, state); read.failed())
        return fail (read.getErrorMessage());
    if (const auto writable = checkOutputsCanBeWritten (settings); writable.failed())
        return fail (writable.getErrorMessage());

    auto& summaryStream = anOutputIsStandardOutput (settings) ? std::cerr : std::cout;
    const juce::ScopedJuceInitialiser_GUI juceSystem;

    try
    {
        OfflineHost host (settings.host);

        if (settings.stateIn)
            host.restoreState (state);

        OutputTarget output (settings.outFile);
        std::optional<OutputTarget> stateOutput;
        LevelMeter meter;

        if (const auto opened = output.open(); opened.failed())
            return fail (opened.getErrorMessage());
        if (const auto opened = openStateFile (settings, stateOutput); opened.failed())
            return fail (opened.getErrorMessage());
        if (const auto rendered = renderWav (host, events, renderLengthInSamples (settings, host, events), output, meter);
            rendered.failed())
            return fail (rendered.getErrorMessage());
        if (settings.stateOut)
            if (const auto written = writeState (settings, host.saveState(), output, stateOutput); written.failed())
                return fail (written.getErrorMessage());
        if (const auto finished = output.finish(); finished.failed())
            return fail (finished.getErrorMessage());
        if (const auto placed = putOutputsInPlace (settings, stateOutput, output); placed.failed())
            return fail (placed.getErrorMessage());

        summaryStream << "Wrote " << settings.outFile.getFullPathName() << ": "
                      << describeLevels (meter.getSummary (settings.host.sampleRate)) << std::endl;
        return 0;
    }
    catch (const std::exception& error)
    {
        return fail (error.what());
    }
}

// Everything from the arguments to the exit status.
int runCommand (int argc, char* argv[])
{
    // A path that is not UTF-8 would reach the framework altered and could name another
    // file: it is refused, not guessed at.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        if (! isValidUtf8CString (argv[i]))
            return fail ("argument " + juce::String (i) + " is not valid UTF-8", exitUsage);
        args.add (juce::String::fromUTF8 (argv[i]));
    }

    Settings settings;

    if (const auto parsed = parseArguments (args, findWorkingFolder(), settings); parsed.failed())
        return fail (parsed.getErrorMessage(), exitUsage);

    if (settings.showHelp)
    {
        std::cout << usage;
        return 0;
    }

    if (const auto length = checkLength (settings); length.failed())
        return fail (length.getErrorMessage(), exitUsage);
    if (const auto names = checkOutputNames (settings); names.result.failed())
        return fail (names.result.getErrorMessage(), names.nameRefused ? exitUsage : exitFailure);
    if (const auto outputs = checkOutputsAgainstInputs (settings); outputs.failed())
        return fail (outputs.getErrorMessage(), exitUsage);

    return run (settings);
}
} // namespace

int main (int argc, char* argv[])
{
    if (const int error = StopSignals::watch())
        return fail ("cannot watch for stop signals: " + juce::String (std::strerror (error)));

    // A reader that closes its end of a pipe makes a write fail, which is reported,
    // instead of ending the process without a word; so does a file grown past the size
    // the process may write (ulimit -f), and its temporary file is removed.
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);

    const int status = runCommand (argc, argv);

    // A stop that came after the outputs went in place still ends the run as its signal.
    StopSignals::lastLook();
    return status;
}
