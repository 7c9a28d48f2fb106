#include "presets/PresetLibrary.h"
#include "presets/PresetFileReader.h"
#include "presets/SafeFileRead.h"

juce::File PresetLibrary::getUserPresetDirectory() const
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("Bexom Audio")
                      .getChildFile ("Quorind Halvo - Resonant String & Pluck Synth")
                      .getChildFile ("Presets");
    folder.createDirectory();
    return folder;
}

void PresetLibrary::scanUserPresetFolder()
{
    userPresets.clear();

    // Every file, filtered here: JUCE's wildcard match is case-sensitive on Linux, and
    // Pad.ADPRESET is a preset file everywhere.
    const auto files = listRegularFilesIn (getUserPresetDirectory());

    for (const auto& file : files)
    {
        if (! hasPresetFileExtension (file))
            continue;

        const auto tree = readPresetTreeFromFile (file);

        if (! tree.isValid())
            continue;

        auto sound = valueTreeToPresetData (tree);
        completeNameAndCategoryFromFile (sound, file);
        userPresets.push_back (std::move (sound));
    }
}
