#include "presets/PresetLibrary.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "text/FolderListing.h"

std::optional<juce::File> PresetLibrary::getUserPresetDirectory() const
{
    auto folder = PresetFileFormat::usableUserPresetFolder();

    if (folder)
        folder->createDirectory();

    return folder;
}

void PresetLibrary::scanUserPresetFolder()
{
    userPresets.clear();

    // Every file, filtered here: JUCE's wildcard match is case-sensitive on Linux, and
    // Pad.ADPRESET is a preset file everywhere.
    const auto folder = getUserPresetDirectory();

    if (! folder)
        return;

    const auto files = listRegularFilesIn (*folder);

    for (const auto& file : files)
    {
        if (! hasPresetFileExtension (file))
            continue;

        const auto tree = readPresetTreeFromFile (file);

        if (! tree.isValid())
            continue;

        auto sound = valueTreeToPresetData (tree);
        completeNameAndCategoryFromFile (sound, file);
        userPresets.emplace_back (sound, file);
    }
}
