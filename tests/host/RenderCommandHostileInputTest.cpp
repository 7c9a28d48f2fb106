#include "MidiFileLoader.h"
#include "RenderProgress.h"
#include "support/RenderCommand.h"
#include "support/StateBlob.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{
struct FileType
{
    mode_t type = 0;
    bool isLink = false;
};

FileType typeOf (const juce::File& file)
{
    struct stat status {};
    FileType result;
    if (::lstat (file.getFullPathName().toRawUTF8(), &status) == 0)
    {
        result.isLink = S_ISLNK (status.st_mode);
        if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
            result.type = status.st_mode & S_IFMT;
    }
    return result;
}

// Collects what is written into a FIFO while a render runs.
class FifoReader
{
public:
    explicit FifoReader (const juce::File& fifo)
        : descriptor (::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK)),
          thread ([this] { readUntilStopped(); })
    {
    }

    ~FifoReader() { stop(); }

    // Called once the writer has finished: takes the rest and ends the thread.
    juce::MemoryBlock stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        if (descriptor >= 0)
            ::close (descriptor);
        descriptor = -1;
        return received;
    }

private:
    void readUntilStopped()
    {
        char chunk[65536];

        while (descriptor >= 0)
        {
            const bool lastRound = stopping;
            pollfd waitFor { descriptor, POLLIN, 0 };
            ::poll (&waitFor, 1, 20);

            for (ssize_t n; (n = ::read (descriptor, chunk, sizeof (chunk))) > 0;)
                received.append (chunk, (size_t) n);

            if (lastRound)
                return;
        }
    }

    int descriptor;
    juce::MemoryBlock received;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

using RenderHostileInputTest = RenderCommandTest;
} // namespace

//==============================================================================
// Whatever it is given, the command stops with exit 1 and a message naming the file,
// before it writes anything, and never waits on a special file.
TEST_F (RenderHostileInputTest, BadInputFilesStopTheRenderNamingTheFile)
{
    const juce::String validRoot = "QuorindHalvoFreeParameters";

    struct Case
    {
        const char* name;
        const char* option;
        const char* file;
        std::function<void (const juce::File&)> make;
        const char* message;
    };

    const auto withBytes = [] (juce::MemoryBlock bytes) { return [bytes] (const juce::File& f) { f.replaceWithData (bytes.getData(), bytes.getSize()); }; };
    const auto withText = [] (juce::String text) { return [text] (const juce::File& f) { f.replaceWithText (text); }; };
    const auto asFifo = [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); };

    const Case cases[] = {
        { "text file as a state", "--state-in", "notes.txt", withText ("remember the milk\n"), "not a Quorind Halvo state" },
        { "empty state", "--state-in", "empty.state", withText (""), "not a Quorind Halvo state" },
        { "header only", "--state-in", "header.state", withBytes (juce::MemoryBlock ("VC2!\x10\0\0\0", 8)), "not a Quorind Halvo state" },
        { "cut off inside the XML", "--state-in", "cut.state",
          withBytes (juce::MemoryBlock (frameAround ("<" + validRoot + "><PARAM id=\"gain\" value=\"0.5\"/></" + validRoot + ">").getData(), 40)),
          "not a Quorind Halvo state" },
        { "another plug-in's state", "--state-in", "other.state", withBytes (frameAround ("<OtherSynth gain=\"1\"/>")), "<OtherSynth>" },
        { "self-referring entity", "--state-in", "entity.state",
          withBytes (frameAround ("<!DOCTYPE x [<!ENTITY a \"x&a;\">]><" + validRoot + " currentPresetName=\"&a;\"/>")),
          "document type" },
        { "nested 32,000 levels", "--state-in", "deep.state", withBytes (frameAround ("<" + validRoot + ">" + nested ("a", 32000) + "</" + validRoot + ">")),
          "nested deeper than 2" },
        { "state is a FIFO", "--state-in", "state.fifo", asFifo, "is not a regular file" },
        { "MIDI is a FIFO", "--midi", "song.fifo", asFifo, "is not a regular file" },
        { "MIDI file over the size limit", "--midi", "huge.mid",
          [] (const juce::File& f) { ASSERT_TRUE (f.create().wasOk());
                                     ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), maxMidiFileBytes + 1), 0); },
          "is larger than" },
        { "MIDI file with a zero time division", "--midi", "zero.mid",
          withBytes (juce::MemoryBlock ("MThd\0\0\0\x06\0\0\0\x01\0\0MTrk\0\0\0\x04\0\xFF\x2F\0", 26)), "not a standard MIDI file" },
    };

    const auto goodWav = home.getChildFile ("good.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = home.getChildFile (c.file);
        c.make (file);
        ASSERT_TRUE (goodWav.replaceWithText ("a good render"));
        const auto before = filesInHome();

        const auto result = runRender ({ "--out", goodWav.getFullPathName(), "--seconds", "0.1",
                                         c.option, file.getFullPathName() }, 60);

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains (file.getFullPathName())) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (goodWav.loadFileAsString(), "a good render");
        EXPECT_EQ (filesInHome(), before) << "nothing written, no preset folder made";
        file.deleteFile();
    }
}

