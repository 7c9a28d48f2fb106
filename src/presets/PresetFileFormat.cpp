#include "presets/PresetFileFormat.h"
#include "text/RegularFileRead.h"
#include "text/TextDecoding.h"
#include "text/Utf8CString.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
// Far more than the few lines the file holds.
constexpr juce::int64 maxUserDirsFileBytes = 64 * 1024;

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
    if (! isValidUtf8CString (systemHomeFolder()))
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
