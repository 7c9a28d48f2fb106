/*
 * Checks the effects page built from FxPage's knob and section tables. It verifies that children
 * appear in table order, bound to the right parameters with the right kind. It checks that
 * performance mode disables and dims sections per mode, that a hidden timer tick does nothing, and
 * that panels, toggles and knobs land on fixed rectangles at 1180 × 720. PageTest supplies the
 * processor and page, and the pagetest helpers read and write plain parameter values.
 */
#include "editor/PerformanceModeControl.h"
#include "editor/pages/FxPage.h"
#include "editor/pages/PageTestSupport.h"

using namespace pagetest;

namespace
{
class FxPageTest : public PageTest<FxPage>
{
};

// What a control should show under one performance mode: its enabled flag and its alpha.
struct ExpectedState
{
    bool enabled;
    float alpha;
};
} // namespace

TEST_F (FxPageTest, BuildsThirtyTwoKnobsThenSixTogglesEachBoundToItsParameter)
{
    // The children are the 32 knobs first, then one toggle per section, and the loops below index
    // them in that order.
    ASSERT_EQ (page->getNumChildComponents(), 38);
    EXPECT_EQ (page->getBinding().numSliderAttachments(), 32u);
    EXPECT_EQ (page->getBinding().numButtonAttachments(), 6u);
    EXPECT_EQ (page->getBinding().numComboAttachments(), 0u);

    for (int k = 0; k < FxPage::numKnobs; ++k)
    {
        const auto& spec = FxPage::knobTable[(size_t) k];
        auto* knob = dynamic_cast<PageKnob*> (page->getChildComponent (k));
        ASSERT_EQ (knob, &page->getKnob (k));
        EXPECT_EQ (knob->name, spec.caption);
        EXPECT_TRUE (knob->compact && knob->isVisible());
        // The delay type and reverb type knobs are bound to choice parameters, and every other
        // knob to a float.
        const bool isChoice = spec.style == PageKnob::delayType || spec.style == PageKnob::reverbType;
        expectParameterKind (*processor, spec.parameterId, isChoice ? BoundKind::choice : BoundKind::floatValue);
        EXPECT_NEAR (knob->slider.getValue(), plainValue (*processor, spec.parameterId), 1.0e-6) << spec.parameterId;
    }

    for (int s = 0; s < FxPage::numSections; ++s)
    {
        const auto& spec = FxPage::sectionTable[(size_t) s];
        auto& toggle = page->getToggle ((FxPage::Section) s);
        EXPECT_EQ (page->getChildComponent (FxPage::numKnobs + s), &toggle);
        EXPECT_EQ (toggle.getButtonText(), spec.toggleText);
        EXPECT_EQ (toggle.getComponentID(), "effect-toggle");
        expectParameterKind (*processor, spec.parameterId, BoundKind::toggle);
        // A toggle shows on when its switch's plain value is at least 0.5.
        EXPECT_EQ (toggle.getToggleState(), plainValue (*processor, spec.parameterId) >= 0.5f) << spec.parameterId;
    }

    // The toggle follows its switch from elsewhere, and a click sets the switch.
    auto& chorusToggle = page->getToggle (FxPage::chorus);
    setPlain (*processor, "chorus", 1.0f);
    EXPECT_TRUE (chorusToggle.getToggleState());
    chorusToggle.setToggleState (false, juce::sendNotificationSync); // what a click does
    EXPECT_EQ (plainValue (*processor, "chorus"), 0.0f);

    // Choice knobs name their choice.
    setPlain (*processor, "reverbType", 5.0f);
    // In the table, knob 19 is the reverb type and knob 15 the delay type. Their labels show
    // choice names rather than numbers.
    EXPECT_EQ (page->getKnob (19).valueLabel.getText(), "CLOUD");
    setPlain (*processor, "delayType", 2.0f);
    EXPECT_EQ (page->getKnob (15).valueLabel.getText(), "PING PONG");
}

TEST_F (FxPageTest, PerformanceModeRestrictsSectionsAsTheModeTableSays)
{
    // Per mode: the saver sections, the reverb toggle and level knobs, the reverb type knob.
    struct ModeCase { int mode; ExpectedState saver, reverbLevel, reverbType; };
    // Modes 2 and 3 switch off every non-reverb section at 0.3 alpha. Mode 3 also dims the reverb
    // toggle and level knobs to 0.68 while leaving them enabled, and disables the type knob.
    // Returning to mode 3 after mode 0, and ending on mode 1, checks that restrictions are lifted
    // as well as applied.
    const std::vector<ModeCase> cases {
        { 2, { false, 0.3f }, { true, 1.0f }, { true, 1.0f } },
        { 3, { false, 0.3f }, { true, 0.68f }, { false, 0.3f } },
        { 0, { true, 1.0f }, { true, 1.0f }, { true, 1.0f } },
        { 3, { false, 0.3f }, { true, 0.68f }, { false, 0.3f } },
        { 1, { true, 1.0f }, { true, 1.0f }, { true, 1.0f } }, // back from ultra saver: everything open again
    };

    const auto expectState = [] (const juce::Component& control, ExpectedState expected, const juce::String& what)
    {
        EXPECT_EQ (control.isEnabled(), expected.enabled) << what;
        EXPECT_NEAR (control.getAlpha(), expected.alpha, 1.0f / 255.0f) << what; // stored in eight bits
    };

    for (const auto& c : cases)
    {
        setPerformanceMode (processor->parameterState, c.mode);
        page->updatePerformanceModeRestrictions();

        for (int s = 0; s < FxPage::numSections; ++s)
        {
            // The reverb toggle follows the reverb level state, not the saver state.
            const bool isReverb = s == FxPage::reverb;
            expectState (page->getToggle ((FxPage::Section) s), isReverb ? c.reverbLevel : c.saver,
                         juce::String ("mode ") + juce::String (c.mode) + " toggle " + FxPage::sectionTable[(size_t) s].toggleText);
        }

        for (int k = 0; k < FxPage::numKnobs; ++k)
        {
            const auto& spec = FxPage::knobTable[(size_t) k];
            // Knobs outside the reverb section take the saver state. Inside it, only the knob
            // captioned Type takes the type state.
            const auto expected = spec.section != FxPage::reverb ? c.saver
                                  : juce::String (spec.caption) == "Type" ? c.reverbType : c.reverbLevel;
            expectState (page->getKnob (k), expected, juce::String ("mode ") + juce::String (c.mode) + " " + spec.parameterId);
        }
    }
}

