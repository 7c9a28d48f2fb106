#include "MidiFileLoader.h"
#include "OfflineHost.h"
#include "RenderProgress.h"
#include "processor/HostStateBlob.h"
#include "support/BlockingRegularFile.h"
#include "support/FileBytes.h"
#include "support/HangGuard.h"
#include "support/HostileStateBlobs.h"
#include "support/PrivateTmpfs.h"
#include "support/RawFolderTree.h"
#include "support/RenderCallShim.h"
#include "support/RenderCommand.h"
#include "support/RunningRender.h"
#include "support/SocketFile.h"
#include "support/StateBlob.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#ifdef __linux__
 #include <linux/fs.h>
 #include <sys/ioctl.h>
#endif
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const int value : values)
        block.append (&value, 1);  // the low byte on this little-endian machine
    return block;
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock block;
    for (const auto& part : parts)
        block.append (part.getData(), part.getSize());
    return block;
}

// Header (14 bytes) then one MTrk chunk whose length is the track's: track bytes start at 22.
juce::MemoryBlock midiFileWithTrack (const juce::MemoryBlock& track, int numTracks = 1, int format = 0)
{
    const auto size = (int) track.getSize();
    return joined ({ juce::MemoryBlock ("MThd", 4), bytesOf ({ 0, 0, 0, 6, 0, format, 0, numTracks, 0, 96 }),
                     juce::MemoryBlock ("MTrk", 4), bytesOf ({ size >> 24, size >> 16, size >> 8, size }), track });
}

// The most bytes a name in the folder may have, as its file system answers.
int longestNameIn (const juce::File& folder)
{
    const long asked = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return (int) std::min (asked > 0 ? asked : 255L, 255L);
}

// `start` repeated as often as it fits, then `end`, filled up to `bytes` of UTF-8 with `fill`.
juce::String nameOfBytes (const juce::String& start, const juce::String& fill, const juce::String& end, int bytes)
{
    auto name = juce::String::repeatedString (start, (bytes - (int) end.getNumBytesAsUTF8()) / (int) start.getNumBytesAsUTF8());
    while ((int) (name + end).getNumBytesAsUTF8() < bytes)
        name += fill;
    return name + end;
}

// Every file in the folder with its bytes, so a test sees any change to any of them.
std::map<juce::String, std::string> contentsOf (const juce::File& folder)
{
    std::map<juce::String, std::string> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        contents[entry.getFile().getRelativePathFrom (folder)] = bytesOfFile (entry.getFile());
    return contents;
}
// Runs the command with raw bytes where the framework would alter them: in the arguments,
// the working folder and HOME. stdout and stderr together.
struct RawLaunch
{
    std::vector<std::string> arguments;
    std::string workingFolder {};       // empty: the test's own
    bool workingFolderRemoved = false;  // removed once the command runs in it
    std::string homeFolder {};          // empty: the test's HOME
};

struct RawResult
{
    int exitCode = -1;
    std::string output;
};

RawResult runRenderRaw (const RawLaunch& launch)
{
    // Everything the child needs is built before the fork: after it, only calls that are
    // safe in a copy of a threaded process.
    std::vector<const char*> argv { QUORIND_RENDER_PATH };
    for (const auto& argument : launch.arguments)
        argv.push_back (argument.c_str());
    argv.push_back (nullptr);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (launch.homeFolder.empty() || std::strncmp (*variable, "HOME=", 5) != 0)
            environment.emplace_back (*variable);
    if (! launch.homeFolder.empty())
        environment.push_back ("HOME=" + launch.homeFolder);
    std::vector<const char*> envp;
    for (const auto& variable : environment)
        envp.push_back (variable.c_str());
    envp.push_back (nullptr);

    int outputPipe[2];
    if (pipe (outputPipe) != 0)
        return {};
    const auto child = fork();
    if (child < 0)
        return {};
    if (child == 0)
    {
        dup2 (outputPipe[1], STDOUT_FILENO);
        dup2 (outputPipe[1], STDERR_FILENO);
        close (outputPipe[0]);
        if (! launch.workingFolder.empty() && chdir (launch.workingFolder.c_str()) != 0)
            _exit (126);
        if (launch.workingFolderRemoved && rmdir (launch.workingFolder.c_str()) != 0)
            _exit (126);
        execve (argv[0], const_cast<char* const*> (argv.data()), const_cast<char* const*> (envp.data()));
        _exit (127);
    }
    close (outputPipe[1]);

    RawResult result;
    char chunk[512];
    for (ssize_t n; (n = read (outputPipe[0], chunk, sizeof chunk)) > 0;)
        result.output.append (chunk, (size_t) n);
    close (outputPipe[0]);

    int status = 0;
    if (waitpid (child, &status, 0) == child && WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    return result;
}

// Folders named in bytes that are not UTF-8, each with the names the framework made of it:
// before (a control character, or cut short) and now (U+FFFD).
struct RawFolderCase
{
    std::string name;
    std::vector<std::string> others;
};

const RawFolderCase rawFolderCases[] {
    { "cwd\xE9x", { "cwd\tx", "cwd\xEF\xBF\xBDx" } },
    { "a\x80zz", { "a", "a\xEF\xBF\xBDzz" } },
};

// The framework's recursive delete leaves out names that are not UTF-8.
class RenderRawNamesTest : public RenderCommandTest
{
protected:
    void TearDown() override
    {
        removeRawTree (home.getFullPathName().toStdString());
        RenderCommandTest::TearDown();
    }

    // A fresh folder under HOME holding the case's folder and the others beside it.
    std::string makeFolders (const RawFolderCase& c)
    {
        const auto parent = home.getFullPathName().toStdString() + "/" + std::to_string (++numFolders);
        makeRawFolder (parent);
        for (const auto& name : c.others)
            makeRawFolder (parent + "/" + name);
        makeRawFolder (parent + "/" + c.name);
        return parent;
    }

    int numFolders = 0;
};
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
        { "nested 8,000 levels", "--state-in", "deep.state", withBytes (frameAround ("<" + validRoot + ">" + nested ("a", 8000) + "</" + validRoot + ">")),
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
                                         c.option, file.getFullPathName() });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains (file.getFullPathName())) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (goodWav.loadFileAsString(), "a good render");
        EXPECT_EQ (filesInHome(), before) << "nothing written, no preset folder made";
        file.deleteFile();
    }
}

// The copies of a real state that hung or crashed the restore stop the command the same way.
TEST_F (RenderHostileInputTest, HostileCopiesOfARealStateStopTheRenderNamingTheFile)
{
    const auto valid = home.getChildFile ("valid.state");
    const auto wav = home.getChildFile ("out.wav");
    ASSERT_EQ (runRender ({ "--seconds", "0.01", "--out", wav.getFullPathName(), "--state-out", valid.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock validBlob;
    ASSERT_TRUE (valid.loadFileAsData (validBlob));
    ASSERT_TRUE (wav.replaceWithText ("a good render"));

    const auto state = home.getChildFile ("hostile.state");

    for (const auto& c : hostileStateBlobsFrom (textBytesOf (validBlob)))
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (state.replaceWithData (c.blob.getData(), c.blob.getSize()));

        const auto result = runRender ({ "--out", wav.getFullPathName(), "--seconds", "0.1", "--state-in", state.getFullPathName() });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains (state.getFullPathName())) << result.output;
        EXPECT_TRUE (result.output.contains (c.reason)) << result.output;
        EXPECT_EQ (wav.loadFileAsString(), "a good render");
    }
}

// The reason names the element as written, however far beyond ASCII.
TEST_F (RenderHostileInputTest, ARefusedStateNamesItsElementsAsWritten)
{
    const auto state = home.getChildFile ("open.state");
    const auto blob = frameAround (juce::String::fromUTF8 ("<QuorindHalvoFreeParameters><\xC3\xA9l\xC3\xA8ve>"));
    ASSERT_TRUE (state.replaceWithData (blob.getData(), blob.getSize()));

    juce::ValueTree tree;
    const auto read = readHostStateBlob (blob.getData(), blob.getSize(), tree);
    const auto reason = juce::String::fromUTF8 ("element <\xC3\xA9l\xC3\xA8ve> is never closed");
    EXPECT_TRUE (read.getErrorMessage().endsWith (reason)) << read.getErrorMessage();

    const auto result = runRender ({ "--out", home.getChildFile ("out.wav").getFullPathName(), "--seconds", "0.1",
                                     "--state-in", state.getFullPathName() });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains (reason)) << result.output;
}

