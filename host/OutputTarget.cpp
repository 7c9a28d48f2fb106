#include "OutputTarget.h"
#include "DescriptorOutputStream.h"
#include "FileIdentity.h"
#include "NewFileProbe.h"
#include "StopSignals.h"
#include "text/ExactChildFile.h"
#include "text/FileNameLimits.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
enum class TargetKind { newFile, regularFile, stream, folder, other, unreachable };

// `unreachable` where the name cannot be looked up for a reason other than its absence (a
// loop of links, a file where a folder belongs, a folder that may not be searched), with
// that reason in lookUpError: a rename would otherwise replace the last link of a loop.
TargetKind kindOf (const juce::File& target, int* lookUpError = nullptr)
{
    struct stat status {};

    // stat follows symbolic links: a link counts as what it points to.
    if (::stat (target.getFullPathName().toRawUTF8(), &status) != 0)
    {
        const int error = errno;
        if (error == ENOENT)
            return TargetKind::newFile;

        if (lookUpError != nullptr)
            *lookUpError = error;
        return TargetKind::unreachable;
    }

    if (S_ISREG (status.st_mode))  return TargetKind::regularFile;
    if (S_ISDIR (status.st_mode))  return TargetKind::folder;
    if (S_ISCHR (status.st_mode) || S_ISFIFO (status.st_mode))  return TargetKind::stream;
    return TargetKind::other;
}

juce::String reasonFor (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

// Whether a create's error in a folder that is there and writable is the folder refusing the
// name: it comes back as a missing file (exfat-fuse) or a refused operation (fusefat), which
// would mislead alone.
bool refusesTheName (int error, const juce::File& folder)
{
    return error == EINVAL || error == EILSEQ || ((error == ENOENT || error == EPERM) && folder.isDirectory());
}

// Names already taken are passed over, never touched: another is drawn this many times.
constexpr int temporaryNameTries = 100;

// ".NAME_temp", eight hex digits and the target's extension, in the target's folder. A name
// the folder takes leaves a temporary name it takes: what does not fit is cut from the end
// of NAME, then of the extension.
std::string temporaryNameFor (const juce::File& target)
{
    static std::mt19937 random { std::random_device {}() };
    char digits[9];
    std::snprintf (digits, sizeof (digits), "%08x", (unsigned) random());

    const auto folder = target.getParentDirectory();
    const juce::String before ("."), marker = "_temp" + juce::String (digits);
    const int room = maxFileNameBytesIn (folder) - (int) (before + marker).getNumBytesAsUTF8();
    const auto extension = cutToUtf8Bytes (target.getFileExtension(), room);
    const auto stem = cutToUtf8Bytes (target.getFileNameWithoutExtension(), room - (int) extension.getNumBytesAsUTF8());

    return exactChildFile (folder, before + stem + marker + extension).getFullPathName().toStdString();
}
} // namespace

OutputTarget::OutputTarget (const juce::File& targetFile) : target (targetFile)
{
}

OutputTarget::~OutputTarget()
{
    if (stream == nullptr && temporaryPath.empty())
        return;

    const StopSignals::Hold hold;
    stream.reset();
    discardTemporary();
}

void OutputTarget::discardTemporary()
{
    if (temporaryPath.empty())
        return;

    // Only the file this run made: whatever else has taken its name since stays.
    const StopSignals::Hold hold;
    struct stat status {};
    if (::lstat (temporaryPath.c_str(), &status) == 0 && status.st_dev == temporaryDevice && status.st_ino == temporaryInode)
        ::unlink (temporaryPath.c_str());

    StopSignals::keepOnStop (temporaryPath);
    temporaryPath.clear();
}

juce::Result OutputTarget::check (const juce::File& target)
{
    const auto name = target.getFullPathName();

    // Why the system refuses to write there, saved before anything else can set errno; 0
    // where it would write.
    const auto writeError = [] (const juce::String& path) { return ::access (path.toRawUTF8(), W_OK) == 0 ? 0 : errno; };

    int lookUpError = 0;

    switch (kindOf (target, &lookUpError))
    {
        case TargetKind::unreachable:
            return juce::Result::fail ("cannot write " + name + ": " + reasonFor (lookUpError));
        case TargetKind::folder:
            return juce::Result::fail (name + " is a folder");
        case TargetKind::other:
            return juce::Result::fail (name + " is not a regular file, a character device or a FIFO");
        case TargetKind::stream:
            if (const int error = writeError (name))
                return juce::Result::fail ("cannot write " + name + ": " + reasonFor (error));
            return juce::Result::ok();
        case TargetKind::newFile:
        case TargetKind::regularFile:
            break;
    }

    const auto folder = juce::File (resolvedPath (target)).getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("folder " + folder.getFullPathName() + " does not exist");
    if (const int error = writeError (folder.getFullPathName()))
        return juce::Result::fail ("cannot write " + name + " in folder " + folder.getFullPathName() + ": " + reasonFor (error));
    if (target.exists())
        if (const int error = writeError (name))
            return juce::Result::fail ("cannot write " + name + ": " + reasonFor (error));

    return juce::Result::ok();
}

