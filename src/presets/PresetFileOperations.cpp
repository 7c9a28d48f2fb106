#include "presets/PresetLibrary.h"
#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetFileWriter.h"
#include "presets/SafeFileWrite.h"
#include "sound/PresetNames.h"
#include "text/ExactChildFile.h"
#include "text/FileId.h"
#include "text/RegularFileRead.h"

#include <algorithm>

namespace
{
// The name a save gives the sound it writes as `target`.
juce::String savedPresetNameFor (const juce::File& target)
{
    return makeSingleLinePresetName (PresetFileFormat::savedPresetStem (target.getFileName()));
}

// The names of a folder's regular files (and links to them), exactly as the folder lists them.
juce::StringArray namesListedIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : listRegularFilesIn (folder))
        names.add (file.getFileName());

    return names;
}
} // namespace

bool PresetLibrary::loadPresetFile (const juce::File& file)
{
    const auto tree = readPresetTreeFromFile (file);

    if (! tree.isValid() || ! tree.hasType (PresetFileFormat::treeType))
        return false;

    auto sound = valueTreeToPresetData (tree);
    completeNameAndCategoryFromFile (sound, file);
    addUserPresetAndMakeCurrent (UserPreset (sound, file), entriesReadFrom (file));
    return true;
}

std::vector<size_t> PresetLibrary::entriesReadFrom (const juce::File& written, const juce::StringArray& namesTakenOver) const
{
    std::vector<size_t> positions;
    const auto writtenId = fileIdOfPath (written);

    if (! writtenId)
        return positions;

    // The written file's folder as the file system tells folders apart, not by the texts of
    // their paths (which the framework compares ignoring case on a Mac); asked only where the
    // write took names over.
    const std::optional<FileId> folderId = namesTakenOver.isEmpty() ? std::nullopt : fileIdOf (written.getParentDirectory());

    // Only the message thread changes the list, so reading it here needs no lock.
    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        const auto& file = userPresets[i].file;

        if (file == juce::File())
            continue;

        if (fileIdOfPath (file) == writtenId
            || (folderId && namesTakenOver.contains (file.getFileName()) && fileIdOf (file.getParentDirectory()) == folderId))
            positions.push_back (i);
    }

    return positions;
}

PresetSaveProblem PresetLibrary::saveCurrentPresetToFile (const juce::File& chosenFile, juce::String* whyStarNotMoved)
{
    if (chosenFile == juce::File())
        return PresetSaveProblem::cannotWrite;

    const auto target = PresetFileFormat::presetFileToWrite (chosenFile);

    // Before any folder is made: a name the system refuses leaves nothing behind.
    if (const auto problem = checkPresetFileName (target); problem != PresetSaveProblem::none)
        return problem;

    auto sound = captureCurrentPresetData();
    sound.name = savedPresetNameFor (target);
    sound.category = PresetFileFormat::userCategory;

    const auto folder = target.getParentDirectory();
    const auto userFolder = PresetFileFormat::usableUserPresetFolder();

    // Without a usable user preset folder the framework's paths may name another folder,
    // such as the one the dialog proposes: none is made then.
    if (! folder.isDirectory() && userFolder)
        folder.createDirectory();

    // A target that reaches a file listed under another name (in a folder that ignores case
    // or normalisation) takes that name's place: the names the write unlists are the ones it
    // took over. Some file systems (FUSE ones) number each name of a file on its own and may
    // answer for the old name from their cache for a while, so the listing tells it there.
    const auto listedBefore = target.exists() ? namesListedIn (folder) : juce::StringArray();
    const bool reachesAnotherName = ! listedBefore.isEmpty() && ! listedBefore.contains (target.getFileName());

    if (! replaceFileSafely (target, makePresetFileContent (presetDataToValueTree (sound))))
        return PresetSaveProblem::cannotWrite;

    juce::StringArray namesTakenOver;

    if (reachesAnotherName)
    {
        const auto listedAfter = namesListedIn (folder);

        for (const auto& name : listedBefore)
            if (! listedAfter.contains (name))
                namesTakenOver.add (name);
    }

    // Asked after the write: another hard link of the old file keeps the old sound, and a
    // link the write replaced leads nowhere else any more; every other name of the file
    // written (a case variant, another normalisation, a link to it) now reaches the sound.
    const auto replacedNames = addUserPresetAndMakeCurrent (UserPreset (sound, target), entriesReadFrom (target, namesTakenOver));

    // Stars belong to the user preset folder's files: a save elsewhere moves none.
    const auto folderId = fileIdOf (folder);

    if (! userFolder || ! folderId || folderId != fileIdOf (*userFolder))
        return PresetSaveProblem::none;

    const auto newKey = makeFavouriteKey (sound.name, false);

    for (const auto& oldName : replacedNames)
    {
        // A star also marks every other listed preset of its name: there it stays.
        const bool stillListed = std::any_of (userPresets.begin(), userPresets.end(),
                                              [&oldName] (const UserPreset& p) { return p.name == oldName; });

        if (const auto moved = moveFavourite (makeFavouriteKey (oldName, false), newKey, stillListed); moved.failed())
        {
            if (whyStarNotMoved != nullptr)
                *whyStarNotMoved = moved.getErrorMessage();

            return PresetSaveProblem::starNotMoved;
        }
    }

    return PresetSaveProblem::none;
}

juce::StringArray PresetLibrary::addUserPresetAndMakeCurrent (const UserPreset& preset, const std::vector<size_t>& replaced)
{
    juce::StringArray replacedNames;
    size_t position = 0;

    {
        const juce::ScopedLock listLock (presetListLock);

        if (! replaced.empty())
        {
            // Each entry keeps the path it was read by, which still reaches the file.
            for (const auto i : replaced)
            {
                replacedNames.addIfNotAlreadyThere (userPresets[i].name);
                userPresets[i] = UserPreset (preset, userPresets[i].file);
            }

            position = replaced.front();
        }
        else
        {
            const auto existing = std::find_if (userPresets.begin(), userPresets.end(),
                                                [&preset] (const UserPreset& p) { return p.name == preset.name; });
            position = (size_t) std::distance (userPresets.begin(), existing);

            if (existing != userPresets.end())
                *existing = preset;
            else
                userPresets.push_back (preset);
        }
    }

    // Outside the lock: setting parameters calls into the host.
    applyPresetData (preset);

    const juce::ScopedLock identityLock (presetListLock);
    factoryPresetIndex = (int) factoryPresets.size() + (int) position;
    currentPresetIsFactory = false;
    currentPresetName = preset.name;
    currentPresetCategory = preset.category;
    return replacedNames;
}
