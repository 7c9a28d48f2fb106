#include "presets/PresetLibrary.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileReader.h"
#include "text/RegularFileRead.h"
#include "text/TextDecoding.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace
{
// Far more than the few lines the file holds.
constexpr juce::int64 maxUserDirsFileBytes = 64 * 1024;

bool isUtf8 (const char* text)
{
    return text != nullptr && isValidUtf8 (text, std::strlen (text));
}

// The bytes the framework names the user's home folder from.
const char* systemHomeFolder()
{
    if (const char* home = std::getenv ("HOME"))
        return home;

    const auto* entry = ::getpwuid (::getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}
} // namespace

std::optional<juce::File> PresetFileFormat::usableUserPresetFolder()
{
    if (! isUtf8 (systemHomeFolder()))
        return std::nullopt;

    // The framework takes the configuration folder from a line of this file when it names
    // one, and reads a file that is not UTF-8 as another encoding.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto configuration = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (configuration != home.getChildFile (".config"))
    {
        const auto userDirs = readRegularFile (home.getChildFile (".config/user-dirs.dirs"), maxUserDirsFileBytes);

        if (! userDirs || ! isValidUtf8 (static_cast<const char*> (userDirs->getData()), userDirs->getSize()))
            return std::nullopt;
    }

    return userPresetFolder();
}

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
        userPresets.push_back (std::move (sound));
    }
}
