/*
 * Builds the Motion page. The constructor creates the thirty knobs from knobTable and three shape
 * boxes, binds each one to its parameter and starts a timer that ticks about thirty times a
 * second. resized splits the page into two LFO panels on top, and LFO 3 beside the random panel
 * below, then places each panel's controls. The rectangles it computes are kept as members, so the
 * backdrop and the previews paint into the same places. Each paint draws the fixed backdrop
 * through PageBackdrop and then redraws the three previews from the current knob values and the
 * clock; each timer tick settles the knobs' modulation displays and repaints.
 */
#include "editor/pages/LfoPage.h"
#include "editor/EditorFont.h"
#include "editor/pages/LfoShapePreview.h"
#include "editor/pages/ModulationDisplay.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageKnobTable.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Title, subtitle and accent colour of one panel. panelTable rows 0 to 2 are indexed by LFO
// number, and row 3 is the random panel.
struct ModulePanelSpec
{
    const char* title;
    const char* subtitle;
    juce::uint32 accent;
};

// The LFO panels and the random panel; the LFO accents also colour their previews.
constexpr std::array<ModulePanelSpec, 4> panelTable {{
    { "LFO 1", "PRIMARY MATRIX MODULATION SOURCE", 0xffe69d54 },
    { "LFO 2", "SECONDARY MATRIX MODULATION SOURCE", 0xffdf9851 },
    { "LFO 3 / INTERNAL MOTION", "QUORIND ENGINE MOVEMENT", 0xffe6ad71 },
    { "RANDOM GENERATORS", "THREE SLOW ORGANIC MODULATION SOURCES", 0xffe6bf7a },
}};

// Shared by the random panel's frame, its RND captions and the rules between its cells.
const juce::Colour randomAccent (panelTable[3].accent);

// Cuts never take a negative amount, so a page far below its design size lays out as empty.
juce::Rectangle<int> cutTop (juce::Rectangle<int>& r, int amount) { return r.removeFromTop (std::max (0, amount)); }
juce::Rectangle<int> cutLeft (juce::Rectangle<int>& r, int amount) { return r.removeFromLeft (std::max (0, amount)); }

// Builds a rectangle whose width and height are floored at zero, so sizes derived from a cramped
// area are never negative. The position is kept as given.
juce::Rectangle<int> sized (int x, int y, int w, int h)
{
    return { x, y, std::max (0, w), std::max (0, h) };
}
} // namespace

// The order matters. Each LFO's six entries follow LfoSlot, so getLfoKnob can index lfo * 6 +
// slot. The random generators start at entry 18 with four entries each, which layoutRandomModule
// relies on.
const std::array<LfoPage::KnobSpec, LfoPage::numKnobs> LfoPage::knobTable {{
    { lfo1, "Rate",   "lfo1Rate",   PageKnob::rate,    0xffe69d54 },
    { lfo1, "Depth",  "lfo1Depth",  PageKnob::percent, 0xffe0a96f },
    { lfo1, "Phase",  "lfo1Phase",  PageKnob::percent, 0xffe6ad71 },
    { lfo1, "Smooth", "lfo1Smooth", PageKnob::percent, 0xffe1a970 },
    { lfo1, "Bend",   "lfo1Bend",   PageKnob::percent, 0xffe6ad71 },
    { lfo1, "Bias",   "lfo1Bias",   PageKnob::percent, 0xffe3ab70 },
    { lfo2, "Rate",   "lfo2Rate",   PageKnob::rate,    0xffdf9851 },
    { lfo2, "Depth",  "lfo2Depth",  PageKnob::percent, 0xffecc37c },
    { lfo2, "Phase",  "lfo2Phase",  PageKnob::percent, 0xffeac17c },
    { lfo2, "Smooth", "lfo2Smooth", PageKnob::percent, 0xffecc37c },
    { lfo2, "Bend",   "lfo2Bend",   PageKnob::percent, 0xffe9c07c },
    { lfo2, "Bias",   "lfo2Bias",   PageKnob::percent, 0xffeec47d },
    { lfo3, "Rate",   "lfo3Rate",   PageKnob::rate,    0xffe6ad71 },
    { lfo3, "Depth",  "lfo3Depth",  PageKnob::percent, 0xffe6ad71 },
    { lfo3, "Phase",  "lfo3Phase",  PageKnob::percent, 0xffe6ad71 },
    { lfo3, "Smooth", "lfo3Smooth", PageKnob::percent, 0xffe6ad71 },
    { lfo3, "Bend",   "lfo3Bend",   PageKnob::percent, 0xffe7ae72 },
    { lfo3, "Bias",   "lfo3Bias",   PageKnob::percent, 0xffe6ad71 },
    { rnd1, "Rate",   "rnd1Rate",   PageKnob::rate,    0xffe6bf7a },
    { rnd1, "Depth",  "rnd1Depth",  PageKnob::percent, 0xffebc27c },
    { rnd1, "Smooth", "rnd1Smooth", PageKnob::percent, 0xffe9c07c },
    { rnd1, "Bias",   "rnd1Bias",   PageKnob::percent, 0xffecc37c },
    { rnd2, "Rate",   "rnd2Rate",   PageKnob::rate,    0xffe3b25f },
    { rnd2, "Depth",  "rnd2Depth",  PageKnob::percent, 0xffe9c07c },
    { rnd2, "Smooth", "rnd2Smooth", PageKnob::percent, 0xffdfa86f },
    { rnd2, "Bias",   "rnd2Bias",   PageKnob::percent, 0xffebc27c },
    { rnd3, "Rate",   "rnd3Rate",   PageKnob::rate,    0xffd5914e },
    { rnd3, "Depth",  "rnd3Depth",  PageKnob::percent, 0xffdb9550 },
    { rnd3, "Smooth", "rnd3Smooth", PageKnob::percent, 0xffdfa86f },
    { rnd3, "Bias",   "rnd3Bias",   PageKnob::percent, 0xffe0a86f },
}};

