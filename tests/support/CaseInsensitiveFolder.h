#pragma once

#include "text/FileId.h"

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

private:
    static bool hasCaseVariant (const juce::File& file)
    {
        for (const auto& entry : file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (entry.getFileName().equalsIgnoreCase (file.getFileName()))
                return true;

        return false;
    }
};
