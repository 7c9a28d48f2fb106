/*
 * Checks the editor's header and preset bar as built: each button's text, component ID, toggling
 * and look-and-feel, and the text, colour and font of the labels and combo boxes. Further tests
 * cover preset stepping, the inspire and evolve buttons, the performance-mode buttons, the about
 * overlay and the file dialog. Buttons are driven by calling onClick directly, so no mouse events
 * are involved. Each test checks both the processor's state and what the editor shows.
 */
#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/LenientXErrors.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/QuorindComboLookAndFeel.h"
#include "editor/StarMarks.h"

TEST_F (EditorTest, HeaderButtonsCarryTheirTextsIdsAndLooks)
{
    // toggles says whether a click flips the button's own toggle state; in this table only the
    // four effect switches do.
    struct Case { juce::TextButton* button; const char* text; const char* id; bool toggles; };
    auto& e = *editor;
    auto modes = Access::performanceButtons (e);
    auto switches = Access::effectSwitches (e);

    std::vector<Case> cases {
        { modes[0], "FULL", "tab-button", false },
        { modes[1], "OPTIMAL", "tab-button", false },
        { modes[2], "CPU SAVER", "tab-button", false },
        { modes[3], "ULTRA SAVER", "tab-button", false },
        { &Access::aboutButton (e), "ABOUT", "", false },
        { &Access::inspireButton (e), "INSPIRE", "primary-action", false },
        { &Access::evolveButton (e), "EVOLVE", "secondary-action", false },
        { switches[0], "CHORUS", "effect-toggle", true },
        { switches[1], "ENSEMBLE", "effect-toggle", true },
        { switches[2], "DIMENSION", "effect-toggle", true },
        { switches[3], "REVERB", "effect-toggle", true },
        { &Access::previousButton (e), "<", "", false },
        { &Access::nextButton (e), ">", "", false },
        { &Access::saveButton (e), "SAVE", "", false },
        { &Access::loadButton (e), "LOAD", "", false },
    };
    const char* tabs[] { "Main", "Exciter", "Body", "String", "Motion", "Fx", "Matrix", "Presets" };
    // k indexes both tabs and tabButton, so the names above must stay in the editor's tab order.
    for (int k = 0; k < 8; ++k)
        cases.push_back ({ &Access::tabButton (e, k), tabs[k], "tab-button", false });

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->getComponentID(), c.id) << c.text;
        EXPECT_EQ (c.button->getClickingTogglesState(), c.toggles) << c.text;
        // Look-and-feels are compared by address, so every button must use the single instance
        // that quorindButtonLookAndFeel returns, not an equal copy.
        EXPECT_EQ (&c.button->getLookAndFeel(), &quorindButtonLookAndFeel()) << c.text;
    }

    auto& star = Access::favouriteButton (e);
    // The star starts hollow because the preset loaded at start is not a favourite.
    EXPECT_EQ (star.getButtonText(), hollowStar);
    EXPECT_EQ (&star.getLookAndFeel(), &quorindButtonLookAndFeel());

    // The first spare's visibility follows the page selection; none of them is ever a child.
    for (auto* spare : Access::spareButtons (e))
    {
        EXPECT_TRUE (spare->getButtonText().isEmpty());
        EXPECT_FALSE (spare->getClickingTogglesState());
    }
    // Spares 1 and 2 stay hidden and disabled whatever the page; only spare 0 changes with the
    // page.
    for (auto* spare : { Access::spareButtons (e)[1], Access::spareButtons (e)[2] })
    {
        EXPECT_FALSE (spare->isVisible());
        EXPECT_FALSE (spare->isEnabled());
    }

    struct LabelCase { juce::Label* label; const char* text; juce::uint32 colour; float height; };
    // Colours are whole ARGB words, so each label's alpha is checked along with its hue.
    const LabelCase labels[] {
        { &Access::titleLabel (e), "Quorind Halvo", 0xebffffff, 21.0f },
        { &Access::subtitleLabel (e), "Resonant String & Pluck Synth", 0x85ffffff, 11.0f },
        { &Access::performanceLabel (e), "Performance mode:", 0xebe6ad71, 15.2f },
    };
    for (const auto& c : labels)
    {
        EXPECT_EQ (c.label->getText(), c.text);
        EXPECT_EQ (c.label->findColour (juce::Label::textColourId).getARGB(), c.colour) << c.text;
        EXPECT_FLOAT_EQ (c.label->getFont().getHeight(), c.height) << c.text;
    }
    EXPECT_EQ (Access::performanceLabel (e).getJustificationType(), juce::Justification::centredLeft);
    // Both flags start true, so a getter that left them untouched could not pass the check below.
    bool clicksSelf = true, clicksChildren = true;
    Access::performanceLabel (e).getInterceptsMouseClicks (clicksSelf, clicksChildren);
    // Neither flag is set, so clicks on the label or on any child of it reach whatever lies
    // beneath.
    EXPECT_FALSE (clicksSelf || clicksChildren);

    for (auto* box : { &Access::categoryCombo (e), &Access::presetCombo (e) })
    {
        EXPECT_EQ (&box->getLookAndFeel(), &quorindComboLookAndFeel());
        // A fully transparent background lets the window's drawing show through both boxes.
        EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0x00000000u);
        EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId).getARGB(), 0x1affffffu);
        EXPECT_EQ (box->findColour (juce::ComboBox::textColourId).getARGB(), 0xc7ffffffu);
        EXPECT_EQ (box->findColour (juce::ComboBox::arrowColourId).getARGB(), 0x9effffffu);
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    }

    // The output knob took the parameter's value over its own starting one.
    auto& output = Access::outputSlider (e);
    EXPECT_EQ (output.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_NEAR (output.getValue(), plainValue ("output"), 1.0e-6);
    // A fully transparent thumb colour means the slider's own thumb is never visible.
    EXPECT_EQ (output.findColour (juce::Slider::thumbColourId).getARGB(), 0x00000000u);
}