LfoPage::LfoPage (QuorindHalvoAudioProcessor& p)
    : processor (p), binding (p.parameterState)
{
    // Not opaque, because drawBackdrop fills the page with a translucent colour and whatever lies
    // behind the page must still be painted.
    setOpaque (false);

    // All three boxes get the same list, so its item order is the shape index that the preview
    // receives through getSelectedItemIndex.
    const auto shapeNames = makeChoiceList (lfoShapeNames).toStringArray();
    for (auto& box : shapeBoxes)
    {
        configurePageComboBox (box, shapeNames);
        // Repaints at once so the preview follows a new shape. The timer also repaints, but only
        // while the page is showing.
        box.onChange = [this] { repaint(); };
    }

    knobs = addCompactKnobs (*this, knobTable);

    // Added after the knobs, so the boxes come later in the child order and sit above them.
    for (auto& box : shapeBoxes)
        addAndMakeVisible (box);

    bindKnobTable (binding, knobTable, knobs);

    // Binds boxes 0, 1 and 2 to the parameters lfo1Shape, lfo2Shape and lfo3Shape.
    for (size_t lfo = 0; lfo < shapeBoxes.size(); ++lfo)
        binding.bindComboBox ("lfo" + juce::String ((int) lfo + 1) + "Shape", shapeBoxes[lfo]);

    // About 30 ticks a second drive the preview dots and the knobs' modulation displays.
    startTimer (33);
}

LfoPage::~LfoPage()
{
    // The timer is stopped and the binding released before the body ends, while the knobs and
    // boxes still exist; the members are destroyed only after this body runs.
    stopTimer();
    binding.release();

    for (auto& box : shapeBoxes)
        box.setLookAndFeel (nullptr);
}

void LfoPage::resized()
{
    // The panel rectangles are about to change, so the backdrop is marked to be drawn again on the
    // next paint.
    backdrop.invalidate();
    // Worked example for a 1000 x 700 page. The 18 px margin leaves 964 x 664, split into two 327
    // px rows around a 10 px gap. In the top row LFO 1 and LFO 2 get 477 px each. In the bottom
    // row LFO 3 gets min(964, 690) - 270 = 420 px and the random panel gets the remaining 534 px.
    auto area = sized (18, 18, getWidth() - 36, getHeight() - 36);
    auto topRow = cutTop (area, (area.getHeight() - 10) / 2);
    cutTop (area, 10);
    auto bottomRow = area;

    lfoAreas[lfo1] = cutLeft (topRow, (topRow.getWidth() - 10) / 2);
    cutLeft (topRow, 10);
    lfoAreas[lfo2] = topRow;

    // The row width is capped at 690 here, so on wider pages only the random panel grows. Below
    // 270 px the cut is clamped to zero.
    lfoAreas[lfo3] = cutLeft (bottomRow, std::min (bottomRow.getWidth(), 690) - 270);
    cutLeft (bottomRow, 10);
    randomArea = bottomRow;

    layoutLfoModule (lfo1);
    layoutLfoModule (lfo2);
    layoutLfo3Module();
    layoutRandomModule();
}

