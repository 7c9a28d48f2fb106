#include "presets/PresetFileFormat.h"
#include "text/ExactChildFile.h"
#include "text/FolderListing.h"
#include "text/RegularFileRead.h"
#include "text/TextDecoding.h"
#include "text/UnicodeWhiteSpace.h"
#include "text/Utf8CString.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace
{
// juce_core's Linux file code, which the BSDs build too, names the home folder from the
// bytes of HOME or the password database and reads ~/.config/user-dirs.dirs; a Mac's asks
// Foundation for both folders as text.
#if JUCE_LINUX || JUCE_BSD
constexpr bool frameworkNamesFoldersFromBytes = true;
#else
constexpr bool frameworkNamesFoldersFromBytes = false;
#endif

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

juce::File userDirsFileIn (const juce::File& home)
{
    return home.getChildFile (".config/user-dirs.dirs");
}
} // namespace

PresetFileFormat::UserPresetFolderChoice PresetFileFormat::chooseUserPresetFolder (const UserFolderFacts& facts)
{
    const auto folder = userPresetFolderIn (facts.applicationData);

    if (! facts.homeNamedInUtf8)
        return { std::nullopt, "the path of the user preset folder, " + folder.getFullPathName() + ", is not valid UTF-8." };

    // The framework took the folder from a line of the file only when it is not the default.
    if (facts.readsUserDirsFile && facts.applicationData != facts.home.getChildFile (".config"))
    {
        const auto userDirs = userDirsFileIn (facts.home).getFullPathName();
        const auto& bytes = facts.userDirsFile;

        if (! bytes)
            return { std::nullopt, userDirs + ", which names the folder the user preset folder is in, could not be read." };

        if (! isValidUtf8 (static_cast<const char*> (bytes->getData()), bytes->getSize()))
            return { std::nullopt, userDirs + ", which names the folder the user preset folder is in, is not valid UTF-8." };
    }

    return { folder, {} };
}

PresetFileFormat::UserFolderFacts PresetFileFormat::userFolderFactsOfThisSystem()
{
    UserFolderFacts facts;
    facts.home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    facts.applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    facts.readsUserDirsFile = frameworkNamesFoldersFromBytes;

    if (frameworkNamesFoldersFromBytes)
    {
        facts.homeNamedInUtf8 = isValidUtf8CString (systemHomeFolder());
        facts.userDirsFile = readRegularFile (userDirsFileIn (facts.home), maxUserDirsFileBytes);
    }

    return facts;
}

std::optional<juce::File> PresetFileFormat::usableUserPresetFolder()
{
    return chooseUserPresetFolder (userFolderFactsOfThisSystem()).folder;
}

juce::String PresetFileFormat::savedPresetStem (const juce::String& chosenFileName)
{
    const auto name = trimUnicodeWhiteSpace (chosenFileName.replaceCharacters ("\r\n", "  "));
    auto stemEnd = name.length();

    if (name.endsWithIgnoreCase (extension))
        stemEnd -= (int) std::strlen (extension);
    else if (const auto lastDot = name.lastIndexOfChar ('.'); lastDot > 0) // ".hidden" is all stem
        stemEnd = lastDot;

    const auto stem = trimUnicodeWhiteSpace (name.substring (0, stemEnd));
    return stem.isNotEmpty() ? stem : juce::String (defaultSavedName);
}

juce::File PresetFileFormat::withPresetExtension (const juce::File& chosen)
{
    const auto name = chosen.getFileName();
    const auto target = savedPresetStem (name) + extension;

    // As the framework's withFileExtension, without reading the name as a path.
    return target == name ? chosen : exactSiblingFile (chosen, target);
}

juce::File PresetFileFormat::presetFileToWrite (const juce::File& chosen)
{
    const auto name = chosen.getFileName();

    if (name.length() > (int) std::strlen (extension) && name.endsWithIgnoreCase (extension))
        for (const auto& listed : listRegularFilesIn (chosen.getParentDirectory()))
            if (listed.getFileName() == name)
                return chosen;

    return withPresetExtension (chosen);
}
