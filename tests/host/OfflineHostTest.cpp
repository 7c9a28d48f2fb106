#include "LevelSummary.h"
#include "OfflineHost.h"
#include "OutputTarget.h"
#include "processor/PluginProcessor.h"
#include "support/StubProcessor.h"
#include "support/FileBytes.h"
#include "support/RenderCallShim.h"
#include "support/RenderCommand.h"
#include "support/RunningRender.h"
#include "support/TempHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#ifdef __linux__
 #include <sys/inotify.h>
#endif
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
//==============================================================================
// A processor that records what the host does to it.
struct HostLog
{
    juce::StringArray calls;
    std::vector<int> blockLengths;
    struct Event { int block; int offset; int note; };
    std::vector<Event> events;
    bool everProcessedWithoutCallbackLock = false;
};

class RecordingProcessor : public StubProcessor
{
public:
    RecordingProcessor (HostLog& logToFill, double tail)
        : StubProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          log (logToFill), tailSeconds (tail)
    {
    }

    ~RecordingProcessor() override { log.calls.add ("destroyed"); }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto out = layout.getMainOutputChannelSet();
        return layout.inputBuses.isEmpty() && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
    }

    void prepareToPlay (double rate, int block) override
    {
        log.calls.add ("prepare " + juce::String (juce::roundToInt (rate)) + " " + juce::String (block) + " "
                       + juce::String (getTotalNumOutputChannels()) + "ch");
    }

    void releaseResources() override { log.calls.add ("release"); }

    using juce::AudioProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Another thread can take the callback lock only if the host does not hold it.
        auto& lock = getCallbackLock();
        const bool takenElsewhere = std::async (std::launch::async, [&lock]
                                                {
                                                    const bool entered = lock.tryEnter();
                                                    if (entered)
                                                        lock.exit();
                                                    return entered;
                                                }).get();
        log.everProcessedWithoutCallbackLock |= takenElsewhere;

        const int block = (int) log.blockLengths.size();
        log.blockLengths.push_back (buffer.getNumSamples());

        for (const auto metadata : midi)
            log.events.push_back ({ block, metadata.samplePosition, metadata.getMessage().getNoteNumber() });

        buffer.setSample (0, 0, 0.5f);
    }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        log.calls.add ("getState");
        data.replaceAll ("saved", 5);
    }

    void setStateInformation (const void*, int size) override { log.calls.add ("setState " + juce::String (size)); }

    const juce::String getName() const override { return "Recorder"; }
    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }

private:
    HostLog& log;
    double tailSeconds;
};

OfflineHost::Options options (double sampleRate, int blockSize, bool mono)
{
    OfflineHost::Options result;
    result.sampleRate = sampleRate;
    result.blockSize = blockSize;
    result.mono = mono;
    return result;
}

bool isExactlySilent (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;
    return true;
}

using OfflineHostRenderTest = TempHomeTest;
} // namespace

//==============================================================================
TEST (OfflineHostDriving, CallsTheProcessorInAWrappersOrder)
{
    HostLog log;
    {
        OfflineHost host (std::make_unique<RecordingProcessor> (log, 12.0), options (48000.0, 512, true));
        host.restoreState (juce::MemoryBlock ("abc", 3));
        const auto audio = host.render ({}, 1100);
        EXPECT_EQ (host.saveState(), juce::MemoryBlock ("saved", 5));

        EXPECT_EQ (audio.getNumChannels(), 1);
        EXPECT_EQ (audio.getNumSamples(), 1100);
        EXPECT_EQ (audio.getSample (0, 512), 0.5f) << "each block's output lands at its position";
    }

    EXPECT_EQ (log.calls.joinIntoString (", "), "setState 3, prepare 48000 512 1ch, getState, release, destroyed");
    EXPECT_EQ (log.blockLengths, (std::vector<int> { 512, 512, 76 }));
    EXPECT_FALSE (log.everProcessedWithoutCallbackLock);
}

