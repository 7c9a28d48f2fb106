/*
 * Builds the effects page from two tables: knobTable gives each knob's label, parameter, kind,
 * colour, section and restriction group, and sectionTable gives each of six sections its toggle,
 * panel text, accent, toggle width, first-row knob count and restriction group. The constructor
 * creates and binds controls from these tables, resized lays out a 3-by-2 grid of panels and fills
 * each with its section's knobs in table order, and a 33 ms timer, while the page shows,
 * re-applies performance-mode restrictions and settles modulation displays. Panel artwork is drawn
 * through a backdrop that resized invalidates.
 */
#include "editor/pages/FxPage.h"
#include "editor/PerformanceModeControl.h"
#include "editor/pages/ModulationDisplay.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageKnobTable.h"
#include "processor/PluginProcessor.h"

namespace
{
using Group = FxRestrictionGroup;
// The restriction group used by most knobs and toggles here; the reverb rows use their own.
constexpr auto saver = Group::saverSection;
} // namespace

// Within a section, row order is layout order: resized gives the first knobsInFirstRow of a
// section's rows to the top row and the rest to the second, so chorus splits 2+2, ensemble 3+2,
// dimension 3+3, delay 2+2, reverb 3+2 and glass/glow 4+4. Reverb Type carries the reverbType
// group and the other reverb knobs reverbLevel.
const std::array<FxPage::KnobSpec, FxPage::numKnobs> FxPage::knobTable {{
    { "Amount",   "chorusAmount",    PageKnob::percent,    0xffeca056, chorus,    saver },
    { "Rate",     "chorusRate",      PageKnob::rate,       0xffea9f55, chorus,    saver },
    { "Depth",    "chorusDepth",     PageKnob::percent,    0xffe89e55, chorus,    saver },
    { "Mix",      "chorusMix",       PageKnob::percent,    0xffe6ad71, chorus,    saver },
    { "Amount",   "ensembleAmount",  PageKnob::percent,    0xffd9944f, ensemble,  saver },
    { "Rate",     "ensembleRate",    PageKnob::rate,       0xffdc9650, ensemble,  saver },
    { "Depth",    "ensembleDepth",   PageKnob::percent,    0xffe0a96f, ensemble,  saver },
    { "Spread",   "ensembleSpread",  PageKnob::percent,    0xffe3ab70, ensemble,  saver },
    { "Mix",      "ensembleMix",     PageKnob::percent,    0xffe5ac71, ensemble,  saver },
    { "Amount",   "dimensionAmount", PageKnob::percent,    0xffeca056, dimension, saver },
    { "Rate",     "dimensionRate",   PageKnob::rate,       0xffeca056, dimension, saver },
    { "Depth",    "dimensionDepth",  PageKnob::percent,    0xffeca056, dimension, saver },
    { "Spread",   "dimensionSpread", PageKnob::percent,    0xffe8ae72, dimension, saver },
    { "Tone",     "dimensionTone",   PageKnob::percent,    0xffe6ad71, dimension, saver },
    { "Mix",      "dimensionMix",    PageKnob::percent,    0xffe8ae72, dimension, saver },
    { "Type",     "delayType",       PageKnob::delayType,  0xffe6ad71, delay,     saver },
    { "Time",     "delayTime",       PageKnob::time,       0xffe6ad71, delay,     saver },
    { "Feedback", "delayFeedback",   PageKnob::percent,    0xffe5ac71, delay,     saver },
    { "Mix",      "delayMix",        PageKnob::percent,    0xffe3ab70, delay,     saver },
    { "Type",     "reverbType",      PageKnob::reverbType, 0xffe29952, reverb,    Group::reverbType },
    { "Amount",   "reverbAmount",    PageKnob::percent,    0xffe39a53, reverb,    Group::reverbLevel },
    { "Size",     "reverbSize",      PageKnob::percent,    0xffe09852, reverb,    Group::reverbLevel },
    { "Damp",     "reverbDamp",      PageKnob::percent,    0xffda944f, reverb,    Group::reverbLevel },
    { "Mix",      "reverbMix",       PageKnob::percent,    0xffe1a970, reverb,    Group::reverbLevel },
    { "Glass",    "sparkleAmount",   PageKnob::percent,    0xffebc27c, glassGlow, saver },
    { "Color",    "sparkleColor",    PageKnob::percent,    0xffeec47d, glassGlow, saver },
    { "Motion",   "sparkleMotion",   PageKnob::percent,    0xffe1a970, glassGlow, saver },
    { "S Mix",    "sparkleMix",      PageKnob::percent,    0xffedc37d, glassGlow, saver },
    { "Glow",     "glowAmount",      PageKnob::percent,    0xffeaaf73, glassGlow, saver },
    { "Warmth",   "glowWarmth",      PageKnob::percent,    0xffe6bf7a, glassGlow, saver },
    { "Bloom",    "glowBloom",       PageKnob::percent,    0xffeaaf73, glassGlow, saver },
    { "G Mix",    "glowMix",         PageKnob::percent,    0xffe4ab70, glassGlow, saver },
}};

