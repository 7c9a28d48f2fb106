#include "presets/SafeFileWrite.h"

namespace
{
juce::File temporarySiblingFor (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".part").getNonexistentSibling (false);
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

bool replaceFileSafely (const juce::File& target, const juce::MemoryBlock& content)
{
    const auto folder = target.getParentDirectory();

    if (target == juce::File() || ! folder.isDirectory() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, temporarySiblingFor (target));

    if (! writeAndFlush (temporary.getFile(), content))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
