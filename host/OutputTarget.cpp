#include "OutputTarget.h"
#include "DescriptorOutputStream.h"
#include "StopSignals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
enum class TargetKind { newFile, regularFile, stream, folder, other };

TargetKind kindOf (const juce::File& target)
{
    struct stat status {};

    // stat follows symbolic links: a link counts as what it points to.
    if (::stat (target.getFullPathName().toRawUTF8(), &status) != 0)
        return TargetKind::newFile;

    if (S_ISREG (status.st_mode))  return TargetKind::regularFile;
    if (S_ISDIR (status.st_mode))  return TargetKind::folder;
    if (S_ISCHR (status.st_mode) || S_ISFIFO (status.st_mode))  return TargetKind::stream;
    return TargetKind::other;
}

// The file a link leads to, so that the rename replaces that file and leaves the link.
juce::File withLinksResolved (const juce::File& target)
{
    char resolved[PATH_MAX];

    if (::realpath (target.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved));

    return target;
}

} // namespace

OutputTarget::OutputTarget (const juce::File& targetFile) : target (targetFile)
{
}

OutputTarget::~OutputTarget()
{
    // The stream closes before its temporary file is deleted.
    stream.reset();
    discardTemporary();
}

void OutputTarget::discardTemporary()
{
    if (temporary == nullptr)
        return;

    const StopSignals::Hold hold;
    const auto path = temporary->getFile().getFullPathName().toStdString();
    temporary.reset();
    StopSignals::keepOnStop (path);
}

juce::Result OutputTarget::check (const juce::File& target)
{
    const auto name = target.getFullPathName();

    switch (kindOf (target))
    {
        case TargetKind::folder:
            return juce::Result::fail (name + " is a folder");
        case TargetKind::other:
            return juce::Result::fail (name + " is not a regular file, a character device or a FIFO");
        case TargetKind::stream:
            return ::access (name.toRawUTF8(), W_OK) == 0 ? juce::Result::ok()
                                                            : juce::Result::fail ("cannot write " + name);
        case TargetKind::newFile:
        case TargetKind::regularFile:
            break;
    }

    const auto folder = withLinksResolved (target).getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("folder " + folder.getFullPathName() + " does not exist");
    if (! folder.hasWriteAccess() || (target.exists() && ! target.hasWriteAccess()))
        return juce::Result::fail ("cannot write " + name);

    return juce::Result::ok();
}

juce::Result OutputTarget::failure() const
{
    return juce::Result::fail ("cannot write " + target.getFullPathName());
}

juce::Result OutputTarget::open()
{
    if (const auto checked = check (target); checked.failed())
        return checked;

    if (kindOf (target) == TargetKind::stream)
    {
        // No O_CREAT, no O_TRUNC: the device or pipe is written, never made anew.
        const int descriptor = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOCTTY);

        if (descriptor < 0)
            return failure();

        stream = std::make_unique<DescriptorOutputStream> (descriptor, DescriptorOutputStream::Kind::stream);
        return juce::Result::ok();
    }

    // Made and listed in one step: a stop at any moment finds it, with the descriptor to
    // close first. O_EXCL: the name was free a moment ago, and nothing else's file is written.
    const StopSignals::Hold hold;
    temporary = std::make_unique<juce::TemporaryFile> (withLinksResolved (target), juce::TemporaryFile::useHiddenFile);
    const auto path = temporary->getFile().getFullPathName().toStdString();
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);

    if (descriptor < 0)
    {
        temporary.reset();
        return failure();
    }

    StopSignals::removeOnStop (path, descriptor);
    stream = std::make_unique<DescriptorOutputStream> (descriptor, DescriptorOutputStream::Kind::temporaryFile);
    return juce::Result::ok();
}

juce::Result OutputTarget::finish()
{
    if (stream == nullptr)
        return finished ? juce::Result::ok() : failure();

    const bool written = stream->close();
    stream.reset();
    finished = written;
    return written ? juce::Result::ok() : failure();
}

juce::Result OutputTarget::commit()
{
    if (const auto done = finish(); done.failed())
        return done;

    if (temporary == nullptr)
        return juce::Result::ok();

    const StopSignals::Hold hold;
    if (! temporary->overwriteTargetFileWithTemporary())
        return failure();

    StopSignals::keepOnStop (temporary->getFile().getFullPathName().toStdString());
    temporary.reset();
    return juce::Result::ok();
}

bool OutputTarget::isWrittenInPlace (const juce::File& target)
{
    return kindOf (target) == TargetKind::stream;
}

juce::Result OutputTarget::writeWhole (const juce::MemoryBlock& data)
{
    if (const auto opened = open(); opened.failed())
        return opened;

    if (! data.isEmpty() && ! getStream().write (data.getData(), data.getSize()))
        return failure();

    return finish();
}

juce::Result OutputTarget::write (const juce::File& target, const juce::MemoryBlock& data)
{
    OutputTarget output (target);

    if (const auto written = output.writeWhole (data); written.failed())
        return written;

    return output.commit();
}