TEST_F (FxPageTest, HiddenTimerTickChangesNothing)
{
    // Restrictions are applied under the starting mode, then mode 3 is set without reapplying
    // them. A tick that applied mode 3 would disable chorus and dim knob 19, and one that
    // refreshed modulation would overwrite the 0.3.
    page->updatePerformanceModeRestrictions();
    setPerformanceMode (processor->parameterState, 3);
    page->getKnob (4).modulationDisplayValue = 0.3f;

    page->timerCallback();

    EXPECT_TRUE (page->getToggle (FxPage::chorus).isEnabled());
    EXPECT_FLOAT_EQ (page->getKnob (19).getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (page->getKnob (4).modulationDisplayValue, 0.3f);
}

TEST_F (FxPageTest, LaysOutTheTwoByThreeGridAtTheDesignSize)
{
    page->setSize (1180, 720);

    // The panels use 18 px margins and 10 px gaps, with the third column taking the spare pixels
    // (374, 374, 376). Vertically, 18 + 337 + 10 + 337 + 18 = 720.
    const std::array<juce::Rectangle<int>, 6> panels {{ { 18, 18, 374, 337 }, { 402, 18, 374, 337 }, { 786, 18, 376, 337 },
                                                         { 18, 365, 374, 337 }, { 402, 365, 374, 337 }, { 786, 365, 376, 337 } }};
    // Each toggle sits 12 px in from its panel's right edge and 34 px below its top. The last one
    // is 132 px wide instead of 112.
    const std::array<juce::Rectangle<int>, 6> toggles {{ { 268, 52, 112, 26 }, { 652, 52, 112, 26 }, { 1038, 52, 112, 26 },
                                                          { 268, 399, 112, 26 }, { 652, 399, 112, 26 }, { 1018, 399, 132, 26 } }};
    for (int s = 0; s < FxPage::numSections; ++s)
    {
        EXPECT_EQ (page->getSectionArea ((FxPage::Section) s), panels[(size_t) s]) << s;
        EXPECT_EQ (page->getToggle ((FxPage::Section) s).getBounds(), toggles[(size_t) s]) << s;
    }

    // Knob columns (x, width) per row and the rows' y and height, in table order.
    struct Row { int y, h; std::vector<std::pair<int, int>> columns; };
    // Two-knob rows use 173 px columns and three-knob rows 114 px columns, each 4 px apart. In
    // each panel the first row is 117 px tall and the second 118 px.
    const auto two = [] (int x) { return std::vector<std::pair<int, int>> { { x, 173 }, { x + 177, 173 } }; };
    const auto three = [] (int x, int lastWidth) { return std::vector<std::pair<int, int>> { { x, 114 }, { x + 118, 114 }, { x + 236, lastWidth } }; };
    const std::vector<Row> rows {
        { 82, 117, two (30) }, { 203, 118, two (30) },                         // chorus
        { 82, 117, three (414, 114) }, { 203, 118, two (414) },                // ensemble
        { 82, 117, three (798, 116) }, { 203, 118, three (798, 116) },         // dimension
        { 429, 117, two (30) }, { 550, 118, two (30) },                        // delay
        { 429, 117, three (414, 114) }, { 550, 118, two (414) },               // reverb
        { 429, 117, { { 798, 85 }, { 887, 85 }, { 976, 85 }, { 1065, 85 } } }, // glass and glow
        { 550, 118, { { 798, 85 }, { 887, 85 }, { 976, 85 }, { 1065, 85 } } },
    };

    // k walks the knob table in row order, so the total must come out at exactly numKnobs.
    int k = 0;
    for (const auto& row : rows)
        for (const auto& [x, w] : row.columns)
        {
            EXPECT_EQ (page->getKnob (k).getBounds(), juce::Rectangle<int> (x, row.y, w, row.h)) << FxPage::knobTable[(size_t) k].parameterId;
            ++k;
        }
    EXPECT_EQ (k, FxPage::numKnobs);
}

TEST_F (FxPageTest, PaintsPanelsAtEverySize)
{
    paintAtEverySize (*page);

    page->setSize (1180, 720);
    const auto image = paintWhole (*page);
    EXPECT_GT (image.getPixelAt (200, 340).getAlpha(), 0xe0); // inside the chorus card, below its knobs
    EXPECT_EQ (image.getPixelAt (397, 340).getAlpha(), 0x14); // the gap between cards: the veil only
}