TEST_F (EditorTest, PresetBarIsFilledAndItsButtonsStepThroughTheCategory)
{
    auto& category = Access::categoryCombo (*editor);
    auto& presets = Access::presetCombo (*editor);
    // The bar opens on the All Sounds category, with the preset box showing the current name
    // behind a hollow star.
    EXPECT_EQ (category.getText(), "All Sounds");
    EXPECT_EQ (presets.getText(), hollowStar + " " + processor->currentPresetIdentity().name);

    const auto names = processor->getFactoryPresetNames ("All Sounds");
    // The bar starts on the category's first preset, so next moves to index 1.
    Access::nextButton (*editor).onClick();
    EXPECT_EQ (processor->currentPresetIdentity().name, names[1]);
    EXPECT_EQ (processor->currentPresetIdentity().index, 1);

    // Going back twice from index 1 passes index 0 and wraps to the last preset, so stepping wraps
    // at both ends of the category.
    Access::previousButton (*editor).onClick();
    Access::previousButton (*editor).onClick();
    EXPECT_EQ (processor->currentPresetIdentity().name, names[names.size() - 1]);

    // Favouriting changes the star at once, with no timer tick needed.
    Access::favouriteButton (*editor).onClick();
    EXPECT_EQ (Access::favouriteButton (*editor).getButtonText(), filledStar);
    EXPECT_EQ (presets.getSelectedId(), 1);
}

TEST_F (EditorTest, InspireAndEvolveNameTheSoundInThePresetBox)
{
    struct Case { juce::TextButton& button; const char* text; };
    // Inspire is clicked twice, so a second click on a sound it has already named must still
    // rename and reload it.
    const Case cases[] {
        { Access::inspireButton (*editor), "Inspired Sound" },
        { Access::inspireButton (*editor), "Inspired Sound" },
        { Access::evolveButton (*editor), "Evolved Halvo" },
    };

    for (const auto& c : cases)
    {
        // Cleared before each click, so every click has to raise the flag again.
        processor->presetApplyPending = false;
        c.button.onClick();

        EXPECT_TRUE (processor->presetApplyPending.load()) << c.text;
        EXPECT_EQ (Access::presetCombo (*editor).getText(), c.text);
        // Selected ID 0 means no list item is chosen; the box only shows the generated name as
        // text.
        EXPECT_EQ (Access::presetCombo (*editor).getSelectedId(), 0) << c.text;
        EXPECT_EQ (processor->currentPresetIdentity().index, -1) << c.text;
        EXPECT_FALSE (processor->currentPresetIdentity().isFactory) << c.text;
        EXPECT_EQ (Access::favouriteButton (*editor).getButtonText(), hollowStar) << c.text;
    }
    // Generating sounds saves nothing to the user presets.
    EXPECT_TRUE (processor->getUserPresets().empty());
}

