#include "presets/SafeFileWrite.h"
#include "text/ExactChildFile.h"

#include <string>
#include <sys/stat.h>

namespace
{
constexpr const char* temporaryPrefix = ".";
constexpr const char* temporarySuffix = ".part";
// What File::getNonexistentSibling may add: up to ten digits, after "_" or in brackets.
constexpr int siblingNumberBytes = 12;
// A temporary file's name is at most this much longer than its target's.
constexpr int temporaryNameExtraBytes = (int) (std::char_traits<char>::length (temporaryPrefix)
                                               + std::char_traits<char>::length (temporarySuffix))
                                      + siblingNumberBytes;

juce::File temporarySiblingFor (const juce::File& target)
{
    // Cut so that a target of the longest name the system takes still has a temporary file.
    // Numbered siblings keep the leading dot, so the framework reads no "~" in them.
    const auto kept = cutToUtf8Bytes (target.getFileName(), maxFileNameBytes - temporaryNameExtraBytes);
    return exactSiblingFile (target, temporaryPrefix + kept + temporarySuffix).getNonexistentSibling (false);
}

bool writeAndFlush (const juce::File& file, const juce::MemoryBlock& content)
{
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    // An empty block has no data pointer, which the stream would copy from.
    const bool written = content.isEmpty() || stream.write (content.getData(), content.getSize());
    stream.flush();
    return written && stream.getStatus().wasOk();
}
} // namespace

FileNameLength checkReplaceableFileName (const juce::File& target)
{
    return checkFileNameLength (target, temporaryNameExtraBytes);
}

bool replaceFileSafely (const juce::File& target, const juce::MemoryBlock& content)
{
    const auto folder = target.getParentDirectory();

    if (target == juce::File() || ! folder.isDirectory())
        return false;

    // Only a regular file, or a link to one, is replaced: a folder, pipe or device that the
    // name leads to stays as it is.
    struct stat status {};
    if (::stat (target.getFullPathName().toRawUTF8(), &status) == 0 && ! S_ISREG (status.st_mode))
        return false;

    juce::TemporaryFile temporary (target, temporarySiblingFor (target));

    if (! writeAndFlush (temporary.getFile(), content))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
