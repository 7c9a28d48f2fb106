#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <optional>

// What the file system names a file by: its device and inode. Two paths reach one file
// exactly when their ids are equal, whatever their texts, on every file system that keeps
// an inode for each file, a case-insensitive or normalising one included.
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator== (const FileId& other) const { return device == other.device && inode == other.inode; }
    bool operator!= (const FileId& other) const { return ! operator== (other); }
};

// The id of the file a path reaches, symbolic links followed; nothing where it reaches
// none. Only asked, never opened: a FIFO or device under the name is never waited on.
std::optional<FileId> fileIdOf (const juce::File& file);

// The id of the file a path names itself, a symbolic link's own rather than its target's:
// two paths are one entry of their folder when these are equal (or hard links of one file).
std::optional<FileId> entryIdOf (const juce::File& file);
