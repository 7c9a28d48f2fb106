/*
 * Tests PageControlBinding attaching PageKnobs, combo boxes and toggle buttons to processor
 * parameters, and also tests configurePageComboBox on its own. The binding fixture runs on a real
 * processor and checks that values flow in both directions, that the attachment counts are right,
 * and what release does. The combo fixture needs only a temporary home, because filling a box uses
 * no parameters.
 */
#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"
#include "support/ProcessorTest.h"

namespace
{
// Fills combo boxes without a processor, so only the temporary home is set up.
class PageComboBoxTest : public TempHomeTest
{
};

class PageControlBindingTest : public ProcessorTest
{
protected:
    // Converts the plain value to the parameter's 0..1 range and notifies the host, so that
    // attached controls update.
    void setPlain (const char* id, float plain)
    {
        auto* parameter = processor->parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
};

TEST_F (PageControlBindingTest, SevenStepKnobSnapsToSixthsAndNamesTheStep)
{
    // Set before binding, so the knob picks up the value when it is bound.
    setPlain ("aether", 0.35f);
    PageKnob type ("Type", juce::Colour (0xffebc27c), PageKnob::exciterType);
    PageControlBinding binding (processor->parameterState);
    binding.bindKnob ("aether", type);
    // Called after bindKnob. With a value of 0.35, 0.35*6 = 2.1 rounds to step 2, which puts the
    // slider at 2/6.
    makeSevenStepKnob (type);

    // 0.35 stands on the third of the seven steps.
    EXPECT_NEAR (type.slider.getValue(), 2.0 / 6.0, 1.0e-9);
    EXPECT_EQ (type.valueLabel.getText(), "FELT");

    juce::StringArray labels;
    // Sweeps 0 to 1 in hundredths, collecting each new label in order. Every resulting slider
    // value must be a whole multiple of 1/6.
    for (double v = 0.0; v <= 1.0; v += 0.01)
    {
        type.slider.setValue (v, juce::sendNotificationSync);
        labels.addIfNotAlreadyThere (type.valueLabel.getText());
        const double steps = type.slider.getValue() * 6.0;
        EXPECT_NEAR (steps, std::round (steps), 1.0e-9);
    }
    EXPECT_EQ (labels, juce::StringArray ({ "FINGER", "PICK", "FELT", "WOOD", "METAL", "BOW", "HAMMER" }));

    type.slider.setValue (1.0, juce::sendNotificationSync);
    // The top step writes exactly 1 to the parameter.
    EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue ("aether")->load(), 1.0f);
}

TEST_F (PageControlBindingTest, KnobTakesTheParameterRangeAndDefault)
{
    PageKnob release ("Release", juce::Colour (0xffdb9550), PageKnob::time);
    PageControlBinding binding (processor->parameterState);
    binding.bindKnob ("release", release);

    // The slider's range and its double-click default come from the parameter.
    EXPECT_NEAR (release.slider.getMinimum(), 0.02, 1.0e-6);
    EXPECT_NEAR (release.slider.getMaximum(), 7.0, 1.0e-6);
    EXPECT_NEAR (release.slider.getDoubleClickReturnValue(), 0.82, 1.0e-6);

    setPlain ("release", 2.5f);
    EXPECT_NEAR (release.slider.getValue(), 2.5, 1.0e-6);
    EXPECT_EQ (release.valueLabel.getText(), "2.50 s");
}

TEST_F (PageControlBindingTest, ComboShowsTheCurrentChoiceAndButtonsFollowSwitches)
{
    setPlain ("morphMode", 3.0f);
    juce::ComboBox bodyType;
    juce::TextButton pwm;
    pwm.setClickingTogglesState (true);
    configurePageComboBox (bodyType, { "Wood", "Glass", "Metal", "Hybrid", "Hollow", "Dark Body", "Crystal" });

    PageControlBinding binding (processor->parameterState);
    binding.bindComboBox ("morphMode", bodyType);
    binding.bindButton ("pwmEnabled", pwm);

    EXPECT_EQ (bodyType.getText(), "Hybrid");
    // Item ids start at 1, so Hybrid, at index 3, has id 4. Selecting id 7 (Crystal) below writes
    // plain value 6.
    EXPECT_EQ (bodyType.getSelectedId(), 4);
    bodyType.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->parameterState.getRawParameterValue ("morphMode")->load(), 6.0f);

    const bool before = pwm.getToggleState();
    pwm.setToggleState (! before, juce::sendNotificationSync);
    // The bool parameter is read as on when it is at least 0.5.
    EXPECT_EQ (processor->parameterState.getRawParameterValue ("pwmEnabled")->load() >= 0.5f, ! before);

    EXPECT_EQ (binding.numSliderAttachments(), 0u);
    EXPECT_EQ (binding.numButtonAttachments(), 1u);
    EXPECT_EQ (binding.numComboAttachments(), 1u);
    bodyType.setLookAndFeel (nullptr);
}

TEST_F (PageControlBindingTest, ReleasedBindingNoLongerReachesItsControls)
{
    PageKnob energy ("Energy", juce::Colour (0xffe9c07c), PageKnob::percent);
    PageControlBinding binding (processor->parameterState);
    binding.bindKnob ("halvoExciterEnergy", energy);
    // After release there are no attachments left, so the later parameter change must leave the
    // slider where it was.
    binding.release();
    EXPECT_EQ (binding.numSliderAttachments(), 0u);

    const double before = energy.slider.getValue();
    setPlain ("halvoExciterEnergy", 0.9f);
    EXPECT_DOUBLE_EQ (energy.slider.getValue(), before);
}

TEST_F (PageComboBoxTest, RefillReplacesTheListAndEmptyTextsKeepTheirIds)
{
    juce::ComboBox box;
    configurePageComboBox (box, { "A", "B", "C" });
    // Refilling replaces the list. An empty text adds no item, but the others keep id = index + 1,
    // so Z keeps id 3, and nothing is selected.
    configurePageComboBox (box, { "X", "", "Z" });

    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (1), 3);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centred);

    juce::ComboBox filter, empty;
    // The presetBrowser style selects the first item and sets the text colour. With an empty list
    // it leaves the default look-and-feel in place.
    configurePageComboBox (filter, { "All Sounds", "Favourites" }, PageComboStyle::presetBrowser);
    configurePageComboBox (empty, {}, PageComboStyle::presetBrowser);
    EXPECT_EQ (filter.getSelectedId(), 1);
    EXPECT_EQ (filter.findColour (juce::ComboBox::textColourId), juce::Colour (0xd1ffffff));
    EXPECT_EQ (&empty.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // Clears the look-and-feel on all three boxes before they are destroyed.
    for (auto* b : { &box, &filter, &empty })
        b->setLookAndFeel (nullptr);
}
} // namespace