// Rows are looked up by section value and by toggle index, so row order is section order. Columns:
// toggle text, toggle parameter ID, panel title and subtitle, accent, toggle width in pixels,
// knobs in the first row, and the toggle's restriction group.
const std::array<FxPage::SectionSpec, FxPage::numSections> FxPage::sectionTable {{
    { "CHORUS",     "chorus",             "CHORUS",       "CLASSIC MODULATION",         0xffeca056, 112, 2, saver },
    { "ENSEMBLE",   "ensemble",           "ENSEMBLE",     "RICH MULTI-VOICE WIDTH",     0xffd9944f, 112, 3, saver },
    { "DIMENSION",  "dimension",          "DIMENSION",    "MICRO-DELAY WIDTH ENGINE",   0xffeca056, 112, 3, saver },
    { "DELAY",      "delayEnabled",       "DELAY",        "ECHO AND FEEDBACK SPACE",    0xffe6ad71, 112, 2, saver },
    { "REVERB",     "reverb",             "REVERB",       "BODY SPACE DESIGN",          0xffe29952, 112, 3, Group::reverbLevel },
    { "GLASS/GLOW", "sparkleGlowEnabled", "GLASS & GLOW", "RESONANT BRIGHTNESS ENGINE", 0xffebc27c, 132, 4, saver },
}};

FxPage::FxPage (QuorindHalvoAudioProcessor& p)
    : processor (p), binding (p.parameterState)
{
    setOpaque (false);

    for (size_t s = 0; s < toggles.size(); ++s)
        configurePageButton (toggles[s], sectionTable[s].toggleText, "effect-toggle", true);

    knobs = addCompactKnobs (*this, knobTable);

    for (auto& toggle : toggles)
        addAndMakeVisible (toggle);

    // Knobs are bound in table order, then each toggle to its section row's parameter ID; the
    // destructor calls binding.release before the controls go away.
    bindKnobTable (binding, knobTable, knobs);

    for (size_t s = 0; s < toggles.size(); ++s)
        binding.bindButton (sectionTable[s].parameterId, toggles[s]);

    // About 30 ticks a second.
    startTimer (33);
}

FxPage::~FxPage()
{
    // The timer stops first so no callback touches controls while the binding is released and the
    // toggles' look-and-feel is cleared.
    stopTimer();
    binding.release();

    for (auto& toggle : toggles)
        toggle.setLookAndFeel (nullptr);
}

void FxPage::updatePerformanceModeRestrictions()
{
    // Read on every tick, so a mode change shows within one timer period.
    const int mode = readPerformanceMode (processor.parameterState);

    const auto restrict = [] (juce::Component& control, ControlRestriction restriction)
    {
        control.setEnabled (restriction.enabled);
        control.setAlpha (restriction.alpha);
        control.repaint();
    };

    // The glass and glow section is set before the reverb, whose controls stay usable longest.
    for (const auto section : { chorus, ensemble, dimension, delay, glassGlow, reverb })
    {
        // A toggle's restriction comes from its section row and each knob's from its own row, so
        // controls of one section can differ, as reverb Type does from the other reverb knobs.
        restrict (toggles[(size_t) section], fxRestrictionFor (sectionTable[(size_t) section].toggleRestriction, mode));

        for (size_t k = 0; k < knobs.size(); ++k)
            if (knobTable[k].section == section)
                restrict (*knobs[k], fxRestrictionFor (knobTable[k].restriction, mode));
    }
}