// LFO 1 and LFO 2: shape box and the Rate and Depth knobs on the left; the preview, and
// under its "CURVE SHAPING" caption the Phase, Smooth, Bend and Bias knobs, on the right.
void LfoPage::layoutLfoModule (int lfo)
{
    // The 12 px inset and the 30 px cut keep the controls clear of the title strip that
    // drawBackdrop paints in each panel.
    auto body = lfoAreas[(size_t) lfo].reduced (12);
    cutTop (body, 30);

    auto left = cutLeft (body, 280);
    const int lw = left.getWidth();
    const auto comboRow = cutTop (left, 58);
    // The box is centred in the 280 px column. The 15 px drop leaves room for the Shape caption,
    // which drawComboLabel places 17 px above the box.
    shapeBoxes[(size_t) lfo].setBounds (left.getX() + (lw - 170) / 2, comboRow.getY() + 15 + (comboRow.getHeight() - 46) / 2, 170, 26);

    const auto knobRow = cutTop (left, 106);
    // Rate ends 4 px left of the column's centre and Depth starts 4 px right of it. For lw = 280,
    // k = min(128, 108) = 108 and m = 132, so Rate spans x + 28 to x + 136 and Depth spans x + 144
    // to x + 252.
    const int wide = std::max (lw, 16);
    const int k = std::min ((wide - 24) / 2, 108);
    const int m = (wide - 16) / 2;
    getLfoKnob (lfo, rate).setBounds (sized (left.getX() + 4 + m - k, knobRow.getY(), k, knobRow.getHeight()));
    getLfoKnob (lfo, depth).setBounds (sized (left.getX() + 12 + m, knobRow.getY(), k, knobRow.getHeight()));

    cutLeft (body, 12);
    auto right = body;
    const int rx = right.getX(), rw = right.getWidth();
    const auto top = cutTop (right, 88);
    // The preview takes the top 88 px of the right column, inset 8 px at the sides and 4 px at the
    // top and bottom.
    displayAreas[(size_t) lfo] = sized (rx + 8, top.getY() + 4, rw - 16, top.getHeight() - 8);

    cutTop (right, 3);
    // The whole rest of the column is stored here, but drawTargetLabel uses only its top 18 px.
    curveLabelAreas[(size_t) lfo] = right;

    const int caption = std::min (right.getHeight(), 20);
    const auto knobArea = sized (rx, right.getY() + caption + 2, rw, right.getHeight() - caption - 4);
    const int a = knobArea.getHeight();
    // The two rows share the knob area around a 5 px gap, and the second row takes any odd pixel.
    // With a = 145, row1 is 70, row 2 starts 75 px down and is also 70 tall. The min terms keep
    // both rows inside a tiny area.
    const int row1 = std::min (a, (a - 5) / 2);
    const int row2Top = knobArea.getY() + row1 + std::min (a - row1, 5);
    const int row2 = knobArea.getBottom() - row2Top;

    const int wide2 = std::max (rw, 8);
    const int k2 = std::min ((wide2 - 16) / 2, 74);
    const int m2 = (wide2 - 8) / 2;
    // Same centring as Rate and Depth: the left column ends 4 px before the centre and the right
    // column starts 4 px after it, each at most 74 px wide.
    const int leftX = rx + m2 - k2, rightX = rx + m2 + 8;
    getLfoKnob (lfo, phase).setBounds (sized (leftX, knobArea.getY(), k2, row1));
    getLfoKnob (lfo, smooth).setBounds (sized (rightX, knobArea.getY(), k2, row1));
    getLfoKnob (lfo, bend).setBounds (sized (leftX, row2Top, k2, row2));
    getLfoKnob (lfo, bias).setBounds (sized (rightX, row2Top, k2, row2));
}