TEST (OfflineHostDriving, DeliversEventsAtTheirSampleOffsets)
{
    constexpr double rate = 48000.0;
    HostLog log;
    OfflineHost host (std::make_unique<RecordingProcessor> (log, 12.0), options (rate, 512, false));

    juce::MidiMessageSequence events;
    events.addEvent (juce::MidiMessage::tempoMetaEvent (500000).withTimeStamp (0.0));
    for (const int position : { 0, 511, 512, 1000, 1099, 1100, 5000 })
        events.addEvent (juce::MidiMessage::noteOn (1, 40 + position % 80, 0.5f).withTimeStamp (position / rate));

    host.render (events, 1100);

    struct Expected { int block; int offset; int position; };
    const Expected expected[] = { { 0, 0, 0 }, { 0, 511, 511 }, { 1, 0, 512 }, { 1, 488, 1000 }, { 2, 75, 1099 } };

    ASSERT_EQ (log.events.size(), std::size (expected)) << "meta events and events at or past the end are not sent";
    for (size_t i = 0; i < log.events.size(); ++i)
    {
        SCOPED_TRACE ("sample " + std::to_string (expected[i].position));
        EXPECT_EQ (log.events[i].block, expected[i].block);
        EXPECT_EQ (log.events[i].offset, expected[i].offset);
        EXPECT_EQ (log.events[i].note, 40 + expected[i].position % 80);
    }
}

// Converted to a 64-bit position first, such a time became the lowest number and
// played at once: a note-off far beyond the render cut its note at the start.
TEST (OfflineHostDriving, EventsBeyondAnySamplePositionAreNotSent)
{
    for (const double farTime : { 1.0e16, 1.0e300, std::numeric_limits<double>::infinity() })
    {
        HostLog log;
        OfflineHost host (std::make_unique<RecordingProcessor> (log, 0.0), options (48000.0, 512, false));
        juce::MidiMessageSequence events;
        events.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f).withTimeStamp (0.0));
        events.addEvent (juce::MidiMessage::noteOff (1, 61).withTimeStamp (farTime));

        host.render (events, 1024);

        ASSERT_EQ (log.events.size(), 1u) << farTime;
        EXPECT_EQ (log.events[0].note, 60);
    }
}

TEST (OfflineHostDriving, DefaultLengthIsLastEventPlusCappedTail)
{
    struct Case { double tail; double lastEvent; double expected; };
    const Case cases[] = {
        { 12.0, 2.0, 2.0 + OfflineHost::maxDefaultTailSeconds },
        { 1.5, 2.0, 3.5 },
        { 0.0, 2.0, 2.0 },
        { 12.0, -1.0, OfflineHost::maxDefaultTailSeconds }, // no events at all
    };

    for (const auto& c : cases)
    {
        HostLog log;
        OfflineHost host (std::make_unique<RecordingProcessor> (log, c.tail), options (48000.0, 512, false));
        juce::MidiMessageSequence events;
        if (c.lastEvent >= 0.0)
            events.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (c.lastEvent));

        EXPECT_DOUBLE_EQ (host.getDefaultLengthSeconds (events), c.expected) << "tail " << c.tail;
    }
}

TEST (OfflineHostDriving, RefusesBadOptionsAndBlocks)
{
    HostLog log;
    const auto makeHost = [&log] (OfflineHost::Options hostOptions)
    {
        return std::make_unique<OfflineHost> (std::make_unique<RecordingProcessor> (log, 0.0), hostOptions);
    };
    EXPECT_THROW (makeHost (options (0.0, 512, false)), std::invalid_argument);
    EXPECT_THROW (makeHost (options (-44100.0, 512, false)), std::invalid_argument);
    EXPECT_THROW (makeHost (options (48000.0, 0, false)), std::invalid_argument);

    OfflineHost host (std::make_unique<RecordingProcessor> (log, 0.0), options (48000.0, 64, false));
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> tooLong (2, 65), wrongChannels (1, 64);
    EXPECT_THROW (host.processBlock (tooLong, midi), std::invalid_argument);
    EXPECT_THROW (host.processBlock (wrongChannels, midi), std::invalid_argument);
}