OutputTarget::NameCheck OutputTarget::checkName (const juce::File& target)
{
    const auto refused = [] (const juce::String& why) { return NameCheck { juce::Result::fail (why), true }; };

    // Written in place, or refused by check(): no name is made.
    const auto kind = kindOf (target);
    if (kind == TargetKind::stream || kind == TargetKind::folder || kind == TargetKind::other)
        return {};

    const juce::File resolved (resolvedPath (target));
    const auto folder = resolved.getParentDirectory();

    // A link's own name is never written: the message names the file it leads to.
    const auto given = target.getFullPathName();
    const bool nameAsGiven = resolved.getFileName() == target.getFileName();
    const auto whose = [&given, &resolved] (bool reachedAsGiven)
    { return reachedAsGiven ? given + ": its" : given + " leads to " + resolved.getFullPathName() + ", whose"; };

    // The system's own limit, the same on every file system: asked before the folder, which
    // a path this long cannot reach either.
    const int pathBytes = (int) resolved.getFullPathName().getNumBytesAsUTF8();
    const auto pathLimit = " bytes long; the system takes paths of at most " + juce::String (maxPathBytes) + " bytes";

    if (pathBytes > maxPathBytes)
        return refused (whose (resolved == target) + " path is " + juce::String (pathBytes) + pathLimit);

    // A missing folder has no names to ask about; check() names it.
    if (! folder.isDirectory())
        return {};

    // The random digits are always eight: any draw gives the length.
    if (const int temporaryBytes = (int) temporaryNameFor (resolved).size(); temporaryBytes > maxPathBytes)
        return refused (given + ": the path of the temporary file written beside it would be "
                        + juce::String (temporaryBytes) + pathLimit);

    // A file that is there has a name its folder took; an unwritable folder is check()'s to
    // name. A name the folder cannot look up is tried too: a name too long is refused by
    // the look-up as well.
    if (kind == TargetKind::regularFile || ::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        return {};

    // Only the folder knows which names it takes: vfat and exFAT count a name in UTF-16
    // units and forbid some characters, and a FUSE mount answers pathconf with a figure
    // of its own. So the name itself is made there, and removed.
    NewFileProbe probe (resolved.getFullPathName());
    if (probe.wasNameTaken())
        return {};

    if (probe.wasMade())
    {
        if (const int error = probe.remove())
            return { juce::Result::fail (given + ": the empty file made at " + resolved.getFullPathName()
                                         + ", to learn whether its folder takes the name, cannot be removed: " + reasonFor (error)),
                     false };
        return {};
    }

    const int error = probe.getError();
    const auto name = resolved.getFileName();

    if (error == ENAMETOOLONG)
        return refused (whose (nameAsGiven) + " name is too long for folder " + folder.getFullPathName() + " ("
                        + juce::String (name.length()) + " characters, "
                        + juce::String ((int) name.getNumBytesAsUTF8()) + " bytes of UTF-8)");

    if (refusesTheName (error, folder))
        return refused (whose (nameAsGiven) + " name is refused by folder " + folder.getFullPathName()
                        + " (the system's reason: " + reasonFor (error) + ")");

    // No room, no descriptor, a quota: the temporary file, made before the render, says so.
    return {};
}

juce::String OutputTarget::temporaryFileFor() const
{
    return juce::String::fromUTF8 (temporaryPath.c_str()) + ", the temporary file for " + target.getFullPathName();
}

juce::Result OutputTarget::failureOf (const DescriptorOutputStream::Failure& failure) const
{
    using Step = DescriptorOutputStream::Failure::Step;
    const auto reason = ": " + reasonFor (failure.error);

    if (temporaryPath.empty())
        return juce::Result::fail ((failure.step == Step::close ? "cannot close " : "cannot write ")
                                   + target.getFullPathName() + reason);

    switch (failure.step)
    {
        case Step::write: return juce::Result::fail ("cannot write " + temporaryFileFor() + reason);
        case Step::sync:  return juce::Result::fail ("cannot sync " + temporaryFileFor() + ", to its device" + reason);
        case Step::close: return juce::Result::fail ("cannot close " + temporaryFileFor() + reason);
    }

    return juce::Result::fail ("cannot write " + target.getFullPathName() + reason);
}

juce::Result OutputTarget::writeFailure() const
{
    if (stream != nullptr)
        if (const auto failure = stream->getFailure())
            return failureOf (*failure);

    if (lastFailure.failed())
        return lastFailure;

    return juce::Result::fail ("cannot write " + target.getFullPathName());
}

juce::Result OutputTarget::open()
{
    if (const auto checked = check (target); checked.failed())
        return checked;

    return kindOf (target) == TargetKind::stream ? openStream() : openTemporaryFile();
}

juce::Result OutputTarget::openStream()
{
    // No O_CREAT, no O_TRUNC: the device or pipe is written, never made anew.
    const int descriptor = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    const int error = errno;

    if (descriptor < 0)
        return juce::Result::fail ("cannot open " + target.getFullPathName() + ": " + reasonFor (error));

    stream = std::make_unique<DescriptorOutputStream> (descriptor, DescriptorOutputStream::Kind::stream);
    return juce::Result::ok();
}

juce::Result OutputTarget::openTemporaryFile()
{
    resolvedTarget = juce::File (resolvedPath (target));

    // Made and listed in one step: a stop at any moment finds it, with the descriptor to
    // close first. O_EXCL: nothing else's file is written, and a name already taken, by a
    // file or a folder, is left as it is.
    const StopSignals::Hold hold;
    int error = EEXIST;

    for (int attempt = 0; attempt < temporaryNameTries && error == EEXIST; ++attempt)
    {
        const auto path = temporaryNameFor (resolvedTarget);
        const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        error = errno;

        if (descriptor < 0)
            continue;

        struct stat status {};
        if (::fstat (descriptor, &status) != 0)
        {
            error = errno;
            ::close (descriptor);
            ::unlink (path.c_str());
            break;
        }

        temporaryPath = path;
        temporaryDevice = status.st_dev;
        temporaryInode = status.st_ino;
        StopSignals::removeOnStop (path, descriptor);
        stream = std::make_unique<DescriptorOutputStream> (descriptor, DescriptorOutputStream::Kind::temporaryFile);
        return juce::Result::ok();
    }

    const auto folder = resolvedTarget.getParentDirectory();
    const auto failure = "cannot make a temporary file for " + target.getFullPathName() + " in " + folder.getFullPathName();

    if (refusesTheName (error, folder))
        return juce::Result::fail (failure + ": the folder refuses its name (the system's reason: " + reasonFor (error) + ")");

    return juce::Result::fail (failure + ": " + reasonFor (error));
}

juce::Result OutputTarget::finish()
{
    if (stream == nullptr)
        return finished ? juce::Result::ok() : writeFailure();

    finished = stream->close();
    if (! finished)
        lastFailure = failureOf (*stream->getFailure());

    stream.reset();
    return finished ? juce::Result::ok() : lastFailure;
}

juce::Result OutputTarget::commit()
{
    if (const auto done = finish(); done.failed())
        return done;

    if (temporaryPath.empty())
        return juce::Result::ok();

    const auto resolved = resolvedTarget.getFullPathName();
    const StopSignals::Hold hold;

    if (::rename (temporaryPath.c_str(), resolved.toRawUTF8()) != 0)
    {
        const int error = errno;
        const auto folder = resolvedTarget.getParentDirectory();

        // Made before the render, the temporary file may lose its folder during it.
        if (error == ENOENT && ! folder.isDirectory())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + ": folder " + folder.getFullPathName()
                                       + " does not exist");

        return juce::Result::fail ("cannot rename " + juce::String::fromUTF8 (temporaryPath.c_str()) + " to " + resolved
                                   + ": " + reasonFor (error));
    }

    StopSignals::keepOnStop (temporaryPath);
    temporaryPath.clear();
    return juce::Result::ok();
}

bool OutputTarget::isWrittenInPlace (const juce::File& target)
{
    return kindOf (target) == TargetKind::stream;
}

juce::Result OutputTarget::writeAll (const juce::MemoryBlock& data)
{
    if (! data.isEmpty() && ! getStream().write (data.getData(), data.getSize()))
        return writeFailure();

    return finish();
}

juce::Result OutputTarget::writeWhole (const juce::MemoryBlock& data)
{
    if (const auto opened = open(); opened.failed())
        return opened;

    return writeAll (data);
}
