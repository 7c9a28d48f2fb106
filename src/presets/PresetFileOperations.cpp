#include "presets/PresetLibrary.h"
#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetFileWriter.h"
#include "presets/SafeFileWrite.h"
#include "sound/PresetNames.h"
#include "text/ExactChildFile.h"
#include "text/ListedFileName.h"

#include <algorithm>

namespace
{
// The name a save gives the sound it writes as `target`.
juce::String savedPresetNameFor (const juce::File& target)
{
    return makeSingleLinePresetName (PresetFileFormat::savedPresetStem (target.getFileName()));
}
} // namespace

bool PresetLibrary::loadPresetFile (const juce::File& file)
{
    const auto tree = readPresetTreeFromFile (file);

    if (! tree.isValid() || ! tree.hasType (PresetFileFormat::treeType))
        return false;

    auto sound = valueTreeToPresetData (tree);
    completeNameAndCategoryFromFile (sound, file);
    addUserPresetAndMakeCurrent (sound);
    return true;
}

juce::String PresetLibrary::entryNameOfFileReachedBy (const juce::File& target) const
{
    const auto listed = listedNameOf (target, folderNaming);

    if (! listed)
        return {};

    // Named as the scan names it: from the name the file holds, else from its own.
    const auto file = exactChildFile (target.getParentDirectory(), *listed);

    if (! hasPresetFileExtension (file))
        return {};

    const auto tree = readPresetTreeFromFile (file);

    if (! tree.isValid())
        return {};

    auto sound = valueTreeToPresetData (tree);
    completeNameAndCategoryFromFile (sound, file);
    return sound.name;
}

PresetSaveProblem PresetLibrary::saveCurrentPresetToFile (const juce::File& chosenFile)
{
    if (chosenFile == juce::File())
        return PresetSaveProblem::cannotWrite;

    const auto target = PresetFileFormat::withPresetExtension (chosenFile);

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

    // The write puts the target's name on the file listed under the other one.
    const auto replacedName = entryNameOfFileReachedBy (target);

    if (! replaceFileSafely (target, makePresetFileContent (presetDataToValueTree (sound))))
        return PresetSaveProblem::cannotWrite;

    addUserPresetAndMakeCurrent (sound, replacedName);

    if (replacedName.isNotEmpty() && replacedName != sound.name
        && renameFavourite (makeFavouriteKey (replacedName, false), makeFavouriteKey (sound.name, false)).failed())
        return PresetSaveProblem::starNotMoved;

    return PresetSaveProblem::none;
}

void PresetLibrary::addUserPresetAndMakeCurrent (const PresetData& sound, const juce::String& replacedName)
{
    int position = 0;

    {
        const juce::ScopedLock listLock (presetListLock);

        const auto named = [this] (const juce::String& name)
        {
            return std::find_if (userPresets.begin(), userPresets.end(), [&name] (const PresetData& p) { return p.name == name; });
        };

        auto existing = named (sound.name);

        // The entry of a file now under the sound's name describes no file any more: it
        // becomes the sound's, unless the sound has an entry already.
        if (replacedName.isNotEmpty() && replacedName != sound.name)
        {
            if (const auto replaced = named (replacedName); replaced != userPresets.end())
            {
                if (existing == userPresets.end())
                    existing = replaced;
                else
                {
                    userPresets.erase (replaced);
                    existing = named (sound.name);
                }
            }
        }

        if (existing != userPresets.end())
            *existing = sound;
        else
            existing = userPresets.insert (userPresets.end(), sound);

        position = (int) std::distance (userPresets.begin(), existing);
    }

    // Outside the lock: setting parameters calls into the host.
    applyPresetData (sound);

    const juce::ScopedLock identityLock (presetListLock);
    factoryPresetIndex = (int) factoryPresets.size() + position;
    currentPresetIsFactory = false;
    currentPresetName = sound.name;
    currentPresetCategory = sound.category;
}