//==============================================================================
TEST_F (OfflineHostRenderTest, FreshInstanceRendersTheDemoPhraseFiniteAndBounded)
{
    OfflineHost host;
    const auto phrase = OfflineHost::makeDemoPhrase();
    const int length = juce::roundToInt (host.getDefaultLengthSeconds (phrase) * 48000.0);
    const auto audio = host.render (phrase, length);

    ASSERT_EQ (audio.getNumChannels(), 2);
    ASSERT_EQ (audio.getNumSamples(), length);
    const auto levels = measureLevels (audio, 48000.0);
    EXPECT_EQ (levels.nonFiniteSamples, 0);
    EXPECT_LE (levels.peak, 8.0f) << "a fresh instance must not blow up";
}

TEST_F (OfflineHostRenderTest, RenderWithoutMidiIsExactSilence)
{
    struct Case { bool mono; int blockSize; };
    for (const auto c : { Case { false, 512 }, Case { true, 512 }, Case { false, 100 } })
    {
        SCOPED_TRACE ((c.mono ? "mono, block " : "stereo, block ") + std::to_string (c.blockSize));
        OfflineHost host (options (48000.0, c.blockSize, c.mono));

        const auto audio = host.render ({}, 48000);
        EXPECT_EQ (audio.getNumChannels(), c.mono ? 1 : 2);
        EXPECT_TRUE (isExactlySilent (audio));
    }
}

TEST_F (OfflineHostRenderTest, MonoRenderUsesAOneChannelOutputBus)
{
    OfflineHost host (options (44100.0, 256, true));
    const auto audio = host.render (OfflineHost::makeDemoPhrase(), 44100);

    EXPECT_EQ (host.getProcessor().getTotalNumOutputChannels(), 1);
    EXPECT_EQ (host.getProcessor().getBusesLayout().getMainOutputChannelSet(), juce::AudioChannelSet::mono());
    ASSERT_EQ (audio.getNumChannels(), 1);
    EXPECT_EQ (measureLevels (audio, 44100.0).nonFiniteSamples, 0);
}

TEST_F (OfflineHostRenderTest, StateRoundTripsByteForByte)
{
    juce::MemoryBlock saved;
    {
        OfflineHost host;
        host.render (OfflineHost::makeDemoPhrase(), 4800);
        saved = host.saveState();
    }
    ASSERT_GT (saved.getSize(), 0u);

    OfflineHost restored;
    restored.restoreState (saved);
    restored.render ({}, 512);
    EXPECT_EQ (restored.saveState(), saved);
}

//==============================================================================
TEST_F (RenderCommandTest, BadInputFailsClearlyAndLeavesTheOutputAlone)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> arguments;
        const char* message;
    };

    const Case cases[] = {
        { "unknown option", { "--loud" }, "unknown option '--loud'" },
        { "stray argument", { "song.mid" }, "unexpected argument 'song.mid'" },
        { "option without its value", { "--block" }, "--block needs a value" },
        { "zero sample rate", { "--sample-rate", "0" }, "--sample-rate needs a positive" },
        { "negative sample rate", { "--sample-rate", "-48000" }, "--sample-rate needs a positive" },
        { "sample rate not a number", { "--sample-rate", "fast" }, "--sample-rate needs a positive" },
        { "zero block size", { "--block", "0" }, "--block needs a positive" },
        { "negative block size", { "--block", "-64" }, "--block needs a positive" },
        { "fractional block size", { "--block", "1.5" }, "--block needs a positive" },
        { "zero length", { "--seconds", "0" }, "--seconds needs a positive" },
        { "missing MIDI file", { "--midi", "{home}/absent.mid" }, "MIDI file not found" },
        { "MIDI path is a folder", { "--midi", "{home}" }, "MIDI file not found" },
        { "not a MIDI file", { "--midi", "{home}/garbage.mid" }, "not a standard MIDI file" },
        { "missing state file", { "--state-in", "{home}/absent.state" }, "state file not found" },
        { "output folder missing", { "--out", "{home}/absent/out.wav" }, "does not exist" },
        { "output is a folder", { "--out", "{home}" }, "is a folder" },
        { "state output folder missing", { "--state-out", "{home}/absent/out.state" }, "does not exist" },
    };

    const auto goodWav = home.getChildFile ("good.wav");
    ASSERT_TRUE (home.getChildFile ("garbage.mid").replaceWithText ("this is not MIDI"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (goodWav.replaceWithText ("a good render"));
        const auto before = filesInHome();

        // A case that gives its own --out overrides this one.
        juce::StringArray arguments { "--out", goodWav.getFullPathName() };
        arguments.addArray (expand (c.arguments));

        const auto result = runRender (arguments);

        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (goodWav.loadFileAsString(), "a good render");
        EXPECT_EQ (filesInHome(), before) << "nothing written, no temporary left behind";
    }
}

