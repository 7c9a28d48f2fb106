/*
 * Tests PageKnob in five areas: its static formatValue for each value style, driven by a table;
 * its value label following the slider; the layout of caption, dial and value label; where the
 * value arc is painted; and painting at very small sizes. The tests other than the format table
 * build knobs under a temporary home. The arc test locates painted pixels with the public start
 * angle and sweep constants, plus the dial geometry read from the slider's bounds.
 */
#include "editor/pages/PageKnob.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
class PageKnobTest : public TempHomeTest
{
};

// One table row: the style, the input value and the exact label expected.
struct FormatCase
{
    PageKnob::ValueStyle style;
    double value;
    const char* expected;
};

// Halves round to even (roundToInt), the signs follow their own rules, names clamp.
const FormatCase formatCases[] = {
    { PageKnob::percent, 0.125, "12%" },
    { PageKnob::percent, 0.375, "38%" },
    { PageKnob::percent, -0.25, "-25%" },
    { PageKnob::percent, 0.5, "50%" },
    { PageKnob::semitones, 0.4, "0 st" },
    { PageKnob::semitones, 0.6, "+1 st" },
    { PageKnob::semitones, -12.0, "-12 st" },
    { PageKnob::semitones, 2.5, "+2 st" },
    { PageKnob::cents, 0.04, "+0.0 ct" },
    { PageKnob::cents, 0.0, "0.0 ct" },
    { PageKnob::cents, -7.26, "-7.3 ct" },
    { PageKnob::frequency, 999.4, "999 Hz" },
    { PageKnob::frequency, 999.6, "1000 Hz" },
    { PageKnob::frequency, 1000.0, "1.00 kHz" },
    { PageKnob::frequency, 9999.0, "10.00 kHz" },
    { PageKnob::frequency, 10000.0, "10.0 kHz" },
    { PageKnob::time, 0.9996, "1000 ms" },
    { PageKnob::time, 1.0, "1.00 s" },
    { PageKnob::time, 0.0004, "0 ms" },
    { PageKnob::time, 0.0025, "2 ms" },
    { PageKnob::count, 4.5, "4" },
    { PageKnob::count, 5.5, "6" },
    { PageKnob::rate, 0.045, "0.045 Hz" },
    { PageKnob::reverbType, 7.0, "CLOUD" },
    { PageKnob::reverbType, -1.0, "ROOM" },
    { PageKnob::reverbType, 2.5, "HALL" },
    { PageKnob::delayType, 2.0, "PING PONG" },
    { PageKnob::exciterType, 1.0, "HAMMER" },
    { PageKnob::exciterType, 2.0 / 6.0, "FELT" },
    { PageKnob::variant, 0.25, "VAR 3" },
    { PageKnob::variant, 0.75, "VAR 5" },
    { PageKnob::variant, 0.0, "VAR 1" },
    { PageKnob::variant, 1.0, "VAR 7" },
    { PageKnob::variant, 3.0, "VAR 7" },
    { PageKnob::bodyVariant, 0.0, "BODY 1" },
    { PageKnob::bodyVariant, 1.0, "BODY 7" },
    { PageKnob::stringMode, 0.0, "PURE" },
    { PageKnob::stringMode, 0.5, "BOWED" },
    { PageKnob::signedPercent, 0.25, "+25%" },
    { PageKnob::signedPercent, 0.004, "0%" },
    { PageKnob::signedPercent, -0.5, "-50%" },
    { PageKnob::decimal, 0.5, "0.50" },
    { (PageKnob::ValueStyle) 20, 1.234, "1.23" },
};

// Worked rows: 0.125 gives 12.5, shown as 12%, and 0.375 gives 37.5, shown as 38%. 999.6 Hz rounds
// to "1000 Hz" while 9999 Hz shows "10.00 kHz". Variant 0.25*6 = 1.5 rounds to 2 and shows VAR 3,
// and 0.75*6 = 4.5 rounds to 4 and shows VAR 5. Style 20 falls back to two decimals.
TEST (PageKnobFormat, EveryStyleFormatsItsValueLabel)
{
    for (const auto& c : formatCases)
        EXPECT_EQ (PageKnob::formatValue (c.style, c.value), juce::String (c.expected))
            << "style " << (int) c.style << " value " << c.value;
}

TEST_F (PageKnobTest, UnboundKnobShowsHalfAndFollowsItsSlider)
{
    PageKnob knob ("Energy", juce::Colour (0xffe9c07c), PageKnob::percent);
    // An unbound slider starts at 0.5, so the label reads 50%.
    EXPECT_EQ (knob.valueLabel.getText(), "50%");

    knob.slider.setValue (0.125, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "12%");
    EXPECT_EQ (knob.nameLabel.getText(), "Energy");
}