void FxPage::resized()
{
    // The backdrop depends on the section areas computed below, so it must be redrawn after any
    // resize.
    backdrop.invalidate();
    auto area = getLocalBounds().reduced (18);
    // The two rows split the height left after a 10 px gap; an odd pixel goes to the bottom row,
    // e.g. 565 px gives 277 and 278.
    auto topRow = area.removeFromTop ((area.getHeight() - 10) / 2);
    area.removeFromTop (10);
    auto bottomRow = area;

    // Three columns with 10 px gutters; the third takes the remainder, e.g. 964 px gives 314, 314
    // and 316.
    const int column = (topRow.getWidth() - 20) / 3;
    const auto splitRow = [column] (juce::Rectangle<int> row)
    {
        std::array<juce::Rectangle<int>, 3> cells;
        cells[0] = row.removeFromLeft (column);
        row.removeFromLeft (10);
        cells[1] = row.removeFromLeft (column);
        row.removeFromLeft (10);
        cells[2] = row;
        return cells;
    };

    const auto top = splitRow (topRow);
    const auto bottom = splitRow (bottomRow);
    // Index s is section s: the top row holds chorus, ensemble and dimension, the bottom delay,
    // reverb and glass/glow.
    sectionAreas = { top[0], top[1], top[2], bottom[0], bottom[1], bottom[2] };

    for (size_t s = 0; s < sectionAreas.size(); ++s)
    {
        const auto& panel = sectionAreas[s];
        // Content is inset 12 px at the sides and 34 px top and bottom, leaving room for the
        // module's title and subtitle.
        juce::Rectangle<int> content (panel.getX() + 12, panel.getY() + 34,
                                      std::max (panel.getWidth() - 24, 0), std::max (panel.getHeight() - 68, 0));

        auto header = content.removeFromTop (26);
        toggles[s].setBounds (header.removeFromRight (sectionTable[s].toggleWidth));
        content.removeFromTop (4);

        std::array<juce::Rectangle<int>, 2> rows;
        rows[0] = content.removeFromTop ((content.getHeight() - 4) / 2);
        content.removeFromTop (4);
        rows[1] = content;

        std::vector<PageKnob*> sectionKnobs;
        for (size_t k = 0; k < knobs.size(); ++k)
            if (knobTable[k].section == (Section) s)
                sectionKnobs.push_back (knobs[k].get());

        // The first row takes knobsInFirstRow of the section's knobs and the second row takes the
        // rest.
        const int firstRowCount = sectionTable[s].knobsInFirstRow;
        for (int r = 0; r < 2; ++r)
        {
            const int begin = r == 0 ? 0 : firstRowCount;
            const int count = r == 0 ? firstRowCount : (int) sectionKnobs.size() - firstRowCount;
            auto row = rows[(size_t) r];
            // Equal widths with 4 px gaps: a 290 px row of three gives (290 − 8) / 3 = 94 px each.
            const int width = (row.getWidth() - 4 * (count - 1)) / count;

            for (int i = 0; i < count; ++i)
            {
                auto* knob = sectionKnobs[(size_t) (begin + i)];
                // The last knob takes what is left of the row, so integer rounding never leaves a
                // gap at the right.
                if (i == count - 1)
                {
                    knob->setBounds (row);
                }
                else
                {
                    knob->setBounds (row.removeFromLeft (width));
                    row.removeFromLeft (4);
                }
            }
        }
    }
}

void FxPage::paint (juce::Graphics& g)
{
    // Everything the page itself draws is fixed by its layout.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& layer) { drawBackdrop (layer); });
}

void FxPage::drawBackdrop (juce::Graphics& g) const
{
    // A dark wash over the whole page, then one module panel per section area.
    g.fillAll (juce::Colour (0x14000000));

    for (size_t s = 0; s < sectionAreas.size(); ++s)
        drawModule (g, sectionAreas[s], sectionTable[s].title, sectionTable[s].subtitle,
                    juce::Colour (sectionTable[s].accent), ModuleLook::fx);
}

void FxPage::timerCallback()
{
    // Hidden pages skip both the restriction pass and the modulation displays.
    if (! isShowing())
        return;

    updatePerformanceModeRestrictions();

    for (auto& knob : knobs)
        settleModulationDisplay (*knob);
}
