#pragma once

#include <juce_core/juce_core.h>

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
} // namespace PresetFileFormat
