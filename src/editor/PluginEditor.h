#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/AboutOverlay.h"
#include "editor/MacroOrb.h"
#include "editor/MainSurfaceKnobTable.h"
#include "editor/PresetBarController.h"
#include "editor/PresetFileDialogs.h"
#include "editor/SmallMacroKnob.h"
#include "editor/VisionCore.h"
#include "editor/pages/EnginePage.h"
#include "editor/pages/EnvPage.h"
#include "editor/pages/MorphPage.h"
#include "editor/pages/FxPage.h"
#include "editor/pages/LfoPage.h"
#include "editor/pages/MatrixPage.h"
#include "editor/pages/PresetsPage.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QuorindHalvoAudioProcessor;

// The plug-in window: the main surface (two orbs, the body-type selector, 13 small knobs,
// the output knob, the effect switches), the header and preset bar, and the seven detail
// pages, built whole and kept hidden. Everything is laid out in a 1180 x 720 design space
// and scaled to the window by one transform. Members are declared in construction order;
// children are added in drawing order.
class QuorindHalvoAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1180;
    static constexpr int designHeight = 720;

    enum class Page { Main, Exciter, Body, String, Motion, Fx, Matrix, Presets };
    static constexpr int pageCount = 8;

    explicit QuorindHalvoAudioProcessorEditor (QuorindHalvoAudioProcessor&);
    ~QuorindHalvoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Stores Main whatever page is asked for, then makes tabs, widgets, switches and pages agree.
    void setActivePage (Page);

    // The uniform scale-and-centre mapping of the design space onto a window of this size.
    static juce::AffineTransform designTransformFor (int width, int height);

    // The output knob's level text: v x 33 - 24 to one decimal, then " dB".
    static juce::String outputLevelText (float value);

    // Header and preset bar (called by the Presets page too).
    void refreshPresetControls();
    void updatePresetFavouriteButton();
    // Marks or unmarks the current preset; tells the user when that could not be saved.
    bool toggleCurrentPresetFavourite();
    void loadSelectedPreset();
    void stepVisiblePreset (int delta);
    void loadPresetFromDisk();
    void saveCurrentPreset();

    // Performance-mode display: the segment buttons and the restricted controls.
    void updatePerformanceSegmentButtons();
    void updatePerformanceRestrictedGui();

private:
    friend struct EditorTestAccess;
    // The preset browser names a generated sound in the header's preset box.
    friend class PresetsPage;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void timerCallback() override;

    // Construction steps.
    void configureHeaderAndPresetBar();
    void addChildrenInDrawingOrder();
    void createAboutOverlay();
    void bindMainSurface();

    // Header and preset bar handlers.
    void choosePerformanceMode (int mode);
    void showAboutOverlay();
    void refreshPresetsPage();

    void layOutChildren();
    bool effectSwitchesAreInFront();
    void bringEffectSwitchesToFront();
    void paintBackdrop (juce::Graphics&);
    void paintMainSurface (juce::Graphics&);
    void paintOutputKnob (juce::Graphics&);

    std::array<juce::TextButton*, 4> effectSwitches() { return { &chorusToggle, &ensembleToggle, &dimensionToggle, &reverbToggle }; }
    std::array<juce::TextButton*, 4> performanceButtons() { return { &fullButton, &optimalButton, &cpuSaverButton, &ultraSaverButton }; }
    std::array<juce::Component*, 7> pages() { return { &enginePage, &morphPage, &envPage, &lfoPage, &fxPage, &matrixPage, &presetsPage }; }
    // The header's and preset bar's labels, buttons, boxes and output knob, in drawing order.
    std::array<juce::Component*, 14> headerControls()
    {
        return { &titleLabel, &subtitleLabel, &outputSlider, &aboutButton, &previousButton, &nextButton, &favouriteButton,
                 &saveButton, &loadButton, &categoryCombo, &presetCombo, &inspireButton, &evolveButton, &performanceLabel };
    }
    // Every control the layout places and scales, pages aside.
    std::vector<juce::Component*> laidOutControls();
    // The 24 text buttons that wear the shared button look.
    std::vector<juce::Button*> styledButtons();

    template <std::size_t... index>
    static std::array<SmallMacroKnob, sizeof...(index)> makeSmallKnobs (std::index_sequence<index...>)
    {
        return { SmallMacroKnob (mainSurfaceKnobs[index].caption, juce::Colour (mainSurfaceKnobs[index].accent))... };
    }

    QuorindHalvoAudioProcessor& processorRef;

    MacroOrb exciterOrb { "EXCITER", juce::Colour (0xffaf6529) };
    MacroOrb stringOrb { "STRING", juce::Colour (0xff135656) };
    VisionCore visionCore { processorRef };

    EnginePage enginePage { processorRef };
    MorphPage morphPage { processorRef };
    EnvPage envPage { processorRef };
    LfoPage lfoPage { processorRef };
    FxPage fxPage { processorRef };
    MatrixPage matrixPage { processorRef };
    PresetsPage presetsPage { *this, processorRef };

    // toneKnob ... reverbKnob, in the order of mainSurfaceKnobs.
    std::array<SmallMacroKnob, mainSurfaceKnobs.size()> smallKnobs = makeSmallKnobs (std::make_index_sequence<mainSurfaceKnobs.size()>());

    juce::Label titleLabel;
    juce::Label subtitleLabel;
    Page activePage = Page::Main;
    std::array<juce::TextButton, pageCount> tabButtons;
    juce::Slider outputSlider;
    juce::TextButton aboutButton;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::TextButton favouriteButton;
    juce::TextButton saveButton;
    juce::TextButton loadButton;
    juce::ComboBox categoryCombo;
    juce::ComboBox presetCombo;
    juce::TextButton inspireButton;
    juce::TextButton spareButton1;
    juce::TextButton evolveButton;
    juce::Label performanceLabel;
    juce::TextButton fullButton;
    juce::TextButton optimalButton;
    juce::TextButton cpuSaverButton;
    juce::TextButton ultraSaverButton;
    juce::TextButton spareButton2;
    juce::TextButton spareButton3;
    juce::TextButton chorusToggle;
    juce::TextButton ensembleToggle;
    juce::TextButton dimensionToggle;
    juce::TextButton reverbToggle;

    std::unique_ptr<SliderAttachment> aetherAttachment;
    std::unique_ptr<SliderAttachment> driftAttachment;
    std::unique_ptr<SliderAttachment> morphModeAttachment;
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::vector<std::unique_ptr<SliderAttachment>> knobAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> toggleAttachments;
    std::unique_ptr<AboutOverlay> aboutOverlay;
    // The preset bar's behaviour over categoryCombo, presetCombo and favouriteButton, and the
    // running preset file dialog, if any.
    PresetBarController presetBar { processorRef, categoryCombo, presetCombo, favouriteButton };
    PresetFileDialogs presetFileDialogs { processorRef, *this };

    // The painted background, frame and preset-bar panel, and what they were drawn for.
    struct BackdropKey
    {
        int width = 0, height = 0, presetBarTop = 0;
        float pixelScale = 0.0f;
        Page page = Page::Main;
        bool operator== (const BackdropKey& other) const
        {
            return width == other.width && height == other.height && presetBarTop == other.presetBarTop
                   && pixelScale == other.pixelScale && page == other.page;
        }
    };
    juce::Image backdrop;
    BackdropKey backdropKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorindHalvoAudioProcessorEditor)
};
