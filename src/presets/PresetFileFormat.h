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

// The user preset folder's place, whether or not it exists yet.
inline juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Bexom Audio")
        .getChildFile ("Quorind Halvo - Resonant String & Pluck Synth")
        .getChildFile ("Presets");
}

// The same place, or nothing when the system names the user's folders in bytes that are not
// UTF-8: the framework's path then names another folder, or none, and the instrument keeps
// no user preset folder.
std::optional<juce::File> usableUserPresetFolder();

// The file a save writes: the chosen one, with the preset extension added unless it has it
// in any case.
inline juce::File withPresetExtension (const juce::File& chosen)
{
    return chosen.getFileName().endsWithIgnoreCase (extension) ? chosen : chosen.withFileExtension (extension);
}
} // namespace PresetFileFormat
