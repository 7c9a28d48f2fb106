#include "FileIdentity.h"
#include "NewFileProbe.h"
#include "text/FolderListing.h"
#include "text/LinkChain.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace
{
// Only the folder's own listing tells under which name it keeps an entry.
bool isListedUnderItsOwnName (const juce::File& file)
{
    const juce::File reached (resolvedPath (file));
    return namesListedIn (reached.getParentDirectory()).contains (reached.getFileName());
}

// The system's absolute path of a file or folder that is there, every link followed.
std::optional<juce::String> realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;

    return juce::String::fromUTF8 (resolved);
}

auto timesOf (const struct stat& status)
{
#if JUCE_MAC
    const auto& modified = status.st_mtimespec;
    const auto& changed = status.st_ctimespec;
#else
    const auto& modified = status.st_mtim;
    const auto& changed = status.st_ctim;
#endif
    return std::make_tuple (modified.tv_sec, modified.tv_nsec, changed.tv_sec, changed.tv_nsec);
}

// Two files apart are told by their times of change too, to the nanosecond where kept.
bool alikeButForInode (const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink && a.st_uid == b.st_uid
        && a.st_gid == b.st_gid && a.st_size == b.st_size && timesOf (a) == timesOf (b);
}
} // namespace

juce::String resolvedPath (const juce::File& file)
{
    // A write follows a link even to a file not there yet, and makes it there.
    const auto reached = linkChainFrom (file).back();

    if (const auto path = realPathOf (reached))
        return *path;

    // Not there yet: its folder resolved, its own name as given.
    if (const auto folder = realPathOf (reached.getParentDirectory()))
        return juce::File::addTrailingSeparator (*folder) + reached.getFileName();

    return reached.getFullPathName();
}

bool isSameFile (const juce::File& a, const juce::File& b, NameMatching (*matchingIn) (const juce::File& folder))
{
    struct stat first {}, second {};

    if (::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0)
        return (first.st_dev == second.st_dev && first.st_ino == second.st_ino)
            || (alikeButForInode (first, second) && ! (isListedUnderItsOwnName (a) && isListedUnderItsOwnName (b)));

    auto firstPath = resolvedPath (a), secondPath = resolvedPath (b);
#if JUCE_MAC
    // A Mac's file systems take a name's composed and decomposed forms for one (HFS+ stores
    // names decomposed; APFS, as Macs format it, compares names in either form).
    firstPath = firstPath.convertToPrecomposedUnicode();
    secondPath = secondPath.convertToPrecomposedUnicode();
#endif

    if (firstPath == secondPath)
        return true;

    // Names that are not there yet are told apart only by their folder's file system.
    const auto folder = firstPath.upToLastOccurrenceOf ("/", false, false);
    const auto nameIn = [] (const juce::String& path) { return path.fromLastOccurrenceOf ("/", false, false); };

    return folder == secondPath.upToLastOccurrenceOf ("/", false, false)
        && matchingIn (juce::File (folder.isEmpty() ? "/" : folder)) == NameMatching::ignoringCase
        && nameIn (firstPath).equalsIgnoreCase (nameIn (secondPath));
}

bool wouldWriteOneFile (const juce::File& first, const juce::File& second,
                        const std::function<void (const juce::File& probe)>& whileProbing)
{
    const auto firstPath = resolvedPath (first), secondPath = resolvedPath (second);

    // Only exclusive creates are asked: a mount may answer a look-up from what it remembers
    // (a FUSE mount keeps a name it found for a second, missing ones with negative_timeout)
    // and a read from what the kernel cached, never the making of a name.
    bool secondWasFree = false;
    {
        const NewFileProbe secondProbe (secondPath);
        secondWasFree = secondProbe.wasMade();

        // Where no probe can be made, the output's own check stops the run, saying why.
        if (! secondWasFree && ! secondProbe.wasNameTaken())
            return isSameFile (first, second);
    }

    const NewFileProbe probe (firstPath);

    if (! probe.wasMade())
    {
        // The first is there and the second was not: writing the second makes a file of its own.
        if (probe.wasNameTaken() && secondWasFree)
            return false;

        return isSameFile (first, second);
    }

    if (whileProbing)
        whileProbing (probe.getFile());

    // A name free a moment ago and taken now that only the first is made reaches the first.
    return secondWasFree && NewFileProbe (secondPath).wasNameTaken();
}

bool isStandardOutput (const juce::File& file)
{
    struct stat output {}, named {};

    return ::fstat (STDOUT_FILENO, &output) == 0 && ::stat (file.getFullPathName().toRawUTF8(), &named) == 0
        && output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}
