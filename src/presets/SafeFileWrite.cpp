#include "presets/SafeFileWrite.h"
#include "text/ExactChildFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* temporaryPrefix = ".";
constexpr const char* temporarySuffix = ".part";
// Names tried for the temporary file when the first is taken: "-1" to "-99" before the suffix.
constexpr int maxTemporaryNameNumber = 99;
constexpr int temporaryNumberBytes = 3;
// A temporary file's name is at most this much longer than its target's.
constexpr int temporaryNameExtraBytes = (int) (std::char_traits<char>::length (temporaryPrefix)
                                               + std::char_traits<char>::length (temporarySuffix))
                                      + temporaryNumberBytes;

juce::Result systemFailure (int error)
{
    return juce::Result::fail (juce::String (std::strerror (error)));
}

// The n-th name of the target's temporary file. Cut so that a target of the longest name
// its folder takes still has one; the leading dot hides it, and its suffix matches no
// preset pattern, so a write cut short is never scanned as a preset.
juce::File temporarySibling (const juce::File& target, int number)
{
    const auto kept = cutToUtf8Bytes (target.getFileName(), maxFileNameBytesIn (target.getParentDirectory()) - temporaryNameExtraBytes);
    return exactSiblingFile (target, temporaryPrefix + kept + (number > 0 ? "-" + juce::String (number) : juce::String())
                                         + temporarySuffix);
}

// Writes every byte, then syncs and closes; the system's error number, or 0.
int writeSyncAndClose (int descriptor, const juce::MemoryBlock& content)
{
    const auto* data = static_cast<const char*> (content.getData());
    size_t written = 0;
    int error = 0;

    while (written < content.getSize() && error == 0)
    {
        const auto result = ::write (descriptor, data + written, content.getSize() - written);

        if (result > 0)
            written += (size_t) result;
        else if (result < 0 && errno != EINTR)
            error = errno;
        else if (result == 0)
            error = EIO;
    }

    if (error == 0 && ::fsync (descriptor) != 0)
        error = errno;

    // A failed close may be the first word of a failed write (NFS, quotas).
    if (::close (descriptor) != 0 && error == 0 && errno != EINTR)
        error = errno;

    return error;
}

// Whether the folder refuses the target's name as too long, asked of the folder itself: a
// name there already is one it took; any other is made by an exclusive create, which
// nothing there can answer but the folder, and removed at once. Any other refusal is the
// write's to report.
bool folderRefusesTheNameAsTooLong (const juce::File& target)
{
    const auto* path = target.getFullPathName().toRawUTF8();
    struct stat status {};

    if (::lstat (path, &status) == 0)
        return false;

    const int descriptor = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (descriptor < 0)
        return errno == ENAMETOOLONG;

    // Removed only while the name is still the file made here.
    struct stat made {};
    const bool known = ::fstat (descriptor, &made) == 0;
    ::close (descriptor);
    if (known && ::lstat (path, &status) == 0 && status.st_dev == made.st_dev && status.st_ino == made.st_ino)
        ::unlink (path);

    return false;
}
} // namespace

FileNameLength checkReplaceableFileName (const juce::File& target)
{
    // A folder still to be made cannot be asked, and a name refused after it was made would
    // leave it behind: the count of the usual file systems (255 bytes) stands in for it.
    if (! target.getParentDirectory().isDirectory())
        return checkFileNameLength (target, temporaryNameExtraBytes);

    if ((int) target.getFullPathName().getNumBytesAsUTF8() > maxPathBytes - temporaryNameExtraBytes)
        return FileNameLength::pathTooLong;

    // Every file system takes a name of 255 bytes (no more than 255 UTF-16 units either).
    // Past that they differ: ext4 and APFS count bytes, exFAT and FAT, as memory cards are
    // formatted, UTF-16 units. Only the folder knows, so only then is it asked, and a save
    // of an ordinary name makes nothing in the preset folder but the file itself.
    if ((int) target.getFileName().getNumBytesAsUTF8() <= maxFileNameBytes)
        return FileNameLength::fits;

    return folderRefusesTheNameAsTooLong (target) ? FileNameLength::nameTooLong : FileNameLength::fits;
}

juce::Result replaceFileSafely (const juce::File& target, const juce::MemoryBlock& content)
{
    if (target == juce::File())
        return juce::Result::fail ("No file was named");

    // Only a regular file, or a link to one, is replaced: a folder, pipe or device that the
    // name leads to stays as it is.
    struct stat status {};

    if (::stat (target.getFullPathName().toRawUTF8(), &status) == 0)
    {
        if (S_ISDIR (status.st_mode))
            return systemFailure (EISDIR);

        if (! S_ISREG (status.st_mode))
            return juce::Result::fail ("Not a regular file (a pipe, socket or device is never replaced)");
    }
    else if (errno != ENOENT)
    {
        return systemFailure (errno);
    }

    // Created exclusively, so no file that was there (or a link's target) is ever written
    // or, after a failure, removed: only the file made here is.
    juce::File temporary;
    int descriptor = -1;
    int error = EEXIST;

    for (int number = 0; number <= maxTemporaryNameNumber && error == EEXIST; ++number)
    {
        temporary = temporarySibling (target, number);
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        error = descriptor < 0 ? errno : 0;
    }

    if (descriptor < 0)
        return systemFailure (error);

    error = writeSyncAndClose (descriptor, content);

    if (error == 0 && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    if (error == 0)
        return juce::Result::ok();

    ::unlink (temporary.getFullPathName().toRawUTF8());
    return systemFailure (error);
}