// LFO 3: shape box over two rows of three knobs on the left, a tall preview on the right.
void LfoPage::layoutLfo3Module()
{
    auto body = lfoAreas[lfo3].reduced (12);
    cutTop (body, 30);
    auto left = cutLeft (body, 236);
    cutLeft (body, 10);
    const auto right = body;
    // The LFO 3 preview leaves 28 px above and below it and 6 px at each side.
    displayAreas[lfo3] = sized (right.getX() + 6, right.getY() + 28, right.getWidth() - 12, right.getHeight() - 56);

    const auto comboRow = cutTop (left, 54);
    // Pushed down like the LFO 1 and LFO 2 boxes to leave room for the Shape caption, but 180 px
    // wide here.
    shapeBoxes[lfo3].setBounds (left.getX() + (left.getWidth() - 180) / 2,
                                comboRow.getY() + 15 + (comboRow.getHeight() - 44) / 2, 180, 26);

    const int r = left.getHeight();
    const int row1 = std::min (r, (r - 5) / 2);
    const int row2Top = left.getY() + row1 + std::min (r - row1, 5);
    const int row2 = left.getBottom() - row2Top;

    const int wide = std::max (left.getWidth(), 12);
    const int k = std::min ((wide - 28) / 3, 66);
    // Centres three knobs with two 8 px gaps inside the column, inset 6 px at each side. For a
    // width of 236, k = min(69, 66) = 66, so the group is 214 px wide and starts at x + 11,
    // leaving 11 px at each side.
    const int x0 = left.getX() + 6 + (wide - 12) / 2 - (3 * k + 16) / 2;

    for (int column = 0; column < 3; ++column)
    {
        const int x = x0 + column * (k + 8);
        // Slots 0 to 2 (Rate, Depth, Phase) fill the top row and slots 3 to 5 (Smooth, Bend, Bias)
        // fill the bottom row.
        getLfoKnob (lfo3, (LfoSlot) column).setBounds (sized (x, left.getY(), k, row1));
        getLfoKnob (lfo3, (LfoSlot) (column + 3)).setBounds (sized (x, row2Top, k, row2));
    }
}

// Three cells side by side, each with Rate and Depth over Smooth and Bias.
void LfoPage::layoutRandomModule()
{
    auto inner = randomArea.reduced (12);
    cutTop (inner, 30);
    // There are two 10 px gaps between the three cells. The last cell takes whatever remains, so
    // any rounding lands in it.
    const int cellWidth = (inner.getWidth() - 20) / 3;
    randomCellAreas[0] = cutLeft (inner, cellWidth);
    cutLeft (inner, 10);
    randomCellAreas[1] = cutLeft (inner, cellWidth);
    cutLeft (inner, 10);
    randomCellAreas[2] = inner;

    for (size_t cell = 0; cell < randomCellAreas.size(); ++cell)
    {
        auto rest = randomCellAreas[cell];
        // Skips the strip where drawBackdrop writes the cell's RND caption.
        cutTop (rest, 19);
        const int r = rest.getHeight();
        const int row1 = std::min (r, (r - 4) / 2);
        const int row2Top = rest.getY() + row1 + std::min (r - row1, 4);
        const int row2 = rest.getBottom() - row2Top;

        // As in the LFO panels, the two columns sit 8 px apart around the cell's centre, each at
        // most 80 px wide.
        const int inside = std::max (randomCellAreas[cell].getWidth() - 8, 0);
        const int k = std::min ((inside - 8) / 2, 80);
        const int leftX = randomCellAreas[cell].getX() + inside / 2 - k;
        const int rightX = randomCellAreas[cell].getX() + inside / 2 + 8;

        // The random knobs come after the 18 LFO knobs, four per generator, so cell 1 starts at
        // index 22.
        const size_t first = (size_t) (numLfos * numLfoSlots) + 4 * cell;
        knobs[first]->setBounds (sized (leftX, rest.getY(), k, row1));     // Rate
        knobs[first + 1]->setBounds (sized (rightX, rest.getY(), k, row1)); // Depth
        knobs[first + 2]->setBounds (sized (leftX, row2Top, k, row2));      // Smooth
        knobs[first + 3]->setBounds (sized (rightX, row2Top, k, row2));     // Bias
    }
}