//==============================================================================
TEST_F (RenderHostileInputTest, SpecialOutputTargetsAreStreamedIntoOrRefusedNeverReplaced)
{
    const auto regular = home.getChildFile ("regular.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.2", "--out", regular.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock expected;
    ASSERT_TRUE (regular.loadFileAsData (expected));

    // A FIFO gets the same bytes a regular file would, and stays a FIFO.
    {
        const auto fifo = home.getChildFile ("out.fifo");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        FifoReader reader (fifo);
        const auto result = runRender ({ "--seconds", "0.2", "--out", fifo.getFullPathName() }, 60);
        const auto received = reader.stop();

        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (typeOf (fifo).type, (mode_t) S_IFIFO);
        EXPECT_TRUE (received == expected) << received.getSize() << " bytes received";
    }

    // A character device (a private copy of /dev/null) takes the audio and the state.
    const auto device = home.getChildFile ("null");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
    {
        const auto result = runRender ({ "--seconds", "0.1", "--out", device.getFullPathName(),
                                         "--state-out", device.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (typeOf (device).type, (mode_t) S_IFCHR);
    }

    // A link to a regular file: the file is replaced, the link stays.
    {
        const auto link = home.getChildFile ("link.wav");
        const auto linked = home.getChildFile ("linked.wav");
        ASSERT_TRUE (linked.replaceWithText ("old"));
        ASSERT_EQ (::symlink (linked.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        const auto result = runRender ({ "--seconds", "0.2", "--out", link.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (typeOf (link).isLink);
        juce::MemoryBlock written;
        EXPECT_TRUE (linked.loadFileAsData (written) && written == expected);
    }

    // A socket and a folder are refused with a message, and left as they are.
    const auto socketFile = home.getChildFile ("s.sock");
    const int socketDescriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (socketDescriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    const auto folder = home.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Refusal { const char* option; juce::File target; const char* message; mode_t type; };
    for (const auto& c : { Refusal { "--out", socketFile, "is not a regular file", S_IFSOCK },
                           Refusal { "--state-out", socketFile, "is not a regular file", S_IFSOCK },
                           Refusal { "--out", folder, "is a folder", S_IFDIR },
                           Refusal { "--state-out", folder, "is a folder", S_IFDIR } })
    {
        SCOPED_TRACE (juce::String (c.option) + " " + c.target.getFileName());
        const auto result = runRender ({ "--seconds", "0.1", "--out", regular.getFullPathName(),
                                         c.option, c.target.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (typeOf (c.target).type, c.type);
    }

    ::close (socketDescriptor);
}

//==============================================================================
// Loading and handing over events takes time in proportion to their number: before,
// each insertion rescanned what was already there, and 100,000 notes never finished.
TEST_F (RenderHostileInputTest, MassesOfEventsLoadAndRenderWithoutStalling)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessageSequence> tracks;
    };

    const auto notesAtOnce = [] (int count)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < count; ++i)
            track.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 60, 0.8f).withTimeStamp (0));
        return track;
    };
    const auto spreadNotes = [] (int count, int firstTick)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < count; ++i)
            track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f).withTimeStamp (firstTick + i));
        return track;
    };
    const auto tempoChanges = [] (int count)
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < count; ++i)
            track.addEvent (juce::MidiMessage::tempoMetaEvent (400000 + i % 200000).withTimeStamp (i));
        return track;
    };

    const Case cases[] = {
        { "100,000 note-ons at one time", { notesAtOnce (100000) } },
        { "two tracks of 60,000 interleaved notes", { spreadNotes (60000, 0), spreadNotes (60000, 0) } },
        { "60,000 tempo changes under 60,000 notes", { tempoChanges (60000), spreadNotes (60000, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto midi = home.getChildFile ("many.mid");
        writeMidiFile (midi, c.tracks);

        const auto result = runRender ({ "--midi", midi.getFullPathName(), "--seconds", "0.05",
                                         "--out", home.getChildFile ("many.wav").getFullPathName() }, 90);
        EXPECT_EQ (result.exitCode, 0) << result.output;
    }
}

TEST_F (RenderHostileInputTest, MidiTimesFollowTheTempoMapAndPlayerOrder)
{
    juce::MidiMessageSequence conductor, first, second;
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (1000000).withTimeStamp (0));      // 60 bpm
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000).withTimeStamp (960));     // 120 bpm from beat 2
    first.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f).withTimeStamp (480));
    first.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f).withTimeStamp (1920));
    first.addEvent (juce::MidiMessage::noteOff (1, 62).withTimeStamp (1920));
    second.addEvent (juce::MidiMessage::noteOn (2, 64, 0.5f).withTimeStamp (960));
    second.addEvent (juce::MidiMessage::noteOn (2, 65, 0.5f).withTimeStamp (1920));

    const auto file = home.getChildFile ("map.mid");
    writeMidiFile (file, { conductor, first, second });

    juce::MidiMessageSequence loaded;
    ASSERT_TRUE (loadMidiFile (file, loaded).wasOk());

    struct Expected { double seconds; int channel; int note; bool on; };
    const Expected expected[] = {
        { 0.5, 1, 60, true }, { 1.0, 2, 64, true },
        { 1.5, 1, 62, false }, { 1.5, 1, 62, true }, { 1.5, 2, 65, true },  // offs first, then track order
    };

    ASSERT_EQ (loaded.getNumEvents(), (int) std::size (expected)) << "tempo events are left out";
    for (int i = 0; i < loaded.getNumEvents(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& message = loaded.getEventPointer (i)->message;
        EXPECT_DOUBLE_EQ (message.getTimeStamp(), expected[i].seconds);
        EXPECT_EQ (message.getChannel(), expected[i].channel);
        EXPECT_EQ (message.getNoteNumber(), expected[i].note);
        EXPECT_EQ (message.isNoteOn(), expected[i].on);
    }
}