struct KnobLayoutCase
{
    const char* name;
    bool compact;
    int width, height;
    juce::Rectangle<int> slider, valueLabel;
};

TEST_F (PageKnobTest, LaysOutCaptionDialAndValue)
{
    // In the full layout the caption strip is 16 high, the value label takes the bottom 15 pixels
    // (108-15 = 93), and the dial ends at 91, two pixels above the label. The dial is inset 2 on
    // each side.
    const KnobLayoutCase cases[] = {
        { "Strike Fine", false, 88, 108, { 2, 18, 84, 73 }, { 0, 93, 88, 15 } },
        { "Fine", false, 88, 108, { 2, 23, 84, 68 }, { 0, 93, 88, 15 } },
        { "Coarse", false, 88, 108, { 2, 23, 84, 68 }, { 0, 93, 88, 15 } },
        // A compact knob takes a centred square: min (80 - 4, 100 - 16 - 15 - 2) = 67.
        { "Attack", true, 80, 100, { 7, 17, 67, 67 }, { 0, 85, 80, 15 } },
        // Lower than the caption strip: nothing left for the value or the dial.
        { "Tiny", false, 40, 12, { 2, 14, 36, 0 }, { 0, 12, 40, 0 } },
    };

    for (const auto& c : cases)
    {
        PageKnob knob (c.name, juce::Colours::orange, PageKnob::percent);
        // setCompact comes before setBounds, so the layout triggered by the bounds already uses
        // the compact form.
        if (c.compact)
            knob.setCompact();
        knob.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (knob.slider.getBounds(), c.slider) << c.name;
        EXPECT_EQ (knob.valueLabel.getBounds(), c.valueLabel) << c.name;
        // The caption always sits at the top, with its height capped at 16.
        EXPECT_EQ (knob.nameLabel.getBounds(), juce::Rectangle<int> (0, 0, c.width, std::min (c.height, 16))) << c.name;
    }
}

juce::Image paintKnob (PageKnob& knob)
{
    // Painted without the cached image into a transparent image of the knob's own size.
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    knob.paintEntireComponent (g, false);
    return image;
}

// The value arc's inner stroke is the accent; the pointer and labels are white, so the arc is
// found by its hue on the track's radius.
bool arcLitAt (const juce::Image& image, const PageKnob& knob, float proportion)
{
    // The track's radius is 0.37 of the dial, which is the slider bounds reduced by 4. The angle
    // is the start angle plus the given fraction of the sweep.
    const auto dial = knob.slider.getBounds().toFloat().reduced (4.0f);
    const float radians = juce::degreesToRadians (PageKnob::startAngleDegrees + PageKnob::sweepDegrees * proportion);
    const float radius = 0.37f * dial.getWidth();
    const auto pixel = image.getPixelAt (juce::roundToInt (dial.getCentreX() + radius * std::cos (radians)),
                                         juce::roundToInt (dial.getCentreY() + radius * std::sin (radians)));
    // The accent 0xff30d020 has green 0xd0 and blue 0x20, so this test separates the arc from the
    // white pointer and labels.
    return pixel.getGreen() > 150 && pixel.getBlue() < 60;
}

TEST_F (PageKnobTest, ValueArcRunsFromTheStartToTheValue)
{
    PageKnob knob ("Energy", juce::Colour (0xff30d020), PageKnob::percent);
    knob.setBounds (0, 0, 100, 130);

    knob.slider.setValue (0.0, juce::sendNotificationSync);
    // At 0 not even 2% of the sweep is lit, so the arc begins at the start angle.
    EXPECT_FALSE (arcLitAt (paintKnob (knob), knob, 0.02f));

    knob.slider.setValue (0.5, juce::sendNotificationSync);
    const auto half = paintKnob (knob);
    EXPECT_TRUE (arcLitAt (half, knob, 0.1f));
    EXPECT_TRUE (arcLitAt (half, knob, 0.45f));
    // At 0.5 the arc is lit at 10% and 45% of the sweep but not at 80%.
    EXPECT_FALSE (arcLitAt (half, knob, 0.8f));

    knob.slider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (arcLitAt (paintKnob (knob), knob, 0.97f));
}

TEST_F (PageKnobTest, PaintsAtAnySizeWithoutLayout)
{
    // 1x1, 3x40 and 300x20 knobs with a modulation display, painted without a parent. Only
    // completing without a crash is checked.
    for (auto size : { juce::Rectangle<int> (0, 0, 1, 1), juce::Rectangle<int> (0, 0, 3, 40), juce::Rectangle<int> (0, 0, 300, 20) })
    {
        PageKnob knob ("Mix", juce::Colours::orange, PageKnob::reverbType);
        knob.modulationDisplayValue = 0.5f;
        knob.setBounds (size);
        paintKnob (knob);
    }
}
} // namespace
