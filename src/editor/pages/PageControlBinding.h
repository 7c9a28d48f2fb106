#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class PageKnob;

// The parameter attachments of one page. A page declares it after the controls it binds and
// releases it first in its destructor, so no attachment ever outlives its control.
class PageControlBinding
{
public:
    explicit PageControlBinding (juce::AudioProcessorValueTreeState& parameterState);
    ~PageControlBinding();

    void bindKnob (const juce::String& parameterId, PageKnob& knob);
    void bindButton (const juce::String& parameterId, juce::Button& button);
    void bindComboBox (const juce::String& parameterId, juce::ComboBox& box);

    // Combo attachments first, then buttons, then sliders, each list from its last entry.
    void release();

    // What was bound, in binding order, kept so a page's bindings can be checked against the
    // parameter layout.
    struct BoundControl
    {
        enum class Kind { knob, button, comboBox } kind;
        juce::String parameterId;
        int numItems; // a combo box's items when it was bound
    };
    const std::vector<BoundControl>& getBoundControls() const { return boundControls; }

    size_t numSliderAttachments() const { return sliderAttachments.size(); }
    size_t numButtonAttachments() const { return buttonAttachments.size(); }
    size_t numComboAttachments() const { return comboAttachments.size(); }

private:
    using APVTS = juce::AudioProcessorValueTreeState;

    APVTS& state;
    std::vector<std::unique_ptr<APVTS::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<APVTS::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<APVTS::ComboBoxAttachment>> comboAttachments;
    std::vector<BoundControl> boundControls;

    JUCE_DECLARE_NON_COPYABLE (PageControlBinding)
};

// How a page's combo boxes look: the pages' centred boxes, or the preset browser's
// left-aligned filters, which also start on their first item.
enum class PageComboStyle
{
    centred,
    presetBrowser
};

// Refills a box with ids 1, 2, 3, ... (an empty text keeps its id but adds no item), then
// gives it the page colours and the shared combo look. The item order must follow the bound
// parameter's choices, since the attachment selects by position.
void configurePageComboBox (juce::ComboBox& box, const juce::StringArray& items,
                            PageComboStyle style = PageComboStyle::centred);

// Gives a page's text button its caption, its role for the shared button look (the component
// ID), whether a click toggles it, and the page colours.
void configurePageButton (juce::TextButton& button, const juce::String& text, const char* componentId,
                          bool clickingTogglesState);

// Seven-step knobs move their slider over 0..1 in sixths; the parameter keeps its own range.
void makeSevenStepKnob (PageKnob& knob);
