/*
 * Owns a page's APVTS attachments, one list per control kind, and records each binding in order as
 * a BoundControl. Attachments are released explicitly, combo, button, then slider lists, each from
 * its newest entry, and the destructor does the same if the page has not. The free functions give
 * combo boxes and text buttons the page colours and shared look, and quantize knobs to seven
 * steps.
 */
#include "editor/pages/PageControlBinding.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/QuorindComboLookAndFeel.h"
#include "editor/pages/PageKnob.h"

namespace
{
template <typename Attachment>
void releaseFromLast (std::vector<std::unique_ptr<Attachment>>& attachments)
{
    // Popping from the back destroys attachments newest first; the vector's own destruction leaves
    // that order unspecified.
    while (! attachments.empty())
        attachments.pop_back();
}
} // namespace

PageControlBinding::PageControlBinding (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

PageControlBinding::~PageControlBinding()
{
    // Runs the same ordered release if the owner has not already; on emptied lists it does
    // nothing.
    release();
}

void PageControlBinding::bindKnob (const juce::String& parameterId, PageKnob& knob)
{
    sliderAttachments.push_back (std::make_unique<APVTS::SliderAttachment> (state, parameterId, knob.slider));
    boundControls.push_back ({ BoundControl::Kind::knob, parameterId, 0 });
}

void PageControlBinding::bindButton (const juce::String& parameterId, juce::Button& button)
{
    buttonAttachments.push_back (std::make_unique<APVTS::ButtonAttachment> (state, parameterId, button));
    boundControls.push_back ({ BoundControl::Kind::button, parameterId, 0 });
}

void PageControlBinding::bindComboBox (const juce::String& parameterId, juce::ComboBox& box)
{
    comboAttachments.push_back (std::make_unique<APVTS::ComboBoxAttachment> (state, parameterId, box));
    // Records the item count at bind time; items added afterwards are not reflected here.
    boundControls.push_back ({ BoundControl::Kind::comboBox, parameterId, box.getNumItems() });
}

void PageControlBinding::release()
{
    releaseFromLast (comboAttachments);
    releaseFromLast (buttonAttachments);
    releaseFromLast (sliderAttachments);
}

void configurePageComboBox (juce::ComboBox& box, const juce::StringArray& items, PageComboStyle style)
{
    box.clear (juce::dontSendNotification);
    // Ids follow position even over skipped empty texts: {"A", "", "C"} yields ids 1 and 3.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            box.addItem (items[i], i + 1);

    const bool browser = style == PageComboStyle::presetBrowser;
    if (browser)
    {
        // An empty browser box returns here with no selection, colours or look applied.
        if (box.getNumItems() == 0)
            return;
        box.setSelectedId (1, juce::dontSendNotification);
    }

    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (browser ? 0x21ffffffu : 0x1affffffu));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (browser ? 0xd1ffffffu : 0xc7ffffffu));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (browser ? 0xa3ffffffu : 0x9effffffu));
    box.setJustificationType (browser ? juce::Justification::centredLeft : juce::Justification::centred);
    box.setLookAndFeel (&quorindComboLookAndFeel());
}

void configurePageButton (juce::TextButton& button, const juce::String& text, const char* componentId,
                          bool clickingTogglesState)
{
    button.setButtonText (text);
    button.setComponentID (componentId);
    button.setClickingTogglesState (clickingTogglesState);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x33000000));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xc7ffffff));
    button.setLookAndFeel (&quorindButtonLookAndFeel());
}

void makeSevenStepKnob (PageKnob& knob)
{
    // An interval of 1/6 over 0..1 leaves seven positions: 0, 1/6, ..., 1.
    knob.slider.setRange (0.0, 1.0, 1.0 / 6.0);
}