// The framework's number reader kept the exponent in an int: an output level of
// 0.5e-4294967296 played as 0.5. It plays as the 0 it is.
TEST_F (RenderHostileInputTest, AValueWithAnExponentPastAnIntPlaysAsItsNumber)
{
    const auto saved = home.getChildFile ("saved.state");
    ASSERT_EQ (runRender ({ "--seconds", "0.01", "--out", home.getChildFile ("first.wav").getFullPathName(),
                            "--state-out", saved.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock savedBlob;
    ASSERT_TRUE (saved.loadFileAsData (savedBlob));

    const auto savedText = textBytesOf (savedBlob);
    const std::string outputValue = "id=\"output\" value=\"";
    const auto valueStart = savedText.find (outputValue) + outputValue.size();
    ASSERT_GT (valueStart, outputValue.size());

    const auto renderWithOutputLevel = [&] (const std::string& level)
    {
        auto text = savedText;
        text.replace (valueStart, text.find ('"', valueStart) - valueStart, level);
        const auto state = home.getChildFile ("level.state");
        const auto wav = home.getChildFile ("level.wav");
        const auto blob = frameAroundBytes (text);
        EXPECT_TRUE (state.replaceWithData (blob.getData(), blob.getSize()));

        const auto result = runRender ({ "--seconds", "1", "--out", wav.getFullPathName(), "--state-in", state.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;

        juce::MemoryBlock audio;
        EXPECT_TRUE (wav.loadFileAsData (audio));
        return audio;
    };

    const auto atZero = renderWithOutputLevel ("0");
    EXPECT_TRUE (renderWithOutputLevel ("0.5e-4294967296") == atZero);
    EXPECT_FALSE (renderWithOutputLevel ("0.5") == atZero);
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
        const auto result = runRender ({ "--seconds", "0.2", "--out", fifo.getFullPathName() });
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

    // A link to a file not there yet: the file is made where it leads, as a shell's `>` would.
    {
        const auto link = home.getChildFile ("ahead.wav");
        const auto linked = home.getChildFile ("renders/ahead.wav");
        ASSERT_TRUE (linked.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::symlink ("renders/ahead.wav", link.getFullPathName().toRawUTF8()), 0);

        const auto result = runRender ({ "--seconds", "0.2", "--out", link.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (typeOf (link).isLink);
        juce::MemoryBlock written;
        EXPECT_TRUE (linked.loadFileAsData (written) && written == expected);
        EXPECT_EQ (linked.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
            << "no temporary left beside it";
    }

    // A socket, a folder, a loop of links and a name under a file are refused with a message,
    // and left as they are. The loop's last link was replaced by the audio before.
    const auto socketFile = home.getChildFile ("s.sock");
    const auto socketMade = makeSocketFile (socketFile);
    ASSERT_TRUE (socketMade.wasOk()) << socketMade.getErrorMessage();

    const auto folder = home.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto loop = home.getChildFile ("loop.wav");
    ASSERT_EQ (::symlink ("loop.wav", loop.getFullPathName().toRawUTF8()), 0);

    const auto plain = home.getChildFile ("plain.txt"), underPlain = plain.getChildFile ("take.wav");
    ASSERT_TRUE (plain.replaceWithText ("a file"));

    const auto inodeOf = [] (const juce::File& file)
    {
        struct stat status {};
        return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? status.st_ino : (ino_t) 0;
    };
    const auto regularInode = inodeOf (regular);

    const auto cannotWrite = [] (const juce::File& file, int error)
    { return "cannot write " + file.getFullPathName() + ": " + juce::String (std::strerror (error)); };

    struct Refusal { const char* option; juce::File target; juce::String message; mode_t type; bool isLink; };
    for (const auto& c : { Refusal { "--out", socketFile, "is not a regular file", S_IFSOCK, false },
                           Refusal { "--state-out", socketFile, "is not a regular file", S_IFSOCK, false },
                           Refusal { "--out", folder, "is a folder", S_IFDIR, false },
                           Refusal { "--state-out", folder, "is a folder", S_IFDIR, false },
                           Refusal { "--out", loop, cannotWrite (loop, ELOOP), 0, true },
                           Refusal { "--state-out", loop, cannotWrite (loop, ELOOP), 0, true },
                           Refusal { "--out", underPlain, cannotWrite (underPlain, ENOTDIR), 0, false },
                           Refusal { "--state-out", underPlain, cannotWrite (underPlain, ENOTDIR), 0, false } })
    {
        SCOPED_TRACE (juce::String (c.option) + " " + c.target.getFullPathName());
        const auto result = runRender ({ "--seconds", "0.1", "--out", regular.getFullPathName(),
                                         c.option, c.target.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (typeOf (c.target).type, c.type);
        EXPECT_EQ (typeOf (c.target).isLink, c.isLink);
        EXPECT_EQ (plain.loadFileAsString(), "a file");
    }

    EXPECT_EQ (inodeOf (regular), regularInode) << "the other output never replaced";
}

// Each output is written beside it first, under a hidden name longer than its own: an output
// of a name its folder takes is written all the same, whatever characters fill it and
// however long its extension. Bytes count, not characters: the longest names hold a
// quarter as many four-byte characters. At 14 bytes short of the longest the hidden name
// fits whole; a byte more and it is cut.
TEST_F (RenderHostileInputTest, OutputsOfTheLongestNamesTheFolderTakesAreWritten)
{
    const auto folder = home.getChildFile ("long");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const int longest = longestNameIn (folder);

    const auto nameOf = [] (const char* start, const char* fill, const char* end, int bytes)
    { return nameOfBytes (juce::String::fromUTF8 (start), fill, end, bytes); };

    struct Case { const char* what; juce::String out, stateOut; };
    const Case cases[] {
        { "letters", nameOf ("a", "a", ".wav", longest), nameOf ("b", "b", ".state", longest) },
        { "two-byte characters", nameOf ("\xc3\xa9", "e", ".wav", longest), nameOf ("\xc3\xbc", "u", ".state", longest) },
        { "three-byte characters", nameOf ("\xe9\x9f\xb3", "o", ".wav", longest), nameOf ("\xe5\xa3\xb0", "s", ".state", longest) },
        { "four-byte characters", nameOf ("\xf0\x9f\x8e\xb9", "p", ".wav", longest),
          nameOf ("\xf0\x9d\x84\x9e", "c", ".state", longest) },
        { "a long extension", "x." + juce::String::repeatedString ("w", longest - 2),
          "y." + juce::String::repeatedString ("s", longest - 2) },
        { "the hidden name just fits", nameOf ("a", "a", ".wav", longest - 14), nameOf ("\xc3\xa9", "e", ".state", longest - 14) },
        { "the hidden name cut by a byte", nameOf ("a", "a", ".wav", longest - 13),
          nameOf ("\xf0\x9f\x8e\xb9", "p", ".state", longest - 13) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto audio = folder.getChildFile (c.out), state = folder.getChildFile (c.stateOut);

        // The folder takes both names.
        ASSERT_TRUE (audio.create().wasOk() && state.create().wasOk());
        ASSERT_TRUE (audio.deleteFile() && state.deleteFile());

        const auto result = runRender ({ "--seconds", "0.1", "--out", audio.getFullPathName(), "--state-out", state.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_NE (openWav (audio), nullptr);
        EXPECT_GT (state.getSize(), 0);
        EXPECT_EQ (runningRender::namesAndBytesIn (folder).size(), 2u) << "the outputs alone: " << runningRender::namesIn (folder);

        ASSERT_TRUE (audio.deleteFile() && state.deleteFile());
    }
}

// A name the folder cannot hold is refused as a usage error before anything is rendered or
// written, with the other output already there unchanged. Before, the rename that puts the
// file in place was the first to refuse it, after the render and after the state had been
// replaced. Here (ext4, tmpfs) bytes count, not characters; a link counts as the name it
// leads to; and the hidden file beside an output must fit the system's path limit too.
TEST_F (RenderHostileInputTest, AnOutputNameTheFolderCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    // Messages name folders as the system reaches them: a Mac's TMPDIR is behind a link.
    char reachedHome[PATH_MAX];
    ASSERT_NE (::realpath (home.getFullPathName().toRawUTF8(), reachedHome), nullptr);
    const juce::File base (juce::String::fromUTF8 (reachedHome));

    const auto folder = base.getChildFile ("names");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const int longest = longestNameIn (folder);

    // A folder whose path leaves 30 bytes of the system's limit: a name of 20 bytes fits
    // there, the hidden name 14 bytes longer beside it does not.
    const int pathLimit = PATH_MAX - 1, deepBytes = pathLimit - 30;
    auto deep = base;
    for (int left = deepBytes - (int) base.getFullPathName().getNumBytesAsUTF8(); left > 0;)
    {
        // A separator and a name of at most 200 bytes; never a single byte left for the last.
        const int step = left <= 201 ? left : std::min (201, left - 2);
        deep = deep.getChildFile (juce::String::repeatedString ("d", step - 1));
        left -= step;
    }
    ASSERT_TRUE (deep.createDirectory().wasOk());
    ASSERT_EQ ((int) deep.getFullPathName().getNumBytesAsUTF8(), deepBytes);

    const auto tooLong = [longest] (const char* start, const char* end)
    { return nameOfBytes (juce::String::fromUTF8 (start), "x", end, longest + 1); };
    const auto tooLongFor = [&folder] (const juce::File& file)
    {
        const auto name = file.getFileName();
        return "name is too long for folder " + folder.getFullPathName() + " (" + juce::String (name.length())
             + " characters, " + juce::String ((int) name.getNumBytesAsUTF8()) + " bytes of UTF-8)";
    };
    const auto pathsOfAtMost = " bytes long; the system takes paths of at most " + juce::String (pathLimit) + " bytes";

    const auto longAudio = folder.getChildFile (tooLong ("a", ".wav"));
    const auto longState = folder.getChildFile (tooLong ("\xf0\x9f\x8e\xb9", ".state"));
    const auto longBoth = folder.getChildFile (tooLong ("\xc3\xa9", ".wav"));
    const auto linkToLong = folder.getChildFile ("ahead.wav");
    ASSERT_EQ (::symlink (longAudio.getFileName().toRawUTF8(), linkToLong.getFullPathName().toRawUTF8()), 0);
    const auto deepState = deep.getChildFile (juce::String::repeatedString ("s", 14) + ".state");
    const auto deepAudio = deep.getChildFile (juce::String::repeatedString ("w", 36) + ".wav");

    struct Case
    {
        const char* what;
        juce::File out, stateOut;
        juce::String message;
    };

    const auto takeIn = [] (const juce::File& where, const char* extension) { return where.getChildFile ("take").withFileExtension (extension); };
    const Case cases[] {
        { "--out one byte too long", longAudio, takeIn (folder, "state"), "--out " + longAudio.getFullPathName() + ": its " + tooLongFor (longAudio) },
        { "--state-out one byte too long, in four-byte characters", takeIn (folder, "wav"), longState,
          "--state-out " + longState.getFullPathName() + ": its " + tooLongFor (longState) },
        { "both too long", longBoth, longState, "--out " + longBoth.getFullPathName() + ": its " + tooLongFor (longBoth) },
        { "--out a link to a name too long", linkToLong, takeIn (folder, "state"),
          "--out " + linkToLong.getFullPathName() + " leads to " + longAudio.getFullPathName() + ", whose " + tooLongFor (longAudio) },
        { "--state-out whose hidden file's path is too long", takeIn (deep, "wav"), deepState,
          "--state-out " + deepState.getFullPathName() + ": the path of the temporary file written beside it would be "
              + juce::String (deepBytes + 1 + 20 + 14) + pathsOfAtMost },
        { "--out whose path is too long", deepAudio, takeIn (deep, "state"),
          "--out " + deepAudio.getFullPathName() + ": its path is " + juce::String (deepBytes + 1 + 40) + pathsOfAtMost },
    };

    for (const auto& where : { folder, deep })
        ASSERT_TRUE (takeIn (where, "wav").replaceWithText ("an earlier render") && takeIn (where, "state").replaceWithText ("an earlier state"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = runningRender::namesAndBytesIn (folder), deepBefore = runningRender::namesAndBytesIn (deep);

        const auto result = runRender ({ "--seconds", "0.5", "--out", c.out.getFullPathName(), "--state-out", c.stateOut.getFullPathName() });

        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_TRUE (runningRender::namesAndBytesIn (folder) == before) << runningRender::namesIn (folder);
        EXPECT_TRUE (runningRender::namesAndBytesIn (deep) == deepBefore) << runningRender::namesIn (deep);
    }
}

using RenderOutputNameTest = RenderCommandTest;

// Whether the folder takes a name, asked of it alone: made by an exclusive create, removed.
static bool folderTakesTheName (const juce::File& folder, const juce::String& name)
{
    const auto path = folder.getFullPathName() + "/" + name;
    const int descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::close (descriptor);
    return ::unlink (path.toRawUTF8()) == 0;
}

// Whichever file system the test's folder is on, a name it takes is written and one it
// refuses is refused before anything is read or rendered (exit 2), the other output in
// place unchanged. exFAT counts 255 UTF-16 units where ext4 counts 255 bytes, and forbids
// characters that ext4 takes: the suite runs this on exFAT through FUSE too, where a count
// of bytes of our own once refused names the card holds.
TEST_F (RenderOutputNameTest, EveryNameTheFolderTakesIsWrittenAndEveryOtherIsRefusedFirst)
{
    char reachedHome[PATH_MAX];
    ASSERT_NE (::realpath (home.getFullPathName().toRawUTF8(), reachedHome), nullptr);
    const auto folder = juce::File (juce::String::fromUTF8 (reachedHome)).getChildFile ("names");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto repeated = [] (const char* text, int times, const char* end)
    { return juce::String::repeatedString (juce::String::fromUTF8 (text), times) + end; };

    const juce::String names[] {
        repeated ("\xe3\x81\x82", 84, ".wav"),       // 256 bytes, 88 units
        repeated ("\xc3\xa9", 126, ".wav"),           // 256 bytes, 130 units
        repeated ("\xf0\x9f\x98\x80", 63, ".state"), // 258 bytes, 132 units
        repeated ("\xe3\x81\x82", 200, ".wav"),      // 604 bytes, 204 units
        repeated ("\xe3\x81\x82", 251, ".wav"),      // 757 bytes, 255 units
        repeated ("\xe3\x81\x82", 252, ".wav"),      // 256 units
        repeated ("a", 252, ".wav"),                 // 256 bytes and units
        "take 12:30.wav",
        "take?.state",
    };

    int written = 0, refused = 0;

    for (const auto& name : names)
    {
        for (const bool asState : { false, true })
        {
            SCOPED_TRACE ((asState ? "--state-out " : "--out ") + name);
            const auto named = folder.getChildFile (name);
            const auto other = folder.getChildFile (asState ? "take.wav" : "take.state");
            const auto audio = asState ? other : named, state = asState ? named : other;
            ASSERT_TRUE (other.replaceWithText ("an earlier output"));

            const bool taken = folderTakesTheName (folder, name);
            const auto before = runningRender::namesAndBytesIn (folder);
            const auto result = runRender ({ "--seconds", "0.05", "--out", audio.getFullPathName(), "--state-out", state.getFullPathName() });

            if (taken)
            {
                ++written;
                EXPECT_EQ (result.exitCode, 0) << result.output;
                EXPECT_NE (openWav (audio), nullptr);
                EXPECT_GT (state.getSize(), 0);
                EXPECT_EQ (runningRender::namesAndBytesIn (folder).size(), 2u) << "the outputs alone: " << runningRender::namesIn (folder);
                EXPECT_TRUE (named.deleteFile());
            }
            else
            {
                ++refused;
                EXPECT_EQ (result.exitCode, 2) << result.output;
                EXPECT_TRUE (result.output.contains ((asState ? "--state-out " : "--out ") + named.getFullPathName() + ": its name is "))
                    << result.output;
                EXPECT_TRUE (runningRender::namesAndBytesIn (folder) == before) << runningRender::namesIn (folder);
            }

            EXPECT_TRUE (other.deleteFile());
        }
    }

    // Every file system here takes some of these names and refuses the longest.
    EXPECT_GT (written, 0);
    EXPECT_GT (refused, 0);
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
                                         "--out", home.getChildFile ("many.wav").getFullPathName() });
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
                                     "--out", wav.getFullPathName() });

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
        // The lines a slow render adds are the ones the tests set aside from its output.
        if (! c.onTerminal)
        {
            EXPECT_EQ (withoutProgressLines (out.str() + "Wrote take.wav\n"), "Wrote take.wav\n");
        }
    }
}

//==============================================================================
// Before, the framework's reader took all of these with exit 0, playing what it made of them.
TEST_F (RenderHostileInputTest, MalformedMidiFilesAreRefusedAtTheByteWhereTheyBreak)
{
    const auto noteOn = bytesOf ({ 0x00, 0x90, 0x3c, 0x64 });
    const auto endOfTrack = bytesOf ({ 0x00, 0xff, 0x2f, 0x00 });
    const auto wellFormed = midiFileWithTrack (joined ({ noteOn, endOfTrack }));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* message;
    };

    const Case cases[] = {
        { "meta length past the end of the file", midiFileWithTrack (bytesOf ({ 0x00, 0xff, 0x01, 0x7f, 0x41 })),
          "a meta event of 127 bytes running past the end of its track at byte 23" },
        { "sysex length past the end of the file", midiFileWithTrack (bytesOf ({ 0x00, 0xf0, 0x05, 0x01, 0x02 })),
          "a sysex event of 5 bytes running past the end of its track at byte 23" },
        { "track chunk longer than the file",
          joined ({ juce::MemoryBlock (wellFormed.getData(), 18), bytesOf ({ 0x00, 0x00, 0x01, 0x00 }), noteOn }),
          "a chunk of 256 bytes running past the end of the file at byte 14" },
        { "meta event running into the next chunk",
          joined ({ midiFileWithTrack (bytesOf ({ 0x00, 0xff, 0x01, 0x08, 0x41 }), 2, 1), juce::MemoryBlock ("MTrk\0\0\0\0", 8) }),
          "a meta event of 8 bytes running past the end of its track at byte 23" },
        { "five-byte delta time", midiFileWithTrack (bytesOf ({ 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3c, 0x64 })),
          "a delta time longer than four bytes at byte 22" },
        { "five-byte event length", midiFileWithTrack (bytesOf ({ 0x00, 0xff, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01 })),
          "a length longer than four bytes at byte 25" },
        { "data bytes with no status", midiFileWithTrack (bytesOf ({ 0x00, 0x3c, 0x64 })),
          "a data byte (0x3C) with no running status at byte 23" },
        { "status byte where data belongs", midiFileWithTrack (bytesOf ({ 0x00, 0x90, 0x3c, 0x80, 0x3c, 0x00 })),
          "status byte 0x80 where a data byte belongs at byte 25" },
        { "system common byte", midiFileWithTrack (bytesOf ({ 0x00, 0xf1, 0x00 })),
          "status byte 0xF1, which a MIDI file cannot hold, at byte 23" },
        { "channel message cut off", midiFileWithTrack (bytesOf ({ 0x00, 0x90, 0x3c })),
          "a channel message running past the end of its track at byte 23" },
        { "track ends inside a delta time", midiFileWithTrack (joined ({ noteOn, bytesOf ({ 0x81 }) })),
          "the track ends inside the delta time that starts at byte 26" },
        { "delta time with no event", midiFileWithTrack (joined ({ noteOn, bytesOf ({ 0x00 }) })),
          "the track ends after a delta time, with no event at byte 27" },
        { "chunk header cut off", joined ({ wellFormed, juce::MemoryBlock ("MTr", 3) }),
          "a chunk header cut off by the end of the file at byte 30" },
        { "fewer tracks than declared", midiFileWithTrack (joined ({ noteOn, endOfTrack }), 2, 1),
          "the end of the file after 1 of the 2 tracks the header declares at byte 30" },
        { "more tracks than declared", joined ({ wellFormed, juce::MemoryBlock ("MTrk\0\0\0\0", 8) }),
          "a track beyond the 1 the header declares at byte 30" },
        { "header shorter than six bytes", joined ({ juce::MemoryBlock ("MThd", 4), bytesOf ({ 0, 0, 0, 4, 0, 0, 0, 1 }) }),
          "a header of 4 bytes, shorter than 6, at byte 0" },
        { "format 0 with two tracks", midiFileWithTrack (joined ({ noteOn, endOfTrack }), 2, 0),
          "format 0 with 2 tracks instead of 1 at byte 8" },
        { "RIFF MIDI without its data chunk", joined ({ juce::MemoryBlock ("RIFF", 4), bytesOf ({ 12, 0, 0, 0 }),
                                                        juce::MemoryBlock ("RMIDLIST", 8), bytesOf ({ 0, 0, 0, 0 }) }),
          "a RIFF MIDI file without a data chunk, ending at byte 20" },
    };

    const auto midi = home.getChildFile ("broken.mid");
    const auto goodWav = home.getChildFile ("good.wav");
    ASSERT_TRUE (goodWav.replaceWithText ("a good render"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (midi.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto before = contentsOf (home);

        const auto result = runRender ({ "--midi", midi.getFullPathName(), "--out", goodWav.getFullPathName() });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("not a standard MIDI file: " + midi.getFullPathName() + ": " + c.message))
            << result.output;
        EXPECT_TRUE (contentsOf (home) == before) << "nothing written";
    }

    // The same tracks well formed, and wrapped in RIFF, play.
    const auto riff = joined ({ juce::MemoryBlock ("RIFF", 4), bytesOf ({ 12 + 30, 0, 0, 0 }), juce::MemoryBlock ("RMIDdata", 8),
                                bytesOf ({ 30, 0, 0, 0 }), wellFormed });
    for (const auto& bytes : { wellFormed, riff })
    {
        ASSERT_TRUE (midi.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto result = runRender ({ "--midi", midi.getFullPathName(), "--seconds", "0.2", "--out", goodWav.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("peak 0.000000")) << result.output;
    }
}

//==============================================================================
// Each of these is refused as an argument, before the instrument starts, and writes
// nothing: before, the rates crashed the reverb's set-up, the block sizes the chorus's,
// a length under one sample wrote an empty file, and an output naming an input or the
// other output replaced it.
TEST_F (RenderHostileInputTest, OutOfRangeArgumentsAndClashingFilesAreUsageErrors)
{
    const auto song = home.getChildFile ("song.mid");
    writeMidiFile (song, { OfflineHost::makeDemoPhrase() });
    ASSERT_EQ (runRender ({ "--seconds", "0.05", "--out", "/dev/null", "--state-out", home.getChildFile ("saved.state").getFullPathName() })
                   .exitCode, 0);
    ASSERT_TRUE (home.getChildFile ("good.wav").replaceWithText ("a good render"));
    ASSERT_EQ (::link (song.getFullPathName().toRawUTF8(), home.getChildFile ("hard.mid").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("saved.state", home.getChildFile ("link.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("later.wav", home.getChildFile ("dangling.wav").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        std::vector<const char*> arguments;
        const char* message;
    };

    const Case cases[] = {
        { { "--sample-rate", "768001" }, "--sample-rate must be from 1 to 768000 hertz" },
        { { "--sample-rate", "1309442" }, "--sample-rate must be from 1 to 768000 hertz" },
        { { "--sample-rate", "0.5" }, "--sample-rate must be from 1 to 768000 hertz" },
        { { "--sample-rate", "44100.5" }, "--sample-rate must be a whole number of hertz, as a WAV header holds it, not '44100.5'" },
        { { "--sample-rate", "48000.000001" }, "--sample-rate must be a whole number of hertz" },
        { { "--block", "65537" }, "--block must be at most 65536 samples" },
        { { "--block", "536870912" }, "--block must be at most 65536 samples" },
        { { "--block", "2147483647" }, "--block must be at most 65536 samples" },
        { { "--seconds", "1e-9" }, "--seconds 1e-09 at 48000 Hz is shorter than one sample" },
        { { "--seconds", "0.00002", "--sample-rate", "44100" }, "is shorter than one sample" },
        { { "--seconds", "1e300" }, "is too long for a WAV file" },
        { { "--seconds", "1400", "--sample-rate", "768000", "--mono" }, "is too long for a WAV file" },
        { { "--midi", "{home}/song.mid", "--out", "{home}/song.mid" }, "--out {home}/song.mid is the --midi file" },
        { { "--midi", "{home}/song.mid", "--out", "{home}/hard.mid" }, "--out {home}/hard.mid is the --midi file" },
        { { "--midi", "{home}/song.mid", "--state-out", "{home}/./song.mid" }, "--state-out {home}/song.mid is the --midi file" },
        { { "--state-in", "{home}/saved.state", "--out", "{home}/link.state" }, "--out {home}/link.state is the --state-in file" },
        { { "--state-in", "{home}/link.state", "--state-out", "{home}/saved.state" }, "is the --state-in file" },
        { { "--out", "{home}/good.wav", "--state-out", "{home}/good.wav" }, "--out and --state-out name one file" },
        { { "--out", "{home}/new.wav", "--state-out", "{home}/new.wav" }, "--out and --state-out name one file" },
        { { "--out", "{home}/dangling.wav", "--state-out", "{home}/later.wav" }, "--out and --state-out name one file" },
    };

    for (const auto& c : cases)
    {
        const auto arguments = expand (c.arguments);
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto before = contentsOf (home);

        juce::StringArray command { "--out", home.getChildFile ("good.wav").getFullPathName() };
        command.addArray (arguments);
        const auto result = runRender (command);

        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.contains (juce::String (c.message).replace ("{home}", home.getFullPathName()))) << result.output;
        EXPECT_TRUE (contentsOf (home) == before) << "nothing written, inputs unchanged";
    }

    // The largest rate and block are accepted, and so is one device for both outputs.
    const auto result = runRender ({ "--sample-rate", "768000", "--block", "65536", "--seconds", "0.1",
                                     "--out", "/dev/null", "--state-out", "/dev/null" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

//==============================================================================
// The state goes in place before the audio: when it cannot be written, the audio's
// temporary file is discarded and the old files stay as they were.
TEST_F (RenderHostileInputTest, AFailedStateWriteLeavesNeitherFileChanged)
{
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full";

    // A first run makes the preset folder, which the instrument does as it starts.
    ASSERT_EQ (runRender ({ "--seconds", "0.05", "--out", "/dev/null" }).exitCode, 0);
    const auto oldWav = home.getChildFile ("old.wav");
    ASSERT_TRUE (oldWav.replaceWithText ("a good render"));

    for (const auto* out : { "old.wav", "new.wav" })
    {
        SCOPED_TRACE (out);
        const auto before = contentsOf (home);

        const auto result = runRender ({ "--seconds", "0.1", "--out", home.getChildFile (out).getFullPathName(),
                                         "--state-out", "/dev/full" });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("cannot write /dev/full: No space left on device")) << result.output;
        EXPECT_TRUE (contentsOf (home) == before) << filesInHome();
    }
}

//==============================================================================
namespace
{
// Reads a FIFO as `cat` does: waits for a writer, reads to the end, closes.
class FifoDrain
{
public:
    explicit FifoDrain (const juce::File& fifo)
        : thread ([this, path = fifo.getFullPathName().toStdString()]
                  {
                      const int descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
                      char chunk[65536];
                      for (ssize_t n; descriptor >= 0 && (n = ::read (descriptor, chunk, sizeof (chunk))) > 0;)
                          received.append (chunk, (size_t) n);
                      if (descriptor >= 0)
                          ::close (descriptor);
                  })
    {
    }

    ~FifoDrain()
    {
        if (thread.joinable())
            thread.join();
    }

    // Once the writer has closed its end: all it wrote.
    std::string takeAll()
    {
        const ScopedHangGuard guard ("reading a FIFO to its end", hangGuardSeconds);
        thread.join();
        return received;
    }

private:
    std::string received;
    std::thread thread;
};

// Starts a render as the launch says, with stderr into a file, and waits for its end.
struct EndedRender
{
    std::optional<int> status;
    juce::String errors;
};

EndedRender runToItsEnd (runningRender::Launch launch, const juce::File& errorFile)
{
    launch.standardError = errorFile.getFullPathName().toStdString();
    runningRender::RunningRender render (launch);
    EndedRender ended { render.waitForEnd(), {} };
    ended.errors = errorFile.loadFileAsString();
    return ended;
}

bool exitedWith (const std::optional<int>& status, int code)
{
    return status && WIFEXITED (*status) && WEXITSTATUS (*status) == code;
}

#ifdef __linux__
// A test's small disk must be there: root can always mount it, anyone else may not.
void goOnWith (const PrivateTmpfs& disk)
{
    if (disk.whyNotMade().empty())
        return;
    if (::geteuid() == 0)
        FAIL() << "no tmpfs could be mounted for this test: " << disk.whyNotMade();
    GTEST_SKIP() << "a private tmpfs needs root here: " << disk.whyNotMade();
}
#endif
} // namespace

// Standard output carries the data alone: where an output is the process's standard
// output, by any path or as the file a shell redirected it to, the summary goes to stderr.
TEST_F (RenderHostileInputTest, StandardOutputCarriesTheDataAlone)
{
    const auto reference = home.getChildFile ("reference.wav"), referenceState = home.getChildFile ("reference.state");
    const auto plain = runRender ({ "--seconds", "0.5", "--out", reference.getFullPathName(), "--state-out", referenceState.getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_TRUE (withoutProgressLines (plain.output).startsWith ("Wrote " + reference.getFullPathName())) << plain.output;
    const auto wav = bytesOfFile (reference), state = bytesOfFile (referenceState);

    const auto fifo = home.getChildFile ("stdout.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto taken = home.getChildFile ("take.wav"), other = home.getChildFile ("other.wav");

    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        bool intoFifo;            // stdout is a pipe read to its end; else the file take.wav
        std::string data;         // what stdout must carry
        const char* summary;      // where the summary goes, naming --out
    };

    const auto out = taken.getFullPathName().toStdString(), second = other.getFullPathName().toStdString();
    const Case cases[] {
        { "--out /dev/stdout > take.wav", { "--out", "/dev/stdout" }, false, wav, "stderr" },
        { "--out /dev/stdout | reader", { "--out", "/dev/stdout" }, true, wav, "stderr" },
        { "--out /proc/self/fd/1 | reader", { "--out", "/proc/self/fd/1" }, true, wav, "stderr" },
        { "--out take.wav > take.wav", { "--out", out }, false, wav, "stderr" },
        { "--state-out /dev/stdout | reader", { "--out", second, "--state-out", "/dev/stdout" }, true, state, "stderr" },
        { "--out other.wav > take.wav", { "--out", second }, false, {}, "stdout" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (taken.replaceWithText ("") && other.deleteFile());

        runningRender::Launch launch;
        launch.arguments = { "--seconds", "0.5" };
        launch.arguments.insert (launch.arguments.end(), c.arguments.begin(), c.arguments.end());
        launch.standardOutput = (c.intoFifo ? fifo : taken).getFullPathName().toStdString();

        std::optional<FifoDrain> reader;
        if (c.intoFifo)
            reader.emplace (fifo);
        const auto ended = runToItsEnd (launch, home.getChildFile ("stderr.txt"));
        const auto carried = c.intoFifo ? reader->takeAll() : bytesOfFile (taken);

        EXPECT_TRUE (exitedWith (ended.status, 0)) << ended.errors;
        const auto named = juce::String ("Wrote ") + (c.arguments[0] == "--out" ? c.arguments[1] : "");
        if (juce::String (c.summary) == "stderr")
        {
            EXPECT_TRUE (carried == c.data) << carried.size() << " bytes where " << c.data.size() << " were written";
            EXPECT_TRUE (ended.errors.contains (named)) << ended.errors;
        }
        else
        {
            EXPECT_TRUE (juce::String (carried).startsWith (named)) << carried;
            EXPECT_FALSE (ended.errors.contains ("Wrote")) << ended.errors;
        }
    }
}

// One FIFO named by both outputs gets the audio, then the state, through one descriptor:
// a single reader, which stops at the first end it sees, gets both, and the run ends.
TEST_F (RenderHostileInputTest, OneFifoForBothOutputsGetsTheAudioThenTheState)
{
    const auto reference = home.getChildFile ("reference.wav"), referenceState = home.getChildFile ("reference.state");
    ASSERT_EQ (runRender ({ "--seconds", "0.1", "--out", reference.getFullPathName(), "--state-out",
                            referenceState.getFullPathName() }).exitCode, 0);

    const auto fifo = home.getChildFile ("both.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    FifoDrain reader (fifo);
    const auto result = runRender ({ "--seconds", "0.1", "--out", fifo.getFullPathName(), "--state-out", fifo.getFullPathName() });
    const auto received = reader.takeAll();

    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (received == bytesOfFile (reference) + bytesOfFile (referenceState)) << received.size() << " bytes received";
}

#if defined(__linux__) && defined(QUORIND_RENDER_CALL_SHIM)
namespace
{
// The temporary files a render synced, in order, by extension ("wav", "state"), from the
// shim's log of calls.
juce::StringArray syncedTemporaryFiles (const juce::File& log)
{
    juce::StringArray synced;
    for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        if (line.startsWith ("fsync .") && line.contains ("_temp"))
            synced.add (line.fromLastOccurrenceOf (".", false, false));
    return synced;
}
} // namespace

// Every write that fails stops the run with exit 1, naming the file that failed and the
// system's reason, and leaves the folder as it was: the temporary files are removed, none
// synced once a failure is known, and outputs already there stay. A folder that turns up
// under the audio's name fails the last rename, after the state's. The file size limit and
// that folder are real faults; the failing sync and close are the shim's.
TEST_F (RenderHostileInputTest, AFailedWriteNamesTheFileAndTheReasonAndLeavesNothing)
{
    struct Case
    {
        const char* what;
        std::optional<rlim_t> fileSizeLimit;
        const char* call;            // what the shim acts on, and how
        const char* name;
        const char* action;
        const char* output;          // the output whose writing fails
        const char* message;         // with TEMPORARY and OUTPUT for the files' paths
        const char* syncs;           // the temporary files synced, in order
    };

    const Case cases[] {
        { "a file larger than ulimit -f allows", 100 * 1024, "", "", "", "take.wav",
          "cannot write TEMPORARY, the temporary file for OUTPUT: File too large", "" },
        { "a sync that fails", {}, "fsync", ".take_temp*.wav", "fail:5", "take.wav",
          "cannot sync TEMPORARY, the temporary file for OUTPUT, to its device: Input/output error", "state wav" },
        { "a close that fails", {}, "close", ".take_temp*.state", "fail:5", "take.state",
          "cannot close TEMPORARY, the temporary file for OUTPUT: Input/output error", "state" },
        { "a folder made where the audio goes", {}, "fsync", ".take_temp*.wav", "pause", "take.wav",
          "cannot rename TEMPORARY to OUTPUT: Is a directory", "state wav" },
    };

    int caseNumber = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = home.getChildFile ("takes-" + juce::String (++caseNumber));
        const auto shimFolder = home.getChildFile ("shim-" + juce::String (caseNumber));
        ASSERT_TRUE (folder.createDirectory().wasOk() && shimFolder.createDirectory().wasOk());
        const RenderCallShim shim { c.call, c.name, c.action, shimFolder, shimFolder.getChildFile ("calls.log") };
        const auto audio = folder.getChildFile ("take.wav"), state = folder.getChildFile ("take.state");
        const bool audioNameTaken = juce::String (c.action) == "pause";
        if (! audioNameTaken)
        {
            ASSERT_TRUE (audio.replaceWithText ("an earlier render") && state.replaceWithText ("an earlier state"));
        }
        const auto before = runningRender::namesAndBytesIn (folder);

        runningRender::Launch launch;
        launch.arguments = { "--out", audio.getFullPathName().toStdString(), "--state-out", state.getFullPathName().toStdString(),
                             "--seconds", "1" };
        launch.fileSizeLimit = c.fileSizeLimit;
        launch.environment = shim.environment();
        launch.standardError = shimFolder.getChildFile ("stderr.txt").getFullPathName().toStdString();
        runningRender::RunningRender render (launch);

        if (audioNameTaken)
        {
            ASSERT_TRUE (runningRender::waitForFile (shim.pausedFile()));
            ASSERT_TRUE (audio.getChildFile ("kept").create().wasOk());
            ASSERT_TRUE (shim.releaseFile().create().wasOk());
        }

        const auto status = render.waitForEnd();
        const auto errors = shimFolder.getChildFile ("stderr.txt").loadFileAsString();
        ASSERT_TRUE (status.has_value());
        EXPECT_TRUE (exitedWith (status, 1)) << runningRender::describeStatus (*status) << "\n" << errors;

        // The temporary file's name has random digits: the message around them is checked.
        const auto message = juce::String (c.message).replace ("OUTPUT", folder.getChildFile (c.output).getFullPathName());
        const auto temporaryStart = folder.getChildFile (".take_temp").getFullPathName();
        EXPECT_TRUE (errors.contains (message.upToFirstOccurrenceOf ("TEMPORARY", false, false) + temporaryStart)
                     && errors.contains (message.fromFirstOccurrenceOf ("TEMPORARY", false, false)))
            << errors;

        // The state, put in place first, stays; the message says so.
        if (audioNameTaken)
            EXPECT_TRUE (runningRender::namesIn (folder) == "take.state, take.wav" && audio.isDirectory()
                         && errors.contains ("; the state was written, the audio was not"))
                << runningRender::namesIn (folder) << "\n" << errors;
        else
            EXPECT_TRUE (runningRender::namesAndBytesIn (folder) == before) << runningRender::namesIn (folder);

        EXPECT_EQ (syncedTemporaryFiles (shim.log).joinIntoString (" "), c.syncs);
    }
}

// A folder removed while the render runs, with the state's temporary file made before it,
// is named, and nothing is left in the other.
TEST_F (RenderHostileInputTest, AnOutputFolderRemovedDuringTheRenderIsNamed)
{
    const auto audioFolder = home.getChildFile ("audio"), stateFolder = home.getChildFile ("state");
    const auto shimFolder = home.getChildFile ("shim");
    for (const auto& folder : { audioFolder, stateFolder, shimFolder })
        ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto audio = audioFolder.getChildFile ("take.wav");
    ASSERT_TRUE (audio.replaceWithText ("an earlier render"));

    const RenderCallShim shim { "write", ".take_temp*.wav", "pause", shimFolder };
    runningRender::Launch launch;
    launch.arguments = { "--out", audio.getFullPathName().toStdString(), "--state-out",
                         stateFolder.getChildFile ("take.state").getFullPathName().toStdString(), "--seconds", "0.5" };
    launch.environment = shim.environment();
    launch.standardError = shimFolder.getChildFile ("stderr.txt").getFullPathName().toStdString();
    runningRender::RunningRender render (launch);

    ASSERT_TRUE (runningRender::waitForFile (shim.pausedFile()));
    EXPECT_NE (runningRender::namesIn (stateFolder), "") << "the state's temporary file is made before the render";
    ASSERT_TRUE (stateFolder.deleteRecursively());
    ASSERT_TRUE (shim.releaseFile().create().wasOk());
    const auto status = render.waitForEnd();
    const auto errors = shimFolder.getChildFile ("stderr.txt").loadFileAsString();

    ASSERT_TRUE (status.has_value());
    EXPECT_TRUE (exitedWith (status, 1)) << runningRender::describeStatus (*status) << "\n" << errors;
    EXPECT_TRUE (errors.contains ("cannot write " + stateFolder.getChildFile ("take.state").getFullPathName() + ": folder "
                                  + stateFolder.getFullPathName() + " does not exist")) << errors;
    EXPECT_EQ (runningRender::namesIn (audioFolder), "take.wav");
    EXPECT_EQ (audio.loadFileAsString(), "an earlier render");
}
#endif

#ifdef __linux__
// A full disk, on a real file system: a small tmpfs that only the renders see. The audio
// does not fit, nor the state; the message says so, and the disk holds what it held.
TEST_F (RenderHostileInputTest, AFullDiskStopsTheRenderSayingSo)
{
    const auto mountPoint = home.getChildFile ("small-disk");
    ASSERT_TRUE (mountPoint.createDirectory().wasOk());
    const PrivateTmpfs disk (mountPoint, 256);

    goOnWith (disk);
    if (HasFatalFailure() || IsSkipped())
        return;

    const auto there = disk.reachedFromHere();
    ASSERT_TRUE (there.getChildFile ("take.wav").replaceWithText ("an earlier render"));
    ASSERT_TRUE (there.getChildFile ("take.state").replaceWithText ("an earlier state"));

    // Two pages free: the state, about 11.5 KB, takes three.
    const auto leaveTwoPages = [&there]
    {
        struct statvfs space {};
        ASSERT_EQ (::statvfs (there.getFullPathName().toRawUTF8(), &space), 0);
        const auto page = (juce::int64) space.f_frsize, free = (juce::int64) (space.f_bavail * space.f_frsize);
        ASSERT_GT (free, 2 * page);
        juce::FileOutputStream filler (there.getChildFile ("filler"));
        ASSERT_TRUE (filler.openedOk());
        ASSERT_TRUE (filler.writeRepeatedByte (0, (size_t) (free - 2 * page)));
    };

    struct Case
    {
        const char* what;
        const char* out;
        const char* seconds;
        const char* failing;
        bool fill;
    };

    const auto audio = mountPoint.getChildFile ("take.wav").getFullPathName().toStdString();
    for (const auto& c : { Case { "the audio does not fit", audio.c_str(), "1", "take.wav", false },
                           Case { "the state does not fit", "/dev/null", "0.1", "take.state", true } })
    {
        SCOPED_TRACE (c.what);
        if (c.fill)
            leaveTwoPages();
        const auto before = runningRender::namesAndBytesIn (there);

        runningRender::Launch launch;
        launch.arguments = { "--out", c.out, "--state-out", mountPoint.getChildFile ("take.state").getFullPathName().toStdString(),
                             "--seconds", c.seconds };
        launch.mountNamespace = disk.getNamespace();
        const auto ended = runToItsEnd (launch, home.getChildFile ("stderr.txt"));

        EXPECT_TRUE (exitedWith (ended.status, 1)) << ended.errors;
        EXPECT_TRUE (ended.errors.contains ("cannot write " + mountPoint.getChildFile (".take_temp").getFullPathName())
                     && ended.errors.contains (", the temporary file for " + mountPoint.getChildFile (c.failing).getFullPathName()
                                               + ": No space left on device"))
            << ended.errors;
        EXPECT_TRUE (runningRender::namesAndBytesIn (there) == before) << runningRender::namesIn (there);
    }
}
#endif

#ifdef __linux__
// A folder that lets files be made but never removed (`chattr +a`) keeps the empty file the
// name check makes. The run stops there, saying so, before anything is rendered: it could
// never put its output in place by a rename either.
TEST_F (RenderHostileInputTest, AnAppendOnlyFolderStopsTheRunAtTheNameCheckSayingWhatIsLeft)
{
    const auto folder = home.getChildFile ("append-only");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (descriptor, 0);
    int flags = 0;
    if (::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_APPEND_FL, ::ioctl (descriptor, FS_IOC_SETFLAGS, &flags) != 0))
    {
        const auto why = std::strerror (errno);
        ::close (descriptor);
        GTEST_SKIP() << "no append-only folder here (root on ext4, btrfs or XFS makes one): " << why;
    }

    const auto audio = folder.getChildFile ("take.wav");
    const auto result = runRender ({ "--seconds", "0.1", "--out", audio.getFullPathName() });
    const auto left = runningRender::namesIn (folder);

    // Cleared before any check, so that the test's home can be removed whatever they find.
    flags &= ~FS_APPEND_FL;
    ASSERT_EQ (::ioctl (descriptor, FS_IOC_SETFLAGS, &flags), 0);
    ::close (descriptor);

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("--out " + audio.getFullPathName() + ": the empty file made at " + audio.getFullPathName()
                                        + ", to learn whether its folder takes the name, cannot be removed: "
                                        + juce::String (std::strerror (EPERM))))
        << result.output;
    EXPECT_EQ (left, "take.wav") << "no temporary file: the render never began";
    EXPECT_EQ (audio.getSize(), 0);
}
#endif

#ifdef __linux__
// The state's new file is made before the render, as the audio's is: a folder with no room
// for another entry stops the run before a sample is rendered, where it once stopped it
// after the whole length. The audio goes into a FIFO here, so what was rendered shows.
TEST_F (RenderHostileInputTest, AStateFileTheFolderHasNoRoomForStopsTheRunBeforeTheRender)
{
    const auto mountPoint = home.getChildFile ("few-entries");
    ASSERT_TRUE (mountPoint.createDirectory().wasOk());
    const PrivateTmpfs disk (mountPoint, 256, 4);

    goOnWith (disk);
    if (HasFatalFailure() || IsSkipped())
        return;

    // Entries until the file system has no room for another.
    const auto there = disk.reachedFromHere();
    ASSERT_TRUE (there.getChildFile ("take.wav").replaceWithText ("an earlier render"));
    for (int filler = 0; filler < 100 && there.getChildFile ("filler" + juce::String (filler)).create().wasOk(); ++filler)
        ;
    const auto before = runningRender::namesAndBytesIn (there);
    ASSERT_LT (before.size(), 100u) << "the file system takes any number of entries";

    const auto fifo = home.getChildFile ("audio.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    FifoReader reader (fifo);

    runningRender::Launch launch;
    launch.arguments = { "--out", fifo.getFullPathName().toStdString(),
                         "--state-out", mountPoint.getChildFile ("take.state").getFullPathName().toStdString(), "--seconds", "1" };
    launch.mountNamespace = disk.getNamespace();
    const auto ended = runToItsEnd (launch, home.getChildFile ("stderr.txt"));
    const auto rendered = reader.stop();

    EXPECT_TRUE (exitedWith (ended.status, 1)) << ended.errors;
    EXPECT_TRUE (ended.errors.contains ("cannot make a temporary file for " + mountPoint.getChildFile ("take.state").getFullPathName()
                                        + " in " + mountPoint.getFullPathName() + ": No space left on device"))
        << ended.errors;
    EXPECT_EQ (rendered.getSize(), 0u) << "the render ran before the state's file was made";
    EXPECT_TRUE (runningRender::namesAndBytesIn (there) == before) << runningRender::namesIn (there);
}
#endif

//==============================================================================
// A tempo event without a tempo used to stop the clock: every later event landed on
// it, and a note and its release at one instant rendered silence with exit 0.
TEST_F (RenderHostileInputTest, ATempoEventWithoutATempoIsSkippedWithANote)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock tempoAtBeat1;
        double noteSeconds;   // the note-on at beat 2
        bool noted;
    };

    // 60 bpm from the start; each case's tempo event at beat 1 (tick 96, byte 30).
    const Case cases[] = {
        { "no data", bytesOf ({ 0xff, 0x51, 0x00 }), 2.0, true },
        { "a tempo of 0", bytesOf ({ 0xff, 0x51, 0x03, 0x00, 0x00, 0x00 }), 2.0, true },
        { "two of three bytes", bytesOf ({ 0xff, 0x51, 0x02, 0x07, 0xa1 }), 2.0, true },
        { "120 bpm, for comparison", bytesOf ({ 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 }), 1.5, false },
    };

    const auto midi = home.getChildFile ("tempo.mid");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto track = joined ({ bytesOf ({ 0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40 }), bytesOf ({ 0x60 }), c.tempoAtBeat1,
                                     bytesOf ({ 0x60, 0x90, 0x3c, 0x64, 0x60, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 }) });
        const auto bytes = midiFileWithTrack (track);
        ASSERT_TRUE (midi.replaceWithData (bytes.getData(), bytes.getSize()));

        juce::MidiMessageSequence loaded;
        juce::StringArray notes;
        ASSERT_TRUE (loadMidiFile (midi, loaded, &notes).wasOk());
        ASSERT_EQ (loaded.getNumEvents(), 2);
        EXPECT_DOUBLE_EQ (loaded.getEventPointer (0)->message.getTimeStamp(), c.noteSeconds);
        EXPECT_DOUBLE_EQ (loaded.getEventPointer (1)->message.getTimeStamp(), c.noteSeconds + 1.0 * (c.noteSeconds - 1.0));

        if (c.noted)
        {
            ASSERT_EQ (notes.size(), 1);
            EXPECT_TRUE (notes[0].contains (midi.getFullPathName()) && notes[0].contains ("at byte 30")) << notes[0];
        }
        else
        {
            EXPECT_TRUE (notes.isEmpty()) << notes.joinIntoString ("\n");
        }
    }

    // Through the command: the note on stderr, and the note sounds.
    const auto bytes = midiFileWithTrack (bytesOf ({ 0x00, 0xff, 0x51, 0x03, 0x00, 0x00, 0x00, 0x60, 0x90, 0x3c, 0x64,
                                                     0x60, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 }));
    ASSERT_TRUE (midi.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto result = runRender ({ "--midi", midi.getFullPathName(), "--out", home.getChildFile ("tempo.wav").getFullPathName() });

    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("quorind-render: note: MIDI file " + midi.getFullPathName()
                                         + ": ignored 1 tempo event without a tempo")) << result.output;
    EXPECT_FALSE (result.output.contains ("peak 0.000000")) << result.output;
}

// A host passes the file's events on unchanged: a key struck again while held stays a
// second note-on, nothing is paired or added, sysex goes with its F0.
TEST_F (RenderHostileInputTest, EventsPassAsTheFileHoldsThem)
{
    const auto bytes = midiFileWithTrack (bytesOf ({ 0x00, 0x90, 0x3c, 0x64,          // note-on 60
                                                     0x60, 0x3c, 0x50,                // again, running status, still held
                                                     0x60, 0x3c, 0x00,                // note-on velocity 0
                                                     0x00, 0xf0, 0x03, 0x7d, 0x01, 0xf7,
                                                     0x00, 0xff, 0x2f, 0x00 }));
    const auto midi = home.getChildFile ("held.mid");
    ASSERT_TRUE (midi.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::MidiMessageSequence loaded;
    ASSERT_TRUE (loadMidiFile (midi, loaded).wasOk());

    const std::vector<juce::MemoryBlock> expected { bytesOf ({ 0x90, 0x3c, 0x64 }), bytesOf ({ 0x90, 0x3c, 0x50 }),
                                                    bytesOf ({ 0x90, 0x3c, 0x00 }), bytesOf ({ 0xf0, 0x7d, 0x01, 0xf7 }) };
    ASSERT_EQ (loaded.getNumEvents(), (int) expected.size());
    for (int i = 0; i < loaded.getNumEvents(); ++i)
    {
        const auto& message = loaded.getEventPointer (i)->message;
        EXPECT_EQ (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()), expected[(size_t) i]) << i;
    }
}

// An argument that is not UTF-8 reaches the command as raw bytes (a file name from a shell
// glob can be): it is refused as a usage error, and nothing is written under any name.
TEST_F (RenderHostileInputTest, AnArgumentThatIsNotUtf8IsAUsageError)
{
    const std::string out = home.getFullPathName().toStdString() + "/bad\xC0\x80name\xFF.wav";
    const auto result = runRenderRaw ({ { "--seconds", "0.01", "--out", out } });

    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_NE (result.output.find ("argument 4 is not valid UTF-8"), std::string::npos) << result.output;
    EXPECT_TRUE (contentsOf (home).empty()) << filesInHome();
}

// A relative path in a working folder whose name is not UTF-8 would name a file in another
// folder: it is a usage error, and nothing is written anywhere. Absolute paths work there.
TEST_F (RenderRawNamesTest, ARelativePathInAWorkingFolderThatIsNotUtf8IsAUsageError)
{
    struct Relative
    {
        const char* what;
        std::vector<std::string> arguments; // "{out}" stands for an absolute output
    };

    const Relative relatives[] {
        { "the default output quorind-render.wav", {} },
        { "--out x.wav", { "--out", "x.wav" } },
        { "--state-out x.state", { "--out", "{out}", "--state-out", "x.state" } },
        { "--midi song.mid", { "--out", "{out}", "--midi", "song.mid" } },
        { "--state-in in.state", { "--out", "{out}", "--state-in", "in.state" } },
    };

    for (const auto& c : rawFolderCases)
    {
        const auto parent = makeFolders (c);
        const auto before = rawFolderTree (parent);

        for (const auto& relative : relatives)
        {
            SCOPED_TRACE (c.name + ", " + relative.what);
            RawLaunch launch { { "--seconds", "0.01" }, parent + "/" + c.name };
            for (const auto& argument : relative.arguments)
                launch.arguments.push_back (argument == "{out}" ? parent + "/out.wav" : argument);

            const auto result = runRenderRaw (launch);

            EXPECT_EQ (result.exitCode, 2) << result.output;
            EXPECT_NE (result.output.find (std::string (relative.what) + " is relative to the current folder, whose path is not valid UTF-8"),
                       std::string::npos) << result.output;
            EXPECT_EQ (rawFolderTree (parent), before);
        }

        const auto result = runRenderRaw ({ { "--seconds", "0.01", "--out", parent + "/out.wav" }, parent + "/" + c.name });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        auto written = before;
        written.push_back ("out.wav");
        std::sort (written.begin(), written.end());
        EXPECT_EQ (rawFolderTree (parent), written);
    }

    // A working folder that no longer exists has no name at all.
    const auto gone = home.getFullPathName().toStdString() + "/gone";
    const auto outName = "quorind-render-gone-" + std::to_string (getpid()) + ".wav";
    makeRawFolder (gone);
    RawLaunch inGone { { "--seconds", "0.01", "--out", outName }, gone, true };
    const auto result = runRenderRaw (inGone);
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_NE (result.output.find ("--out " + outName + " is relative to the current folder, which cannot be read"), std::string::npos) << result.output;
    EXPECT_FALSE (juce::File ("/" + outName).exists());
    juce::File ("/" + outName).deleteFile();
}

// The instrument reads its user preset folder as the plug-in does. With a HOME that is not
// UTF-8 it has none, and the render makes nothing but its output.
TEST_F (RenderRawNamesTest, AHomeThatIsNotUtf8GetsNothingMadeOutsideIt)
{
    for (const auto& c : rawFolderCases)
    {
        SCOPED_TRACE (c.name);
        const auto parent = makeFolders (c);
        auto expected = rawFolderTree (parent);
        expected.push_back ("out.wav");
        std::sort (expected.begin(), expected.end());

        RawLaunch launch { { "--seconds", "0.01", "--out", parent + "/out.wav" } };
        launch.homeFolder = parent + "/" + c.name;
        const auto result = runRenderRaw (launch);

        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (rawFolderTree (parent), expected);
    }
}

// The shell expands a `~` it would; one left at the start of a path (quoted) names a folder
// "~" in the working folder like any other name, never HOME, not even when the framework's
// name of HOME (U+FFFD for its invalid bytes) is a folder that exists.
TEST_F (RenderRawNamesTest, ALeadingTildeNamesAFolderInTheWorkingFolderNeverHome)
{
    for (const auto& c : rawFolderCases)
    {
        SCOPED_TRACE (c.name);
        const auto parent = makeFolders (c);
        const auto work = parent + "/work";
        makeRawFolder (work);
        RawLaunch launch { {}, work };
        launch.homeFolder = parent + "/" + c.name;
        const auto before = rawFolderTree (parent);

        // Without a folder "~" there, each path is refused, named, and nothing is written.
        const std::pair<std::vector<std::string>, std::string> refused[] {
            { { "--out", "~/x.wav" }, "folder " + work + "/~ does not exist" },
            { { "--out", "~nobody/x.wav" }, "folder " + work + "/~nobody does not exist" },
            { { "--out", "out.wav", "--state-out", "~/x.state" }, "folder " + work + "/~ does not exist" },
            { { "--out", "out.wav", "--midi", "~/song.mid" }, "MIDI file not found: " + work + "/~/song.mid" },
            { { "--out", "out.wav", "--state-in", "~/in.state" }, "state file not found: " + work + "/~/in.state" },
        };

        for (const auto& [arguments, message] : refused)
        {
            SCOPED_TRACE (arguments.back());
            launch.arguments = { "--seconds", "0.01" };
            launch.arguments.insert (launch.arguments.end(), arguments.begin(), arguments.end());
            const auto result = runRenderRaw (launch);

            EXPECT_EQ (result.exitCode, 1) << result.output;
            EXPECT_NE (result.output.find (message), std::string::npos) << result.output;
            EXPECT_EQ (rawFolderTree (parent), before);
        }

        // With the folder there, every path is written into it or read from it.
        makeRawFolder (work + "/~");
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
        writeMidiFile (juce::File (work + "/~/song.mid"), { notes });

        launch.arguments = { "--seconds", "0.01", "--out", "~/x.wav", "--state-out", "~/x.state" };
        auto result = runRenderRaw (launch);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        launch.arguments = { "--seconds", "0.01", "--out", "~/y.wav", "--midi", "~/song.mid", "--state-in", "~/x.state" };
        result = runRenderRaw (launch);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        auto written = before;
        for (const auto* name : { "work/~/", "work/~/song.mid", "work/~/x.state", "work/~/x.wav", "work/~/y.wav" })
            written.push_back (name);
        std::sort (written.begin(), written.end());
        EXPECT_EQ (rawFolderTree (parent), written);
    }
}

// Of a state file only the start the restore looks at is read, whatever the file's size: a
// state followed by anything restores, and a text past the limit is refused as such.
TEST_F (RenderHostileInputTest, AStateFileIsReadOnlyAsFarAsTheRestoreLooks)
{
    // Past the 64 MiB files were once refused at, and sparse, so that little is written.
    constexpr juce::int64 fileBytes = 65 * 1024 * 1024;
    const auto state = home.getChildFile ("large.state");
    const auto wav = home.getChildFile ("out.wav");

    struct Case
    {
        const char* what;
        juce::MemoryBlock start;
        int exitCode;
        juce::String message;
    };

    const Case cases[] {
        { "a state, then zeros", frameAround ("<QuorindHalvoFreeParameters/>"), 0, "Wrote " + wav.getFullPathName() },
        { "text past the limit", frameAroundBytes (std::string (hostStateBlobBytesRead, '<'), (std::uint32_t) fileBytes), 1,
          state.getFullPathName() + " is not a Quorind Halvo state: its XML is refused: more than "
              + juce::String ((juce::int64) maxHostStateTextBytes) + " bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (state.replaceWithData (c.start.getData(), c.start.getSize()));
        ASSERT_EQ (::truncate (state.getFullPathName().toRawUTF8(), fileBytes), 0);

        const auto result = runRender ({ "--seconds", "0.01", "--out", wav.getFullPathName(), "--state-in", state.getFullPathName() });

        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
    }
}

// An input that is regular by stat yet blocks its reader (the kernel's log) is read
// without waiting: the command stops with a message instead of hanging on it.
TEST_F (RenderHostileInputTest, AnInputThatWouldBlockOnReadIsNeverWaitedOn)
{
    if (const auto why = whyNoBlockingRegularFile(); ! why.empty())
        GTEST_SKIP() << why;

    for (const auto* option : { "--midi", "--state-in" })
    {
        SCOPED_TRACE (option);
        const auto link = home.getChildFile ("kernel.log");
        ASSERT_TRUE (juce::File (kernelLog).createSymbolicLink (link, true));

        const auto result = runRender ({ option, link.getFullPathName(), "--out", home.getChildFile ("out.wav").getFullPathName() });

        // Pending log lines, if any, are read and refused as not being a MIDI file or state.
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains (link.getFullPathName())) << result.output;
        EXPECT_FALSE (home.getChildFile ("out.wav").exists());
    }
}