//==============================================================================
TEST_F (RenderHostileInputTest, ALongMidiFileIsCutAtTenMinutesWithANote)
{
    // 37 bytes whose note-off lies 11 hours in.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (11 * 3600));
    const auto midi = home.getChildFile ("long.mid");
    writeMidiFile (midi, { track }, 1);

    const auto wav = home.getChildFile ("long.wav");
    const auto result = runRender ({ "--midi", midi.getFullPathName(), "--sample-rate", "2000",
                                     "--out", wav.getFullPathName() }, 90);

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("rendering its first 600 s")) << result.output;
    const auto reader = openWav (wav);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 600 * 2000);
}

TEST (RenderProgressLine, QuietAtFirstThenShowsTheRenderedShare)
{
    struct Case { bool onTerminal; const char* expected; };
    for (const auto& c : { Case { false, "quorind-render: rendered 30.0 of 600.0 s (5 %)\nquorind-render: rendered 90.0 of 600.0 s (15 %)\n" },
                           Case { true, "\rquorind-render: rendered 30.0 of 600.0 s (5 %)\rquorind-render: rendered 60.0 of 600.0 s (10 %)"
                                        "\rquorind-render: rendered 90.0 of 600.0 s (15 %)\n" } })
    {
        double now = 100.0;
        std::ostringstream out;
        RenderProgress progress (out, 600.0, c.onTerminal, [&now] { return now; });

        progress.update (10.0);
        now += 2.0;
        progress.update (20.0);
        EXPECT_EQ (out.str(), "") << "nothing in the first seconds";

        for (const double rendered : { 30.0, 60.0, 90.0 })
        {
            now += RenderProgress::quietSeconds + (rendered == 90.0 ? 10.0 : 0.0);
            progress.update (rendered);
        }
        progress.finish();

        EXPECT_EQ (out.str(), c.expected);
    }
}
