#pragma once

#include "presets/SafeFileWrite.h"
#include "text/ExactChildFile.h"
#include "text/FileId.h"
#include "text/LinkChain.h"

#include <functional>
#include <string>

// A stand-in for a folder whose file system ignores case, as a Mac's does: every name that
// matches another of its folder but for case reaches one file, and the names of one file
// in other folders, or of other case, are other files. Here, where names keep their case, a
// save of "pad" beside "Pad" writes a second file; deleting the first leaves what the Mac's
// write leaves.
struct CaseInsensitiveFolder
{
    static std::optional<FileId> fileId (const juce::File& file)
    {
        const auto folder = fileIdOf (file.getParentDirectory());
        const auto name = file.getFileName();

        if (! folder || ! (file.exists() || hasCaseVariant (file)))
            return std::nullopt;

        return FileId { folder->inode, std::hash<std::string> {} (name.toLowerCase().toStdString()) };
    }

    // As a FUSE mount without inode numbers of its own (exfat-fuse, fusefat) answers: each
    // name has an id of its own, so two names of one file have two, and a symbolic link has
    // the id of the last name it leads to (the link's texts are looked up ignoring case).
    static std::optional<FileId> fileIdNumberedByName (const juce::File& file)
    {
        const auto reached = linkChainFrom (file).back();
        const auto folder = fileIdOf (reached.getParentDirectory());

        if (! folder || ! hasCaseVariant (reached))
            return std::nullopt;

        return FileId { folder->inode, std::hash<std::string> {} (reached.getFileName().toStdString()) };
    }

    // Writes as such a folder does: the name written takes the place of its case variants,
    // so the folder lists the file under the new name only.
    static juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& content)
    {
        if (const auto written = replaceFileSafely (target, content); written.failed())
            return written;

        for (const auto& entry : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            if (entry.getFileName() != target.getFileName() && entry.getFileName().equalsIgnoreCase (target.getFileName()))
                entry.deleteFile();

        return juce::Result::ok();
    }

private:
    static bool hasCaseVariant (const juce::File& file)
    {
        for (const auto& entry : file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (entry.getFileName().equalsIgnoreCase (file.getFileName()))
                return true;

        return false;
    }
};
