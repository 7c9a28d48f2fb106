#include "presets/PresetLibrary.h"
#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetFileWriter.h"
#include "sound/PresetNames.h"
#include "text/ExactChildFile.h"
#include "text/FileId.h"
#include "text/FolderListing.h"
#include "text/LinkChain.h"

#include <algorithm>

namespace
{
// The name a save gives the sound it writes as `target`.
juce::String savedPresetNameFor (const juce::File& target)
{
    return makeSingleLinePresetName (PresetFileFormat::savedPresetStem (target.getFileName()));
}

// Whether a symbolic link `file` leads through, followed by the text of each, is an entry
// of the folder `folderId` named by one of `names`. A name taken over reaches the file that
// took it over, so a link to it leads there now.
bool linksToNameIn (const PresetFileSystem& fileSystem, const juce::File& file, const FileId& folderId,
                    const juce::StringArray& names)
{
    const auto chain = linkChainFrom (file);

    return std::any_of (std::next (chain.begin()), chain.end(), [&] (const juce::File& step)
    {
        return names.contains (step.getFileName()) && fileSystem.fileIdOf (step.getParentDirectory()) == folderId;
    });
}
} // namespace

bool PresetLibrary::loadPresetFile (const juce::File& file)
{
    const auto tree = readPresetTreeFromFile (file);

    if (! tree.isValid() || ! tree.hasType (PresetFileFormat::treeType))
        return false;

    auto sound = valueTreeToPresetData (tree);
    completeNameAndCategoryFromFile (sound, file);

    // Only the file's own entry takes what it holds, by the name its folder lists it by: a
    // link to it, or the file a loaded link leads to, is an entry of its own.
    auto reached = entriesReaching (file);
    reached.erase (std::remove_if (reached.begin(), reached.end(), [] (const EntryReached& e) { return ! e.byItsOwnName; }),
                   reached.end());
    addUserPresetAndMakeCurrent (UserPreset (sound, file), reached, false);
    return true;
}

std::vector<PresetLibrary::EntryReached> PresetLibrary::entriesReaching (const juce::File& file,
                                                                        const juce::StringArray& namesTakenOver) const
{
    std::vector<EntryReached> reached;
    const auto fileId = fileSystem->fileIdOf (file);
    const auto entryId = fileSystem->entryIdOf (file);

    if (! fileId)
        return reached;

    // The file's folder as the file system tells folders apart, not by the texts of their
    // paths (which the framework compares ignoring case on a Mac); asked only where a write
    // took names over.
    const std::optional<FileId> folderId = namesTakenOver.isEmpty() ? std::nullopt
                                                                     : fileSystem->fileIdOf (file.getParentDirectory());
    const auto isNameTakenOver = [&] (const juce::File& path)
    {
        return folderId && namesTakenOver.contains (path.getFileName()) && fileSystem->fileIdOf (path.getParentDirectory()) == folderId;
    };

    // Only the message thread changes the list, so reading it here needs no lock.
    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        const auto& path = userPresets[i].file;

        if (path == juce::File())
            continue;

        // A mount that numbers each name apart gives another name of the file, and a link
        // that leads to one, ids of their own: there a name taken over tells it. A link is
        // an entry of its own, which only leads to the file.
        if (isNameTakenOver (path))
            reached.push_back ({ i, true });
        else if (fileSystem->fileIdOf (path) == fileId)
            reached.push_back ({ i, entryId && fileSystem->entryIdOf (path) == entryId });
        else if (folderId && linksToNameIn (*fileSystem, path, *folderId, namesTakenOver))
            reached.push_back ({ i, false });
    }

    return reached;
}

std::optional<juce::StringArray> PresetLibrary::writeNotingNamesTakenOver (const juce::File& target, const juce::MemoryBlock& content,
                                                                          juce::String& whyNotWritten)
{
    // Some file systems (FUSE ones) number each name of a file on its own and may answer for
    // an old name from their cache for a while, so the folder's listing tells which names
    // the write took over.
    const auto folder = target.getParentDirectory();
    const auto listedBefore = fileSystem->fileIdOf (target) ? namesListedIn (folder) : juce::StringArray();
    const bool reachesAnotherName = ! listedBefore.isEmpty() && ! listedBefore.contains (target.getFileName());

    if (const auto written = fileSystem->replaceFile (target, content); written.failed())
    {
        whyNotWritten = written.getErrorMessage();
        return std::nullopt;
    }

    juce::StringArray namesTakenOver;

    if (reachesAnotherName)
    {
        const auto listedAfter = namesListedIn (folder);

        for (const auto& name : listedBefore)
            if (! listedAfter.contains (name))
                namesTakenOver.add (name);
    }

    return namesTakenOver;
}

