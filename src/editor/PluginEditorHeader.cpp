// The editor's header, preset bar, performance-mode row and About card: control texts,
// looks and handlers.
#include "editor/PluginEditor.h"

#include "editor/EditorFont.h"
#include "editor/PerformanceModeControl.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/QuorindComboLookAndFeel.h"
#include "editor/WidgetDrawing.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr const char* tabTexts[] { "Main", "Exciter", "Body", "String", "Motion", "Fx", "Matrix", "Presets" };
constexpr const char* performanceTexts[] { "FULL", "OPTIMAL", "CPU SAVER", "ULTRA SAVER" };
constexpr const char* effectSwitchTexts[] { "CHORUS", "ENSEMBLE", "DIMENSION", "REVERB" };

void configureLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                     juce::uint32 colour, float fontHeight)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setFont (editorFont (fontHeight));
}

void configureCombo (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x1affffff));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xc7ffffff));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x9effffff));
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&quorindComboLookAndFeel());
}
} // namespace

void QuorindHalvoAudioProcessorEditor::configureHeaderAndPresetBar()
{
    configureLabel (titleLabel, "Quorind Halvo", juce::Justification::centred, 0xebffffff, 21.0f);
    configureLabel (subtitleLabel, "Resonant String & Pluck Synth", juce::Justification::centred, 0x85ffffff, 11.0f);

    for (int k = 0; k < pageCount; ++k)
    {
        auto& tab = tabButtons[(size_t) k];
        tab.setButtonText (tabTexts[k]);
        tab.setComponentID ("tab-button");
        tab.setClickingTogglesState (false);
        tab.onClick = [this, page = (Page) k] { setActivePage (page); };
    }

    inspireButton.setButtonText ("INSPIRE");
    evolveButton.setButtonText ("EVOLVE");

    configureLabel (performanceLabel, "Performance mode:", juce::Justification::centredLeft, 0xebe6ad71, 15.2f);
    performanceLabel.setInterceptsMouseClicks (false, false);

    auto modeButtons = performanceButtons();
    for (size_t mode = 0; mode < modeButtons.size(); ++mode)
        modeButtons[mode]->setButtonText (performanceTexts[mode]);
    auto switches = effectSwitches();
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i]->setButtonText (effectSwitchTexts[i]);
    aboutButton.setButtonText ("ABOUT");
    previousButton.setButtonText ("<");
    nextButton.setButtonText (">");
    favouriteButton.setButtonText (juce::String::fromUTF8 ("\xe2\x98\x86")); // "☆"
    saveButton.setButtonText ("SAVE");
    loadButton.setButtonText ("LOAD");

    for (auto* button : styledButtons())
        button->setLookAndFeel (&quorindButtonLookAndFeel());

    spareButton1.setVisible (false);
    spareButton1.setClickingTogglesState (false);

    inspireButton.setComponentID ("primary-action");
    evolveButton.setComponentID ("secondary-action");

    for (size_t mode = 0; mode < modeButtons.size(); ++mode)
    {
        modeButtons[mode]->setComponentID ("tab-button");
        modeButtons[mode]->setClickingTogglesState (false);
        modeButtons[mode]->onClick = [this, mode] { choosePerformanceMode ((int) mode); };
    }
    updatePerformanceSegmentButtons();

    for (auto* effectSwitch : switches)
    {
        effectSwitch->setComponentID ("effect-toggle");
        effectSwitch->setClickingTogglesState (true);
    }

    // The spare buttons are never children of the editor.
    for (auto* spare : { &spareButton2, &spareButton3 })
    {
        spare->setClickingTogglesState (false);
        spare->setEnabled (false);
        spare->setVisible (false);
    }

    widgetdrawing::makeInvisibleRotary (outputSlider);
    outputSlider.setRange (0.0, 1.0, 0.001);
    outputSlider.setValue (28.0 / 39.0);

    // The editor paints the output knob and its level text.
    outputSlider.onValueChange = [this] { repaint(); };
    aboutButton.onClick = [this] { showAboutOverlay(); };
    previousButton.onClick = [this] { stepVisiblePreset (-1); };
    nextButton.onClick = [this] { stepVisiblePreset (+1); };
    categoryCombo.onChange = [this] { presetBar.chooseCategory(); };
    presetCombo.onChange = [this] { loadSelectedPreset(); };
    favouriteButton.onClick = [this] { presetBar.toggleFavourite(); };
    saveButton.onClick = [this] { saveCurrentPreset(); };
    loadButton.onClick = [this] { loadPresetFromDisk(); };

    configureCombo (categoryCombo);
    configureCombo (presetCombo);

    inspireButton.onClick = [this]
    {
        presetBar.showGeneratedSound (processorRef.createRandomQuorindPreset(), PresetBarController::inspiredSoundText);
    };
    evolveButton.onClick = [this]
    {
        presetBar.showGeneratedSound (processorRef.evolveCurrentQuorindPreset(), PresetBarController::evolvedSoundText);
    };

    presetBar.onPresetsChanged = [this] { refreshPresetsPage(); };
    presetFileDialogs.onPresetFileApplied = [this] { presetBar.showUserCategory(); };
}

void QuorindHalvoAudioProcessorEditor::choosePerformanceMode (int mode)
{
    setPerformanceMode (processorRef.parameterState, mode);
    updatePerformanceSegmentButtons();
    updatePerformanceRestrictedGui();
    fxPage.updatePerformanceModeRestrictions();
    // The Exciter page names the mode on its own performance button.
    enginePage.repaint();
}

void QuorindHalvoAudioProcessorEditor::createAboutOverlay()
{
    aboutOverlay = std::make_unique<AboutOverlay> (*this, aboutButton);
    addAndMakeVisible (*aboutOverlay);
    aboutOverlay->setVisible (false);
}

void QuorindHalvoAudioProcessorEditor::showAboutOverlay()
{
    if (aboutOverlay == nullptr)
        return;

    // The card lies untransformed over the whole window.
    aboutOverlay->setBounds (getLocalBounds());
    aboutOverlay->setVisible (true);
    aboutOverlay->toFront (true);
}

void QuorindHalvoAudioProcessorEditor::refreshPresetsPage()
{
    presetsPage.refreshCategories();
    presetsPage.rebuildPresetList (true);
    presetsPage.repaint();
}

void QuorindHalvoAudioProcessorEditor::refreshPresetControls()
{
    presetBar.refresh();
}

void QuorindHalvoAudioProcessorEditor::updatePresetFavouriteButton()
{
    presetBar.updateFavouriteButton();
}

bool QuorindHalvoAudioProcessorEditor::toggleCurrentPresetFavourite()
{
    return presetBar.toggleCurrentPresetFavourite();
}

void QuorindHalvoAudioProcessorEditor::loadSelectedPreset()
{
    presetBar.loadSelectedPreset();
}

void QuorindHalvoAudioProcessorEditor::stepVisiblePreset (int delta)
{
    presetBar.stepVisiblePreset (delta);
}

void QuorindHalvoAudioProcessorEditor::loadPresetFromDisk()
{
    presetFileDialogs.startLoad();
}

void QuorindHalvoAudioProcessorEditor::saveCurrentPreset()
{
    presetFileDialogs.startSave();
}