TEST_F (RenderCommandTest, HelpListsEveryOption)
{
    const auto result = run ({ "--help" });

    EXPECT_EQ (result.exitCode, 0);
    for (const auto* option : { "--midi", "--out", "--sample-rate", "--block", "--mono", "--seconds", "--state-in", "--state-out" })
        EXPECT_TRUE (result.output.contains (option)) << option;
}

TEST_F (RenderCommandTest, WritesAFloatWavWithTheRequestedShape)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> arguments;
        int channels;
        double sampleRate;
        juce::int64 samples;
    };

    const Case cases[] = {
        { "defaults", { "--seconds", "0.25" }, 2, 48000.0, 12000 },
        { "mono, other rate and block", { "--mono", "--seconds", "0.5", "--sample-rate", "44100", "--block", "64" }, 1, 44100.0, 22050 },
        { "a whole rate written otherwise", { "--seconds", "0.5", "--sample-rate", "4.41e4" }, 2, 44100.0, 22050 },
        // A MIDI file at 60 bpm whose last event is at 1 s, plus the capped tail.
        { "MIDI file, default length", { "--midi", "{home}/one-note.mid", "--sample-rate", "22050" }, 2, 22050.0,
          (juce::int64) ((1.0 + OfflineHost::maxDefaultTailSeconds) * 22050.0) },
    };

    {
        constexpr int ticksPerQuarter = 960;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000).withTimeStamp (0));
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f).withTimeStamp (ticksPerQuarter / 2));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (ticksPerQuarter));
        writeMidiFile (home.getChildFile ("one-note.mid"), { track }, ticksPerQuarter);
    }

    const auto wav = home.getChildFile ("render.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray arguments { "--out", wav.getFullPathName() };
        arguments.addArray (expand (c.arguments));

        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("Wrote " + wav.getFullPathName())) << result.output;
        EXPECT_TRUE (result.output.contains ("peak") && result.output.contains ("RMS")) << result.output;
        EXPECT_TRUE (result.output.contains (", " + juce::String ((int) c.sampleRate) + " Hz,")) << result.output;

        const auto reader = openWav (wav);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->lengthInSamples, c.samples);
        EXPECT_TRUE (reader->usesFloatingPointData);
    }
}

