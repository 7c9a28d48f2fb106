#pragma once

#include <juce_core/juce_core.h>

// Why a preset file was not saved, or `none` when it was; starNotMoved is a save all the
// same (see presetWasSaved).
enum class PresetSaveProblem
{
    none,
    nameTooLong, // the system takes no file name that long
    pathTooLong, // nor a path that long
    cannotWrite, // the file could not be written
    starNotMoved // saved, but the favourites file could not take the star to the new name
};

// Whether the preset file was written and its sound became the current preset.
bool presetWasSaved (PresetSaveProblem problem);

// Why the system would refuse a preset file of this name and path, or `none`: the one
// check of a name, made before anything is asked or written. The folder answers for the
// name (see checkReplaceableFileName).
PresetSaveProblem checkPresetFileName (const juce::File& target);
