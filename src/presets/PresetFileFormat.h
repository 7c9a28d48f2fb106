#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Names shared by the preset file writer, the reader, the folder scan and the dialogs.
namespace PresetFileFormat
{
inline constexpr const char* treeType = "QUORIND_HALVO_PRESET";
inline constexpr const char* extension = ".adpreset";
inline constexpr const char* filePattern = "*.adpreset";
inline constexpr const char* userCategory = "User";

// File stem proposed for a sound without a usable name.
inline constexpr const char* defaultFileStem = "Quorind Halvo - Resonant String & Pluck Synth Preset";
// Name of a sound saved under a file name without a stem.
inline constexpr const char* defaultSavedName = "User Halvo";

// The user preset folder inside an application-data folder.
inline juce::File userPresetFolderIn (const juce::File& applicationData)
{
    return applicationData.getChildFile ("Bexom Audio")
        .getChildFile ("Quorind Halvo - Resonant String & Pluck Synth")
        .getChildFile ("Presets");
}

// The user preset folder's place, whether or not it exists yet.
inline juce::File userPresetFolder()
{
    return userPresetFolderIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

// What the framework names the user's folders from on one system.
struct UserFolderFacts
{
    juce::File home;            // the framework's userHomeDirectory
    bool homeNamedInUtf8 = true; // the system's bytes for it, where the framework reads bytes
    juce::File applicationData; // the framework's userApplicationDataDirectory
    // On Linux and the BSDs the framework takes the configuration folder from a line of
    // ~/.config/user-dirs.dirs when one names it; a Mac's is ~/Library, from no file.
    bool readsUserDirsFile = false;
    std::optional<juce::MemoryBlock> userDirsFile; // its bytes where it is read and readable
};

// The folder the instrument keeps its presets in, or nothing and why, for the user.
struct UserPresetFolderChoice
{
    std::optional<juce::File> folder;
    juce::String whyNone;
};

// Where the system names the user's folders in bytes that are not UTF-8, the framework's
// path names another folder, or none, and the instrument keeps no user preset folder.
UserPresetFolderChoice chooseUserPresetFolder (const UserFolderFacts& facts);

// The facts of the system the instrument runs on.
UserFolderFacts userFolderFactsOfThisSystem();

// chooseUserPresetFolder on this system's facts.
std::optional<juce::File> usableUserPresetFolder();

// The stem of the file a save writes for a chosen file name, which is also the name of the
// sound saved and of its star: the name without its extension (the preset extension in any
// case, else the text after the last dot, unless nothing stands before that dot), as one
// line, trimmed of white space with the one set (UnicodeWhiteSpace), or defaultSavedName
// where nothing is left. So names that differ only in white space at their ends save as
// one preset, and no save writes a file named only by the extension.
juce::String savedPresetStem (const juce::String& chosenFileName);

// The file a save writes: the chosen one, named by savedPresetStem and the preset
// extension, always in its own letter case. So "Dup.ADPRESET" names the file "Dup" saves
// as, and a save never writes a second file beside it where names keep their case.
juce::File withPresetExtension (const juce::File& chosen);

// The file a save of `chosen` writes. A preset file its folder lists under exactly the
// chosen name, the extension in any letter case, is that file: the one the user agreed to
// replace is the one replaced, and no second file is written beside it. Any other choice,
// a new name or a name spelt otherwise than the folder lists it, is withPresetExtension's.
juce::File presetFileToWrite (const juce::File& chosen);
} // namespace PresetFileFormat