TEST_F (RenderCommandTest, StateOutWritesTheBlobThatStateInRestores)
{
    const auto first = home.getChildFile ("first.state");
    const auto second = home.getChildFile ("second.state");

    auto result = run ({ "--seconds", "0.1", "--out", "{home}/a.wav", "--state-out", "{home}/first.state" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_GT (first.getSize(), 0);

    result = run ({ "--seconds", "0.1", "--out", "{home}/b.wav", "--state-in", "{home}/first.state",
                    "--state-out", "{home}/second.state" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock firstBytes, secondBytes;
    ASSERT_TRUE (first.loadFileAsData (firstBytes) && second.loadFileAsData (secondBytes));
    EXPECT_EQ (firstBytes, secondBytes);
}

//==============================================================================
// The whole of `data` written to `target` and put in place, as the render writes its state.
juce::Result writeAndPutInPlace (const juce::File& target, const juce::MemoryBlock& data)
{
    OutputTarget output (target);

    if (const auto written = output.writeWhole (data); written.failed())
        return written;

    return output.commit();
}

TEST_F (RenderCommandTest, AtomicWritesReplaceWholeFilesOrNothing)
{
    const auto target = home.getChildFile ("take.bin");
    ASSERT_TRUE (target.replaceWithText ("an older and much longer file"));

    ASSERT_TRUE (writeAndPutInPlace (target, juce::MemoryBlock ("new", 3)).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");

    const auto folder = home.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    EXPECT_TRUE (writeAndPutInPlace (folder, juce::MemoryBlock ("x", 1)).failed());
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_TRUE (writeAndPutInPlace (home.getChildFile ("absent/take.bin"), juce::MemoryBlock ("x", 1)).failed());
    EXPECT_EQ (filesInHome(), "folder, take.bin") << "no temporary left behind";
}

//==============================================================================
using runningRender::RunningRender;
using runningRender::namesAndBytesIn;
using runningRender::waitForATemporaryOutput;

// A render stopped by an interrupt (Ctrl-C), a termination or a closed terminal, once its
// temporary output is being written, ends as that signal ends a program (the shell shows
// 128 + its number) and leaves the folder as it was: no temporary file, and outputs that
// were there before unchanged, byte for byte.
TEST_F (RenderCommandTest, AStoppedRenderLeavesItsFolderAsItWas)
{
    struct Case
    {
        int signal;
        const char* name;
        bool outputsThere;
    };

    const Case cases[] {
        { SIGINT, "SIGINT", false }, { SIGTERM, "SIGTERM", false }, { SIGHUP, "SIGHUP", false },
        { SIGINT, "SIGINT", true },  { SIGTERM, "SIGTERM", true },  { SIGHUP, "SIGHUP", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.outputsThere ? ", outputs there before" : ", new outputs"));
        const auto folder = home.getChildFile (juce::String ("takes-") + c.name + (c.outputsThere ? "-there" : "-new"));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto audio = folder.getChildFile ("long.wav"), state = folder.getChildFile ("long.state");

        if (c.outputsThere)
        {
            ASSERT_TRUE (audio.replaceWithText ("an earlier render"));
            ASSERT_TRUE (state.replaceWithText ("an earlier state"));
        }

        const auto before = namesAndBytesIn (folder);

        // Ten minutes: it is stopped long before it could end.
        RunningRender render ({ "--out", audio.getFullPathName().toStdString(), "--state-out",
                                state.getFullPathName().toStdString(), "--seconds", "600" });
        ASSERT_TRUE (render.started());
        ASSERT_TRUE (waitForATemporaryOutput (folder)) << "the temporary output never showed";

        render.send (c.signal);
        const auto status = render.waitForEnd();

        ASSERT_TRUE (status.has_value()) << "still running after " << c.name;
        EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == c.signal)
            << "ended with " << (WIFSIGNALED (*status) ? "signal " : "exit ")
            << (WIFSIGNALED (*status) ? WTERMSIG (*status) : WEXITSTATUS (*status));
        EXPECT_TRUE (namesAndBytesIn (folder) == before) << "left: " << runningRender::namesIn (folder);
    }
}

#ifdef __linux__
// A stop closes the temporary output before it removes it. A FUSE mount keeps a file removed
// while still open under a hidden name of its own until it is closed, and some (fusefat) get
// that wrong and leave files behind. The folder's own events show the order.
TEST_F (RenderCommandTest, AStopClosesItsTemporaryOutputBeforeRemovingIt)
{
    const auto folder = home.getChildFile ("closed-first");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const int events = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (events, 0);
    ASSERT_GE (::inotify_add_watch (events, folder.getFullPathName().toRawUTF8(), IN_CLOSE_WRITE | IN_DELETE), 0);

    RunningRender render ({ "--out", folder.getChildFile ("long.wav").getFullPathName().toStdString(), "--seconds", "600" });
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (waitForATemporaryOutput (folder)) << "the temporary output never showed";

    render.send (SIGTERM);
    const auto status = render.waitForEnd();
    ASSERT_TRUE (status.has_value());
    EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == SIGTERM);

    // The hidden name's events, in the order they came: the probes' names are not hidden.
    std::vector<uint32_t> temporaryEvents;
    alignas (struct inotify_event) char buffer[16384];
    for (ssize_t length; (length = ::read (events, buffer, sizeof (buffer))) > 0;)
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const struct inotify_event*> (buffer + at);
            if (event->len > 0 && event->name[0] == '.')
                temporaryEvents.push_back (event->mask & (IN_CLOSE_WRITE | IN_DELETE));
            at += (ssize_t) (sizeof (struct inotify_event) + event->len);
        }
    ::close (events);

    EXPECT_EQ (temporaryEvents, (std::vector<uint32_t> { IN_CLOSE_WRITE, IN_DELETE }));
    EXPECT_TRUE (namesAndBytesIn (folder).empty());
}
#endif

// Started by nohup, which has it ignore SIGHUP, a render closes with its terminal no more than
// any other program: it runs on and writes its outputs.
TEST_F (RenderCommandTest, ARenderStartedIgnoringAHangUpRunsOn)
{
    const auto folder = home.getChildFile ("nohup");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto audio = folder.getChildFile ("take.wav"), state = folder.getChildFile ("take.state");

    RunningRender render ({ "--out", audio.getFullPathName().toStdString(), "--state-out",
                            state.getFullPathName().toStdString(), "--seconds", "20", "--sample-rate", "8000" },
                          SIGHUP);
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (waitForATemporaryOutput (folder)) << "the temporary output never showed";

    render.send (SIGHUP);
    const auto status = render.waitForEnd();

    ASSERT_TRUE (status.has_value());
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0);
    EXPECT_TRUE (audio.existsAsFile() && state.existsAsFile());
}

