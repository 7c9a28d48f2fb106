#include "presets/PresetLibrary.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "presets/PresetFileWriter.h"
#include "presets/SafeFileWrite.h"
#include "sound/PresetNames.h"

#include <algorithm>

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

PresetSaveProblem PresetLibrary::saveCurrentPresetToFile (const juce::File& chosenFile)
{
    if (chosenFile == juce::File())
        return PresetSaveProblem::cannotWrite;

    const auto target = PresetFileFormat::withPresetExtension (chosenFile);

    // Before any folder is made: a name the system refuses leaves nothing behind.
    if (const auto problem = checkPresetFileName (target); problem != PresetSaveProblem::none)
        return problem;

    const auto stem = makeSingleLinePresetName (target.getFileNameWithoutExtension());

    auto sound = captureCurrentPresetData();
    sound.name = stem.isNotEmpty() ? stem : juce::String (PresetFileFormat::defaultSavedName);
    sound.category = PresetFileFormat::userCategory;

    const auto folder = target.getParentDirectory();

    // Without a usable user preset folder the framework's paths may name another folder,
    // such as the one the dialog proposes: none is made then.
    if (! folder.isDirectory() && PresetFileFormat::usableUserPresetFolder())
        folder.createDirectory();

    if (! replaceFileSafely (target, makePresetFileContent (presetDataToValueTree (sound))))
        return PresetSaveProblem::cannotWrite;

    addUserPresetAndMakeCurrent (sound);
    return PresetSaveProblem::none;
}

void PresetLibrary::addUserPresetAndMakeCurrent (const PresetData& sound)
{
    int position = 0;

    {
        const juce::ScopedLock listLock (presetListLock);

        auto existing = std::find_if (userPresets.begin(), userPresets.end(),
                                      [&sound] (const PresetData& p) { return p.name == sound.name; });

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
