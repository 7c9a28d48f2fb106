#pragma once

#include "text/FileId.h"

#include <juce_core/juce_core.h>
#include <optional>

// What a preset save asks of the file system: which file a path reaches, and how a file
// is put in place. The library asks this system's (ofThisSystem); a test stands in one
// that behaves as a file system it cannot mount would (one that ignores case, or one that
// numbers each name apart).
class PresetFileSystem
{
public:
    virtual ~PresetFileSystem() = default;

    // The file a path reaches, symbolic links followed (see fileIdOf).
    virtual std::optional<FileId> fileIdOf (const juce::File& file) const;

    // The file a path names itself, a symbolic link's own (see entryIdOf).
    virtual std::optional<FileId> entryIdOf (const juce::File& file) const;

    // Puts `content` in place as `target`, or says why not (see replaceFileSafely).
    virtual juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& content) const;

    static const PresetFileSystem& ofThisSystem();
};
