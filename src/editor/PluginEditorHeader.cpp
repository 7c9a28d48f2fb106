// The editor's header, preset bar and About card: control texts, looks and handlers.
#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

void QuorindHalvoAudioProcessorEditor::configureHeaderAndPresetBar()
{
    updatePerformanceSegmentButtons();
}

void QuorindHalvoAudioProcessorEditor::createAboutOverlay()
{
}

void QuorindHalvoAudioProcessorEditor::refreshPresetControls()
{
}

void QuorindHalvoAudioProcessorEditor::updatePresetFavouriteButton()
{
}

void QuorindHalvoAudioProcessorEditor::loadSelectedPreset()
{
}

void QuorindHalvoAudioProcessorEditor::stepVisiblePreset (int)
{
}

void QuorindHalvoAudioProcessorEditor::loadPresetFromDisk()
{
}

void QuorindHalvoAudioProcessorEditor::saveCurrentPreset()
{
}
