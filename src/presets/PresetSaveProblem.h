#pragma once

#include <juce_core/juce_core.h>

// Why a preset file was not saved, or `none` when it was.
enum class PresetSaveProblem
{
    none,
    nameTooLong, // the system takes no file name that long
    pathTooLong, // nor a path that long
    cannotWrite  // the file could not be written
};

// Why the system would refuse a preset file of this name and path, or `none`: the one
// check of a name, made before anything is asked, written or made.
PresetSaveProblem checkPresetFileName (const juce::File& target);
