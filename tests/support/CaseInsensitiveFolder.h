#pragma once

#include "presets/PresetFileSystem.h"
#include "presets/SafeFileWrite.h"
#include "text/ExactChildFile.h"
#include "text/FileId.h"
#include "text/FolderListing.h"
#include "text/LinkChain.h"

#include <functional>
#include <string>
#include <unistd.h>

// A stand-in for a file system that ignores case, played on one that keeps it (ext4, a
// test's home) for the preset library's loads and saves. A name that matches one its folder
// lists but for case reaches that entry. A write under such a name takes the entry's place,
// so the folder lists the file under the name written only, as it does there; a symbolic
// link whose text named the entry replaced is spelt anew with the name written, since here
// a text spelt otherwise leads nowhere (where it does lead, it reaches the new file). Its
// numbering says what id a path has:
// - perFile, as a Mac's file systems: every name of a file, in any case and through any
//   link, gives the file's one inode number, and a link its own;
// - perName, as FUSE mounts without inode numbers of their own (exfat-fuse, fusefat): each
//   name as spelt has a number of its own, so two names of one file (hard links, case
//   variants) have two, and a symbolic link has that of the last name it leads to (its
//   own name's, asked for the link itself).
class CaseInsensitiveFolder : public PresetFileSystem
{
public:
    enum class Numbering
    {
        perFile,
        perName
    };

    static const CaseInsensitiveFolder& numbered (Numbering numbering)
    {
        static const CaseInsensitiveFolder perFile { Numbering::perFile }, perName { Numbering::perName };
        return numbering == Numbering::perFile ? perFile : perName;
    }

    std::optional<FileId> fileIdOf (const juce::File& file) const override
    {
        const auto reached = linkChainFrom (file, [] (const juce::File& step) { return symbolicLinkText (listedEntry (step)); }).back();
        const auto listed = listedEntry (reached);
        const auto listedId = ::fileIdOf (listed); // nothing where a link leads nowhere

        if (listed == juce::File() || ! listedId)
            return std::nullopt;

        if (numbering == Numbering::perFile)
            return listedId;

        const auto folder = ::fileIdOf (reached.getParentDirectory());
        return FileId { folder->inode, std::hash<std::string> {} (reached.getFileName().toStdString()) };
    }

    std::optional<FileId> entryIdOf (const juce::File& file) const override
    {
        const auto listed = listedEntry (file);
        const auto listedId = ::entryIdOf (listed);

        if (listed == juce::File() || ! listedId)
            return std::nullopt;

        if (numbering == Numbering::perFile)
            return listedId;

        const auto folder = ::fileIdOf (file.getParentDirectory());
        return FileId { folder->inode, std::hash<std::string> {} (file.getFileName().toStdString()) };
    }

    juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& content) const override
    {
        const auto folder = target.getParentDirectory();
        const auto listedBefore = namesListedIn (folder);

        if (const auto written = replaceFileSafely (target, content); written.failed())
            return written;

        for (const auto& variant : listedBefore)
        {
            if (variant == target.getFileName() || ! variant.equalsIgnoreCase (target.getFileName()))
                continue;

            ::unlink (exactChildFile (folder, variant).getFullPathName().toRawUTF8());

            for (const auto& name : namesListedIn (folder))
            {
                const auto link = exactChildFile (folder, name);

                if (symbolicLinkText (link) == variant)
                    if (::unlink (link.getFullPathName().toRawUTF8()) != 0
                        || ::symlink (target.getFileName().toRawUTF8(), link.getFullPathName().toRawUTF8()) != 0)
                        return juce::Result::fail ("the stand-in could not spell " + name + " anew");
            }
        }

        return juce::Result::ok();
    }

    // The entry of the file's folder that its name reaches: the one named exactly so, else
    // one named so but for case; nothing where there is none.
    static juce::File listedEntry (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();
        const auto listed = namesListedIn (folder);

        if (listed.contains (file.getFileName()))
            return file;

        for (const auto& name : listed)
            if (name.equalsIgnoreCase (file.getFileName()))
                return exactChildFile (folder, name);

        return {};
    }

private:
    explicit CaseInsensitiveFolder (Numbering n) : numbering (n) {}

    Numbering numbering;
};
