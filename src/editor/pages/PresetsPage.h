#pragma once

#include "editor/pages/PageBackdrop.h"
#include "editor/pages/PresetBrowserQueries.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class QuorindHalvoAudioProcessor;
class QuorindHalvoAudioProcessorEditor;

// The preset browser: source and category filters and a search box over the preset list,
// seven preset actions, and two cards about the sound playing now. The editor refreshes the
// list after every preset change it makes, so the list mirrors the library even while the
// page stays hidden.
class PresetsPage : public juce::Component, private juce::ListBoxModel, private juce::Timer
{
public:
    PresetsPage (QuorindHalvoAudioProcessorEditor& editor, QuorindHalvoAudioProcessor& processor);
    ~PresetsPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Refills the category filter, keeping its text when the library still lists it.
    void refreshCategories();
    // Rebuilds the rows from the filters; with keepSelection the current preset's first row
    // is selected again. A rebuild never loads a preset.
    void rebuildPresetList (bool keepSelection);

    // The actions behind the controls.
    void sourceChanged();
    void loadSelectedRow();
    void toggleFavourite();
    void createInspiredPreset (bool evolve, bool factoryIdea);

    // The list box's side of the rows.
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    const std::vector<PresetRow>& getPresetRows() const { return presetRows; }
    juce::ComboBox& getSourceFilterBox() { return sourceFilterBox; }
    juce::ComboBox& getCategoryFilterBox() { return categoryFilterBox; }
    juce::TextEditor& getSearchBox() { return searchBox; }
    juce::ListBox& getPresetListBox() { return presetListBox; }
    std::array<juce::TextButton*, 7> getActionButtons();
    juce::Rectangle<int> getBrowserArea() const { return browserArea; }
    juce::Rectangle<int> getActionsArea() const { return actionsArea; }
    juce::Rectangle<int> getSummaryArea() const { return summaryArea; }
    juce::Rectangle<int> getSnapshotArea() const { return snapshotArea; }

private:
    void refreshAfterPresetChange();
    void drawBackdrop (juce::Graphics&) const;
    // The two cards' contents over their frames.
    void drawCurrentPresetSummary (juce::Graphics&, juce::Rectangle<int> area) const;
    void drawEngineSnapshot (juce::Graphics&, juce::Rectangle<int> area) const;

    QuorindHalvoAudioProcessorEditor& editor;
    QuorindHalvoAudioProcessor& processor;

    juce::ComboBox sourceFilterBox;
    juce::ComboBox categoryFilterBox;
    juce::TextEditor searchBox;
    juce::ListBox presetListBox;
    juce::TextButton loadSelectedButton;
    juce::TextButton toggleFavouriteButton;
    juce::TextButton saveUserPresetButton;
    juce::TextButton loadFromFileButton;
    juce::TextButton inspireButton;
    juce::TextButton evolveButton;
    juce::TextButton factoryIdeaButton;

    std::vector<PresetRow> presetRows;
    bool rebuildingList = false;

    juce::Rectangle<int> browserArea, actionsArea, summaryArea, snapshotArea;
    PageBackdrop backdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPage)
};