void LfoPage::paint (juce::Graphics& g)
{
    // Only the previews move; they overlap none of the fixed captions.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& layer) { drawBackdrop (layer); });

    // Drawn on every paint with the current clock, so each repaint moves the dots along.
    for (int lfo = 0; lfo < numLfos; ++lfo)
        drawWaveformDisplay (g, lfo, juce::Time::getMillisecondCounterHiRes());
}

void LfoPage::drawBackdrop (juce::Graphics& g) const
{
    g.fillAll (juce::Colour (0x14000000));

    for (int lfo = 0; lfo < numLfos; ++lfo)
        drawModule (g, lfoAreas[(size_t) lfo], panelTable[(size_t) lfo].title, panelTable[(size_t) lfo].subtitle,
                    juce::Colour (panelTable[(size_t) lfo].accent));
    drawModule (g, randomArea, panelTable[3].title, panelTable[3].subtitle, randomAccent);

    for (const auto& box : shapeBoxes)
        drawComboLabel (g, box, "Shape");

    for (const auto& area : curveLabelAreas)
        drawTargetLabel (g, area);

    g.setFont (editorFont (11.2f));
    for (size_t cell = 0; cell < randomCellAreas.size(); ++cell)
    {
        const auto& area = randomCellAreas[cell];
        // An empty cell gets neither a caption nor a rule, so a cramped page draws no stray marks.
        if (area.getWidth() < 1 || area.getHeight() < 1)
            continue;

        g.setColour (randomAccent.brighter (0.12f).withAlpha ((juce::uint8) 0xd6));
        g.drawFittedText ("RND " + juce::String ((int) cell + 1), area.withHeight (std::min (area.getHeight(), 22)),
                          juce::Justification::centred, 1);

        // A faint rule between neighbouring cells.
        if (cell < 2)
        {
            g.setColour (randomAccent.withAlpha ((juce::uint8) 0x1f));
            // The rule sits in the middle of the 10 px gap, 5 px past the cell's right edge, and
            // stops 12 px short of the cell's top and bottom.
            g.fillRect ((float) (area.getRight() + 5), (float) (area.getY() + 12), 1.0f, (float) (area.getHeight() - 24));
        }
    }
}

void LfoPage::drawComboLabel (juce::Graphics& g, const juce::ComboBox& box, const juce::String& text) const
{
    g.setFont (editorFont (11.2f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf0));
    // The caption fills the 15 px band that ends 2 px above the box, inside the space the layout
    // left for it.
    g.drawFittedText (text, box.getX(), box.getY() - 17, box.getWidth(), 15, juce::Justification::centred, 1);
}

void LfoPage::drawTargetLabel (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    g.setFont (editorFont (10.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xc2));
    g.drawFittedText ("CURVE SHAPING", area.withHeight (std::min (area.getHeight(), 18)), juce::Justification::centred, 1);
}

// The preview moves with the Rate knob and the clock alone; nothing of the engine is read.
void LfoPage::drawWaveformDisplay (juce::Graphics& g, int lfo, double nowMilliseconds)
{
    const auto value = [this, lfo] (LfoSlot slot) { return (float) getLfoKnob (lfo, slot).slider.getValue(); };

    // The Rate value is read as hertz, and the phase is the fraction of elapsed cycles. For
    // example, 0.5 Hz at 3,500 ms gives 1.75 cycles, so the dot sits at 0.75.
    const double rateHz = juce::jlimit (0.001f, 20.0f, value (rate));
    double motionPhase = std::fmod (rateHz * (nowMilliseconds * 0.001), 1.0);
    // fmod keeps the sign of its input, so a negative time would otherwise produce a negative
    // phase.
    if (motionPhase < 0.0)
        motionPhase += 1.0;

    // A box with nothing selected gives index -1, which LfoCurve clamps to shape 0, the sine.
    drawLfoShapePreview (g, displayAreas[(size_t) lfo], shapeBoxes[(size_t) lfo].getSelectedItemIndex(),
                         value (phase), value (smooth), value (bend), value (bias), value (depth),
                         (float) motionPhase, "LFO " + juce::String (lfo + 1), juce::Colour (panelTable[(size_t) lfo].accent));
}

void LfoPage::timerCallback()
{
    // A hidden page skips both the modulation-display work and the repaint.
    if (! isShowing())
        return;

    for (auto& knob : knobs)
        settleModulationDisplay (*knob);

    // Repaints the whole page on each tick so the previews animate.
    repaint();
}