//==============================================================================
// The shim holds the command inside a call, where a slow disk would hold it for seconds.
#if defined(__linux__) && defined(QUORIND_RENDER_CALL_SHIM)

namespace
{
// A step of a render of take.wav and take.state over earlier ones: the call the command
// is held in, on which file, the stop that comes then, and whether both outputs are then
// in place (only a stop during the renames that put them there may let them complete).
struct StepToStopIn
{
    const char* step;
    const char* call;
    const char* file;
    int signal;
    bool outputsInPlace;
};

const StepToStopIn stepsToStopIn[] {
    { "writing the audio", "write", ".take_temp*.wav", SIGINT, false },
    { "writing the state", "write", ".take_temp*.state", SIGTERM, false },
    { "making the state's temporary file", "open", ".take_temp*.state", SIGHUP, false },
    { "syncing the state", "fsync", ".take_temp*.state", SIGINT, false },
    { "closing the state", "close", ".take_temp*.state", SIGTERM, false },
    { "syncing the audio", "fsync", ".take_temp*.wav", SIGHUP, false },
    { "closing the audio", "close", ".take_temp*.wav", SIGINT, false },
    { "putting the state in place", "rename", ".take_temp*.state", SIGTERM, true },
    { "putting the audio in place", "rename", ".take_temp*.wav", SIGHUP, true },
    { "printing the summary", "fwrite", "summary.txt", SIGINT, true },
};
} // namespace

// A render of take.wav and take.state in `folder` for half a second, with the shim in it and
// its summary going into the shim's folder.
runningRender::Launch renderOfTakesWith (const RenderCallShim& shim, const juce::File& folder)
{
    runningRender::Launch launch;
    launch.arguments = { "--out", folder.getChildFile ("take.wav").getFullPathName().toStdString(), "--state-out",
                         folder.getChildFile ("take.state").getFullPathName().toStdString(), "--seconds", "0.5" };
    launch.environment = shim.environment();
    launch.standardOutput = shim.folder.getChildFile ("summary.txt").getFullPathName().toStdString();
    return launch;
}

// Renders take.wav and take.state into folders of their own for each case, over earlier
// ones, beside one whole run to compare with.
class RenderOfTakesTest : public RenderCommandTest
{
protected:
    void SetUp() override
    {
        RenderCommandTest::SetUp();
        const auto whole = home.getChildFile ("whole");
        ASSERT_TRUE (whole.createDirectory().wasOk());
        const auto finished = runRender ({ "--out", whole.getChildFile ("take.wav").getFullPathName(), "--state-out",
                                           whole.getChildFile ("take.state").getFullPathName(), "--seconds", "0.5" });
        ASSERT_EQ (finished.exitCode, 0) << finished.output;
        wholeRun = runningRender::namesAndBytesIn (whole);
    }