TEST_F (EditorTest, PerformanceButtonsWriteTheModeAndShowItAtOnce)
{
    struct Case { int clicked; bool cpuSaver; };
    // Mode 3 is clicked twice in a row, so a click on the mode already selected must still write
    // cpuSaver.
    const Case cases[] { { 2, true }, { 1, false }, { 3, true }, { 3, true }, { 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clicked);
        setPlainValue ("cpuSaver", c.cpuSaver ? 0.0f : 1.0f); // the opposite, so the click must write it
        Access::performanceButtons (*editor)[(size_t) c.clicked]->onClick();

        EXPECT_EQ (plainValue ("performanceMode"), (float) c.clicked);
        // In these cases cpuSaver ends on for modes 2 and 3 and off for modes 0 and 1.
        EXPECT_EQ (plainValue ("cpuSaver") >= 0.5f, c.cpuSaver);

        // Shown without waiting for a tick.
        auto buttons = Access::performanceButtons (*editor);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == c.clicked);
            // The tolerance of 1/255 allows one step when the alpha is stored in 8 bits;
            // unselected buttons are drawn at 0.72.
            EXPECT_NEAR (buttons[(size_t) i]->getAlpha(), i == c.clicked ? 1.0f : 0.72f, 1.0f / 255.0f);
        }
        // The ATTACK knob is enabled only while mode 0 or 1 is selected.
        EXPECT_EQ (Access::smallKnob (*editor, 7).isEnabled(), c.clicked < 2); // ATTACK
    }

    // Host automation leaves cpuSaver alone and shows on the buttons at the next tick.
    setPlainValue ("cpuSaver", 0.0f);
    setPlainValue ("performanceMode", 3.0f);
    // Until the timer ticks, the buttons still show the mode that was last clicked, 0.
    EXPECT_TRUE (Access::performanceButtons (*editor)[0]->getToggleState());
    Access::tick (*editor);
    EXPECT_TRUE (Access::performanceButtons (*editor)[3]->getToggleState());
    EXPECT_FALSE (Access::performanceButtons (*editor)[0]->getToggleState());
    // Unlike a click on mode 3, the automated change leaves cpuSaver below 0.5.
    EXPECT_LT (plainValue ("cpuSaver"), 0.5f);
}

TEST_F (EditorTest, AboutShowsTheCardOverTheWholeWindow)
{
    editor->setSize (1475, 900);
    auto* overlay = Access::aboutOverlay (*editor);
    ASSERT_NE (overlay, nullptr);
    EXPECT_FALSE (overlay->isVisible());

    Access::aboutButton (*editor).onClick();

    EXPECT_TRUE (overlay->isVisible());
    // The overlay fills the whole 1475 by 900 window with no transform, so its bounds are in
    // window pixels, not design units.
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1475, 900));
    EXPECT_TRUE (overlay->getTransform().isIdentity());

    // The timer raises the effect switches over the card; everything else stays below it.
    Access::tick (*editor);
    const auto& children = editor->getChildren();
    const auto overlayIndex = children.indexOf (overlay);
    for (auto* effectSwitch : Access::effectSwitches (*editor))
        EXPECT_GT (children.indexOf (effectSwitch), overlayIndex);
    EXPECT_LT (children.indexOf (&Access::loadButton (*editor)), overlayIndex);
}

TEST_F (EditorTest, ClosingTheEditorClosesItsFileDialog)
{
    // A real platform dialog would open and block the test, so the test runs only where JUCE's own
    // component dialog is used.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a platform file dialog would open";
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show a dialog on";
    ignoreXErrors();

    auto& modal = *juce::ModalComponentManager::getInstance();
    Access::loadButton (*editor).onClick();
    ASSERT_EQ (modal.getNumModalComponents(), 1);
    // The save click finds a dialog already open, so the modal count stays at one.
    Access::saveButton (*editor).onClick(); // ignored while the first is open
    EXPECT_EQ (modal.getNumModalComponents(), 1);

    editor.reset();
    // The dialog leaves the modal stack once the messages its closing posts have run.
    EXPECT_TRUE (runMessageLoopUntil ([&modal] { return modal.getNumModalComponents() == 0; }))
        << modal.getNumModalComponents() << " modal components";
    // Closing the dialog with the editor did not save a user preset.
    EXPECT_TRUE (processor->getUserPresets().empty());
}
