#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

// The rotary knob of every detail page: a transparent slider as the value model (pages attach
// it to a parameter), a caption above, the formatted value below, and a dial it paints itself.
class PageKnob : public juce::Component
{
public:
    // A fixed underlying type, so a style number outside the list is still a value (it
    // formats as a plain number) rather than undefined behaviour.
    enum ValueStyle : int
    {
        percent = 0,
        semitones,
        cents,
        frequency,
        time,
        count,
        rate,
        reverbType,
        delayType,
        exciterType,
        variant,
        bodyVariant,
        stringMode,
        signedPercent,
        decimal
    };

    PageKnob (const juce::String& name, juce::Colour accent, ValueStyle style);
    ~PageKnob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The value label's text for a slider value in this knob's style.
    juce::String formatValue (double value) const;
    static juce::String formatValue (ValueStyle style, double value);

    // Switches the slider to a centred square and lays the knob out again.
    void setCompact();

    // Dial angles in degrees, clockwise from three o'clock: the sweep runs from lower left over
    // the top to lower right, leaving the gap at the bottom.
    static constexpr float startAngleDegrees = 132.0f;
    static constexpr float sweepDegrees = 276.0f;

    const juce::String name;
    const juce::Colour accent;
    const ValueStyle style;
    juce::Slider slider;
    juce::Label nameLabel;
    juce::Label valueLabel;
    bool compact = false;
    float modulationDisplayValue = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageKnob)
};

// Builds a page's knobs in one array from its knob table, in row order; a row type names its
// caption, accent and style.
template <typename Row, size_t numRows, size_t... index>
std::array<PageKnob, numRows> makePageKnobs (const std::array<Row, numRows>& rows, std::index_sequence<index...>)
{
    return { { PageKnob (rows[index].caption, juce::Colour (rows[index].accent), rows[index].style)... } };
}

template <typename Row, size_t numRows>
std::array<PageKnob, numRows> makePageKnobs (const std::array<Row, numRows>& rows)
{
    return makePageKnobs (rows, std::make_index_sequence<numRows>());
}