    // A folder for the next case's takes, holding earlier ones, and a folder for its shim.
    void makeFoldersForACase()
    {
        ++caseNumber;
        takes = home.getChildFile ("takes-" + juce::String (caseNumber));
        shimFolder = home.getChildFile ("shim-" + juce::String (caseNumber));
        ASSERT_TRUE (takes.createDirectory().wasOk() && shimFolder.createDirectory().wasOk());
        ASSERT_TRUE (takes.getChildFile ("take.wav").replaceWithText ("an earlier render"));
        ASSERT_TRUE (takes.getChildFile ("take.state").replaceWithText ("an earlier state"));
        before = runningRender::namesAndBytesIn (takes);
    }

    std::map<juce::String, std::string> wholeRun, before;
    juce::File takes, shimFolder;
    int caseNumber = 0;
};

// Once a stop has arrived, the step under way is the last one: nothing more is put in place
// and the run ends by the signal, with the folder as it was. A stop while the two outputs
// are being put in place lets both complete, and still ends the run by its signal.
TEST_F (RenderOfTakesTest, AStopInsideAnyStepEndsTheRunThere)
{
    for (const auto& c : stepsToStopIn)
    {
        SCOPED_TRACE (juce::String (c.step) + ", signal " + juce::String (c.signal));
        ASSERT_NO_FATAL_FAILURE (makeFoldersForACase());

        const RenderCallShim shim { c.call, c.file, "pause", shimFolder };
        runningRender::RunningRender render (renderOfTakesWith (shim, takes));
        ASSERT_TRUE (render.started());
        ASSERT_TRUE (runningRender::waitForFile (shim.pausedFile())) << "the render never reached the step";

        render.send (c.signal);
        ASSERT_TRUE (runningRender::waitUntil ([&] { return render.hasEnded() || shim.hasMetTheSignal(); }));
        ASSERT_TRUE (shim.releaseFile().create().wasOk());

        const auto status = render.waitForEnd();
        ASSERT_TRUE (status.has_value()) << "still running after the stop";
        EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == c.signal) << runningRender::describeStatus (*status);
        EXPECT_TRUE (runningRender::namesAndBytesIn (takes) == (c.outputsInPlace ? wholeRun : before))
            << (c.outputsInPlace ? "expected both new: " : "expected as before: ") << runningRender::namesIn (takes);
    }
}

// The thread that takes a stop may be held back for a while once it has woken, as on a busy
// machine. A stop is acted on all the same, whichever way the signal is taken: one sent while
// the state is synced (inside a step no stop breaks into) ends the run with the folder as it
// was, and one sent while the summary is printed, after the outputs went in place, still
// ends the run by its signal.
TEST_F (RenderOfTakesTest, AStopIsActedOnHoweverLongTheThreadTakingItIsHeldBack)
{
    struct Step
    {
        const char* step;
        const char* call;
        const char* file;
        bool outputsInPlace;
    };

    const Step steps[] {
        { "syncing the state", "fsync", ".take_temp*.state", false },
        { "printing the summary", "fwrite", "summary.txt", true },
    };
    const char* const ways[] { "sigwait", "sigwaitinfo", "sigtimedwait", "signalfd-read" };
    const int signals[] { SIGINT, SIGTERM, SIGHUP };

    int heldBack = 0;
    for (const auto& step : steps)
    {
        for (const auto* way : ways)
        {
            const int signal = signals[(size_t) caseNumber % std::size (signals)];
            SCOPED_TRACE (juce::String (step.step) + ", taken by " + way + ", signal " + juce::String (signal));
            ASSERT_NO_FATAL_FAILURE (makeFoldersForACase());

            // Two seconds, as a loaded machine may hold a thread.
            const RenderCallShim shim { step.call, step.file, "pause", shimFolder, {}, std::string (way) + ":2000" };
            runningRender::RunningRender render (renderOfTakesWith (shim, takes));
            ASSERT_TRUE (render.started());
            ASSERT_TRUE (runningRender::waitForFile (shim.pausedFile())) << "the render never reached the step";

            // Inside a step no stop breaks into, the thread that takes stops can only see this
            // one; outside, it takes it.
            render.send (signal);
            ASSERT_TRUE (runningRender::waitUntil ([&]
            {
                return render.hasEnded() || shim.signalTakenFile().exists() || (! step.outputsInPlace && shim.hasMetTheSignal());
            }));
            ASSERT_TRUE (shim.releaseFile().create().wasOk());

            const auto status = render.waitForEnd();
            ASSERT_TRUE (status.has_value()) << "still running after the stop";
            EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == signal) << runningRender::describeStatus (*status);
            EXPECT_TRUE (runningRender::namesAndBytesIn (takes) == (step.outputsInPlace ? wholeRun : before))
                << (step.outputsInPlace ? "expected both new: " : "expected as before: ") << runningRender::namesIn (takes);

            if (shim.signalTakenFile().loadFileAsString() == way)
                ++heldBack;
        }
    }

    // The command takes its stops in one of these ways, so some case held its thread back.
    EXPECT_GT (heldBack, 0);
}

