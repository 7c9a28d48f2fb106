#include "presets/PresetSaveProblem.h"
#include "presets/SafeFileWrite.h"

PresetSaveProblem checkPresetFileName (const juce::File& target)
{
    switch (checkReplaceableFileName (target))
    {
        case FileNameLength::nameTooLong: return PresetSaveProblem::nameTooLong;
        case FileNameLength::pathTooLong: return PresetSaveProblem::pathTooLong;
        case FileNameLength::fits:        break;
    }

    return PresetSaveProblem::none;
}

bool presetWasSaved (PresetSaveProblem problem)
{
    return problem == PresetSaveProblem::none || problem == PresetSaveProblem::starNotMoved;
}
