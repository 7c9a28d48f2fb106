#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"

#include <functional>
#include <memory>

// The asynchronous open and save dialogs for preset files. One dialog runs at a time: a
// start while one is open is ignored. The chooser belongs to this object, so destroying it
// (with the editor that owns it) closes a running dialog and its completion never runs.
class PresetFileDialogs
{
public:
    PresetFileDialogs (QuorindHalvoAudioProcessor& processor, juce::Component& ownerEditor);
    ~PresetFileDialogs();

    void startLoad();
    void startSave();
    bool isOpen() const { return chooser != nullptr; }
    void close() { chooser.reset(); }

    // What a dialog does with the file the user chose (an empty file when cancelled).
    void completeLoad (const juce::File& chosen);
    void completeSave (const juce::File& chosen);

    // Runs after a file was loaded or saved and its sound became the current preset.
    std::function<void()> onPresetFileApplied;

    // Asks the user whether `target`, a different file from the one confirmed in the dialog,
    // may be replaced; calls `replace` only on yes. Tells the user that a save failed, or that
    // it saved the preset but could not move its star, with the reason the save gave (the
    // system's, or the favourites file's).
    std::function<void (const juce::File& target, std::function<void()> replace)> askBeforeReplacing;
    std::function<void (const juce::File& target, PresetSaveProblem, const juce::String& reason)> reportFailedSave;

    // What the user is told when a save failed.
    static juce::String describeFailedSave (const juce::File& target, PresetSaveProblem,
                                            const juce::String& reason = {});

    static juce::File presetFolder();
    // The save dialog's proposal: a preset name from a file or a host state never picks the
    // folder, and a long one is cut to a file name the system takes.
    static juce::File proposedSaveFile (const juce::String& presetName);
    // The file a save writes: the chosen preset file where the folder lists it, else the
    // chosen one with its extension forced to the preset extension and its stem trimmed
    // (see PresetFileFormat::presetFileToWrite).
    static juce::File saveTargetFor (const juce::File& chosen);

    static const juce::String loadTitle;
    static const juce::String saveTitle;

private:
    void launch (std::unique_ptr<juce::FileChooser>, int flags, void (PresetFileDialogs::*complete) (const juce::File&));
    void writePresetFile (const juce::File& chosen);

    QuorindHalvoAudioProcessor& processor;
    juce::Component& owner;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (PresetFileDialogs)
};