// Once the outputs are in place and the summary printed, a last look for a stop ends the
// run by its signal. A stop that comes after it finds the run finished: the outputs are
// new, and the exit status stands.
TEST_F (RenderOfTakesTest, AStopAfterTheLastLookFindsTheRunFinished)
{
    ASSERT_NO_FATAL_FAILURE (makeFoldersForACase());

    const RenderCallShim shim { "exit", "*", "pause", shimFolder };
    runningRender::RunningRender render (renderOfTakesWith (shim, takes));
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (runningRender::waitForFile (shim.pausedFile())) << "the render never reached its exit";

    render.send (SIGINT);
    ASSERT_TRUE (runningRender::waitUntil ([&] { return render.hasEnded() || shim.hasMetTheSignal(); }));
    ASSERT_TRUE (shim.releaseFile().create().wasOk());

    const auto status = render.waitForEnd();
    ASSERT_TRUE (status.has_value()) << "still running";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << runningRender::describeStatus (*status);
    EXPECT_TRUE (runningRender::namesAndBytesIn (takes) == wholeRun) << "expected both new: " << runningRender::namesIn (takes);
    EXPECT_TRUE (shim.folder.getChildFile ("summary.txt").loadFileAsString().startsWith ("Wrote "));
}

// A temporary file is made only where no name was: a name taken in the moment before (here,
// by a folder holding a file) is left as it is and another is drawn.
TEST_F (RenderCommandTest, ATemporaryNameTakenMeanwhileIsLeftAsItIs)
{
    const auto folder = home.getChildFile ("takes"), shimFolder = home.getChildFile ("shim");
    ASSERT_TRUE (folder.createDirectory().wasOk() && shimFolder.createDirectory().wasOk());
    const auto audio = folder.getChildFile ("take.wav");

    const RenderCallShim shim { "open", ".take_temp*.wav", "occupy", shimFolder };
    runningRender::Launch launch;
    launch.arguments = { "--out", audio.getFullPathName().toStdString(), "--seconds", "0.2" };
    launch.environment = shim.environment();
    runningRender::RunningRender render (launch);
    const auto status = render.waitForEnd();

    ASSERT_TRUE (status.has_value());
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << runningRender::describeStatus (*status);
    EXPECT_TRUE (openWav (audio) != nullptr);

    juce::StringArray taken;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("kept").existsAsFile())
            taken.add (entry.getFile().getFileName());
    EXPECT_EQ (taken.size(), 1) << "in the folder: " << runningRender::namesIn (folder);
    EXPECT_EQ (runningRender::namesAndBytesIn (folder).size(), 2u) << "the output and the name taken alone: "
                                                                    << runningRender::namesIn (folder);
}

#endif
