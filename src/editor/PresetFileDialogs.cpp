#include "editor/PresetFileDialogs.h"

#include "editor/PresetWarning.h"
#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileWriter.h"
#include "text/FileNameLimits.h"

namespace
{
constexpr int loadFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                        | juce::FileBrowserComponent::warnAboutOverwriting;

std::unique_ptr<juce::FileChooser> makeChooser (const juce::String& title, const juce::File& start)
{
    return std::make_unique<juce::FileChooser> (title, start, PresetFileFormat::filePattern, true, false, nullptr);
}
} // namespace

const juce::String PresetFileDialogs::loadTitle { "Load Quorind Halvo - Resonant String & Pluck Synth preset" };
const juce::String PresetFileDialogs::saveTitle { "Save Quorind Halvo - Resonant String & Pluck Synth preset" };

PresetFileDialogs::PresetFileDialogs (QuorindHalvoAudioProcessor& p, juce::Component& ownerEditor)
    : processor (p), owner (ownerEditor)
{
    askBeforeReplacing = [this] (const juce::File& target, std::function<void()> replace)
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace preset?",
                                            target.getFileName() + " already exists in " + target.getParentDirectory().getFullPathName()
                                                + ". Replace it with the current sound?",
                                            "Replace", "Cancel", &owner,
                                            juce::ModalCallbackFunction::create ([replace] (int result)
                                            {
                                                if (result != 0)
                                                    replace();
                                            }));
    };

    reportFailedSave = [this] (const juce::File& target, PresetSaveProblem failure, const juce::String& reason)
    {
        showPresetWarning (presetWasSaved (failure) ? "Favourite not moved" : "Preset not saved",
                           describeFailedSave (target, failure, reason), &owner);
    };
}

PresetFileDialogs::~PresetFileDialogs()
{
    close();
}

juce::File PresetFileDialogs::presetFolder()
{
    // The library's folder, without creating it.
    return PresetFileFormat::userPresetFolder();
}

juce::File PresetFileDialogs::proposedSaveFile (const juce::String& presetName)
{
    return presetFileForName (presetFolder(), presetName);
}

juce::File PresetFileDialogs::saveTargetFor (const juce::File& chosen)
{
    return PresetFileFormat::presetFileToWrite (chosen);
}

void PresetFileDialogs::startLoad()
{
    if (! isOpen())
        launch (makeChooser (loadTitle, presetFolder()), loadFlags, &PresetFileDialogs::completeLoad);
}

void PresetFileDialogs::startSave()
{
    if (! isOpen())
        launch (makeChooser (saveTitle, proposedSaveFile (processor.currentPresetIdentity().name)), saveFlags, &PresetFileDialogs::completeSave);
}

void PresetFileDialogs::launch (std::unique_ptr<juce::FileChooser> newChooser, int flags,
                                void (PresetFileDialogs::*complete) (const juce::File&))
{
    chooser = std::move (newChooser);
    chooser->launchAsync (flags, [this, complete, editor = juce::Component::SafePointer<juce::Component> (&owner)] (const juce::FileChooser& finished)
    {
        if (editor == nullptr)
            return;

        const auto chosen = finished.getResult();
        close(); // `finished` is gone from here on
        (this->*complete) (chosen);
    });
}

void PresetFileDialogs::completeLoad (const juce::File& chosen)
{
    if (chosen == juce::File() || ! processor.loadPresetFile (chosen))
        return;

    if (onPresetFileApplied != nullptr)
        onPresetFileApplied();
}

juce::String PresetFileDialogs::describeFailedSave (const juce::File& target, PresetSaveProblem failure,
                                                   const juce::String& reason)
{
    switch (failure)
    {
        case PresetSaveProblem::nameTooLong:
            return "The file name is too long for its folder. Most disks take names of up to "
                 + juce::String (maxFileNameBytes) + " bytes, which is as many unaccented Latin letters or about a"
                   " third as many Chinese or Japanese characters; memory cards take " + juce::String (maxFileNameBytes)
                 + " characters of most scripts. Choose a shorter name.";

        case PresetSaveProblem::pathTooLong:
            return "The file's path is too long for the system. Choose a shorter name, or a folder with a shorter path.";

        case PresetSaveProblem::starNotMoved:
            return target.getFileName() + " was saved, but its favourite star stays on the name the file had before. "
                 + (reason.isNotEmpty() ? reason
                                        : presetFolder().getChildFile (favouritesFileName).getFullPathName()
                                              + " could not be changed.");

        case PresetSaveProblem::cannotWrite:
        case PresetSaveProblem::none:
            break;
    }

    return "Could not write " + target.getFullPathName() + (reason.isNotEmpty() ? ": " + reason : juce::String()) + ".";
}

void PresetFileDialogs::completeSave (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto target = saveTargetFor (chosen);

    // Before the user is asked anything.
    if (const auto problem = checkPresetFileName (target); problem != PresetSaveProblem::none)
    {
        reportFailedSave (target, problem, {});
        return;
    }

    // The dialog asked about the file the user confirmed; the forced extension may point
    // at another one.
    if (target != chosen && target.existsAsFile())
    {
        askBeforeReplacing (target, [this, chosen, editor = juce::Component::SafePointer<juce::Component> (&owner)]
        {
            if (editor != nullptr)
                writePresetFile (chosen);
        });
        return;
    }

    writePresetFile (chosen);
}

void PresetFileDialogs::writePresetFile (const juce::File& chosen)
{
    juce::String reason;
    const auto problem = processor.saveCurrentPresetToFile (chosen, &reason);

    if (problem != PresetSaveProblem::none)
        reportFailedSave (saveTargetFor (chosen), problem, reason);

    if (presetWasSaved (problem) && onPresetFileApplied != nullptr)
        onPresetFileApplied();
}
