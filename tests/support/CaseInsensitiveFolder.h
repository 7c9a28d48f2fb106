#pragma once

#include "text/ListedFileName.h"

// A stand-in for a folder whose file system ignores case, as a Mac's does: a name reaches
// its own entry, or else the one it matches but for case, and the system's own answer
// tells that entry's stored name. Here, where names keep their case, a save of "pad" beside
// "Pad" writes a second file; deleting the first leaves what the Mac's rename leaves.
struct CaseInsensitiveFolder
{
    static NameMatching matching (const juce::File&) { return NameMatching::ignoringCase; }

    static std::optional<juce::String> storedName (const juce::File& file)
    {
        if (file.exists())
            return storedEntryName (file);

        for (const auto& entry : file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (entry.getFileName().equalsIgnoreCase (file.getFileName()))
                return storedEntryName (entry);

        return std::nullopt;
    }

    static FolderNaming naming() { return { matching, storedName }; }
};