PresetSaveProblem PresetLibrary::saveCurrentPresetToFile (const juce::File& chosenFile, juce::String* reasonWanted)
{
    juce::String reasonUnasked;
    auto& reason = reasonWanted != nullptr ? *reasonWanted : reasonUnasked;

    if (chosenFile == juce::File())
    {
        reason = "No file was chosen";
        return PresetSaveProblem::cannotWrite;
    }

    const auto target = PresetFileFormat::presetFileToWrite (chosenFile);

    // Before any folder is made: a name the system refuses leaves nothing behind.
    if (const auto problem = checkPresetFileName (target); problem != PresetSaveProblem::none)
        return problem;

    auto sound = captureCurrentPresetData();
    sound.name = savedPresetNameFor (target);
    sound.category = PresetFileFormat::userCategory;

    const auto folder = target.getParentDirectory();

    // Without a usable user preset folder the framework's paths may name another folder,
    // such as the one the dialog proposes: none is made then.
    if (! folder.isDirectory() && PresetFileFormat::usableUserPresetFolder())
        folder.createDirectory();

    const auto namesTakenOver = writeNotingNamesTakenOver (target, makePresetFileContent (presetDataToValueTree (sound)), reason);

    if (! namesTakenOver)
        return PresetSaveProblem::cannotWrite;

    // Asked after the write: another hard link of the old file keeps the old sound, and a
    // link the write replaced leads nowhere else any more; every other name of the file
    // written (a case variant, another normalisation, a link to it) now reaches the sound.
    const auto replacedNames = addUserPresetAndMakeCurrent (UserPreset (sound, target), entriesReaching (target, *namesTakenOver), true);

    return moveStarsToSavedName (folder, sound.name, replacedNames, reason);
}

PresetSaveProblem PresetLibrary::moveStarsToSavedName (const juce::File& folder, const juce::String& savedName,
                                                       const juce::StringArray& replacedNames, juce::String& whyStarNotMoved)
{
    // Stars belong to the user preset folder's files: a save elsewhere moves none.
    const auto userFolder = PresetFileFormat::usableUserPresetFolder();
    const auto folderId = fileSystem->fileIdOf (folder);

    if (! userFolder || ! folderId || folderId != fileSystem->fileIdOf (*userFolder))
        return PresetSaveProblem::none;

    const auto newKey = makeFavouriteKey (savedName, false);

    for (const auto& oldName : replacedNames)
    {
        // A star also marks every other listed preset of its name: there it stays.
        const bool stillListed = std::any_of (userPresets.begin(), userPresets.end(),
                                              [&oldName] (const UserPreset& p) { return p.name == oldName; });

        if (const auto moved = moveFavourite (makeFavouriteKey (oldName, false), newKey, stillListed); moved.failed())
        {
            whyStarNotMoved = moved.getErrorMessage();
            return PresetSaveProblem::starNotMoved;
        }
    }

    return PresetSaveProblem::none;
}

juce::StringArray PresetLibrary::addUserPresetAndMakeCurrent (const UserPreset& preset, const std::vector<EntryReached>& reached,
                                                             bool written)
{
    juce::StringArray replacedNames;
    size_t position = 0;

    {
        const juce::ScopedLock listLock (presetListLock);

        if (! reached.empty())
        {
            // Every entry reaching the file now reads what the file holds. One that names the
            // file itself is listed by the name written after a write (on a folder that
            // ignores case the name written takes its variant's place); a link keeps its own.
            const auto own = std::find_if (reached.begin(), reached.end(), [] (const EntryReached& e) { return e.byItsOwnName; });
            position = (own != reached.end() ? *own : reached.front()).position;

            for (const auto& entry : reached)
            {
                auto& listed = userPresets[entry.position];
                replacedNames.addIfNotAlreadyThere (listed.name);
                listed = UserPreset (preset, written && entry.byItsOwnName ? preset.file : listed.file);
            }
        }
        else
        {
            const auto existing = std::find_if (userPresets.begin(), userPresets.end(),
                                                [&preset] (const UserPreset& p) { return p.name == preset.name; });
            position = (size_t) std::distance (userPresets.begin(), existing);

            // A load reads, so an entry of a file keeps the file its folder lists it by: where
            // the loaded path spells that file otherwise (a folder numbering names apart tells
            // no more), the next save over it finds the entry.
            if (existing != userPresets.end())
                *existing = UserPreset (preset, written || existing->file == juce::File() ? preset.file : existing->file);
            else
                userPresets.push_back (preset);
        }
    }

    // Outside the lock: setting parameters calls into the host.
    applyPresetData (preset);

    const juce::ScopedLock identityLock (presetListLock);
    currentPresetCombinedIndex = (int) factoryPresets.size() + (int) position;
    currentPresetIsFactory = false;
    currentPresetName = preset.name;
    currentPresetCategory = preset.category;
    return replacedNames;
}
