/*
 * Builds the string and envelope page from a table of knobs, each tied to a parameter id and a
 * panel, and shows two envelope graphs over four panels plus two animated string pictures. The
 * constructor creates and binds every knob in table order. resized places the four panels and
 * their knob rows, and keeps the third envelope graph and the hidden rows out of view. A 50 ms
 * timer settles the knobs' modulation displays and repaints while the page is showing. paint draws
 * the backdrop frames, then the string cards, which read the RawParameter members each time they
 * draw.
 */
#include "editor/pages/EnvPage.h"
#include "editor/EditorFont.h"
#include "editor/pages/ModulationDisplay.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageGrid.h"
#include "editor/pages/PagePainting.h"
#include "editor/pages/SevenStepChoice.h"
#include "editor/pages/PlacedKnobTable.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Panels that own a knob row on the page; rows marked hidden stay bound to their parameters but
// are never passed to a knob-row layout.
enum class Panel
{
    core,
    resonance,
    amp,
    filter,
    hidden
};

using KnobRow = PlacedKnobRow<Panel>;

// Each row gives a label, parameter id, display style, colour, panel and slot within that panel's
// row. Row i is bound to knobs[i], so reordering rows changes which knob drives which parameter,
// and row 0 must stay the mode knob.
const std::array<KnobRow, EnvPage::numKnobs> knobTable { {
    { "Mode",        "drift",                  PageKnob::stringMode, 0xffebc27c, Panel::core, 1 },
    { "Attack",      "attack",                 PageKnob::time,       0xffe69d54, Panel::amp, 1 },
    { "Decay",       "decay",                  PageKnob::time,       0xffdf9851, Panel::amp, 2 },
    { "Sustain",     "sustain",                PageKnob::percent,    0xffe1a970, Panel::amp, 3 },
    { "Release",     "release",                PageKnob::time,       0xffdb9550, Panel::amp, 4 },
    { "Velocity",    "velocityToAmp",          PageKnob::percent,    0xffe9c07c, Panel::amp, 5 },
    { "Attack",      "env2Attack",             PageKnob::time,       0xffdc9650, Panel::filter, 1 },
    { "Decay",       "env2Decay",              PageKnob::time,       0xffebb762, Panel::filter, 2 },
    { "Sustain",     "env2Sustain",            PageKnob::percent,    0xffe9c07c, Panel::filter, 3 },
    { "Release",     "env2Release",            PageKnob::time,       0xffe6b460, Panel::filter, 4 },
    { "Amount",      "filterEnvAmount",        PageKnob::percent,    0xffe59c54, Panel::filter, 5 },
    { "Velocity",    "velocityToFilter",       PageKnob::percent,    0xffdb9550, Panel::filter, 6 },
    { "Bright",      "env2Amount",             PageKnob::percent,    0xffe9c07c, Panel::filter, 7 },
    { "Rise",        "env2Rate",               PageKnob::percent,    0xffe9c07c, Panel::filter, 8 },
    { "Res Attack",  "env3Attack",             PageKnob::time,       0xffe7ae72, Panel::hidden, 0 },
    { "Res Decay",   "env3Decay",              PageKnob::time,       0xffe5ac71, Panel::hidden, 0 },
    { "Res Hold",    "env3Sustain",            PageKnob::percent,    0xffe0a86f, Panel::hidden, 0 },
    { "Res Release", "env3Release",            PageKnob::time,       0xffe0a96f, Panel::hidden, 0 },
    { "Body Send",   "env3Amount",             PageKnob::percent,    0xffe9c07c, Panel::hidden, 0 },
    { "Body Rate",   "env3Rate",               PageKnob::percent,    0xffe9c07c, Panel::hidden, 0 },
    { "Damping",     "halvoStringDamping",     PageKnob::percent,    0xffdf9851, Panel::core, 2 },
    { "Stiff",       "halvoStringStiffness",   PageKnob::percent,    0xffe6ad71, Panel::core, 3 },
    { "Sympathy",    "halvoStringSympathetic", PageKnob::percent,    0xffebc27c, Panel::resonance, 1 },
    { "Body Send",   "halvoStringBodySend",    PageKnob::percent,    0xffe3b25f, Panel::resonance, 2 },
    { "Dual",        "halvoStringDual",        PageKnob::percent,    0xffe6ad71, Panel::core, 4 },
    { "Harmonic",    "halvoStringHarmonic",    PageKnob::percent,    0xffe9c07c, Panel::core, 5 },
    { "Bow",         "halvoStringBow",         PageKnob::percent,    0xffe0a86f, Panel::resonance, 3 },
    { "Overtone",    "halvoStringOvertone",    PageKnob::percent,    0xffecc37c, Panel::resonance, 4 },
} };

// The "drift" row, which works as the seven-step string-mode selector and shows no modulation
// display.
constexpr int modeKnobRow = 0;

// Index order matches the result of sevenStepIndex on the drift value and also indexes
// stringModeNames, so entries must not be reordered.
enum StringMode
{
    pure,
    dualMode,
    harmonicMode,
    bowed,
    damped,
    bass,
    overtoneMode
};


// One look shared by both string display cards.
const DisplayCardLook cardLook { 0.07f, 0.042f, 0.032f, 0.034f, 0x3b };

// The card sits 16 px in from the panel's left edge, below a header gap of at most 30 px, and is
// always 100 px high. For example, a 300×300 panel at the origin gives a card at (16, 42), 268
// wide.
juce::Rectangle<float> displayCardArea (juce::Rectangle<int> panel)
{
    return juce::Rectangle<int> (panel.getX() + 16, panel.getY() + 12 + std::min (30, std::max (panel.getHeight() - 20, 0)),
                                 std::max (panel.getWidth() - 24, 8) - 8, 100)
        .toFloat();
}

// Scales the drawn string's swing for each mode. Pure, dual and harmonic fall to the default of
// 1.0, and damped draws at about half height.
float modeGain (int mode)
{
    switch (mode)
    {
        case bowed:        return 1.25f;
        case damped:       return 0.55f;
        case bass:         return 0.72f;
        case overtoneMode: return 1.15f;
        default:           return 1.0f;
    }
}

} // namespace

// The RawParameter defaults are used only by the drawings; the knobs take their values through the
// binding.
EnvPage::EnvPage (QuorindHalvoAudioProcessor& p)
    : processor (p),
      ampGraph (p, "AMP ADSR", juce::Colour (0xffe69d54), 0, "attack", "decay", "sustain", "release"),
      filterGraph (p, "FILTER ADSR", juce::Colour (0xffdf9851), 1, "env2Attack", "env2Decay", "env2Sustain", "env2Release"),
      resonanceGraph (p, "RESONANCE / BODY SEND ADSR", juce::Colour (0xffe6ad71), 2, "env3Attack", "env3Decay",
                      "env3Sustain", "env3Release"),
      knobs (makePageKnobs (knobTable)),
      binding (p.parameterState),
      drift (p.parameterState, "drift", 0.5f),
      damping (p.parameterState, "halvoStringDamping", 0.34f),
      stiffness (p.parameterState, "halvoStringStiffness", 0.36f),
      dual (p.parameterState, "halvoStringDual", 0.25f),
      harmonic (p.parameterState, "halvoStringHarmonic", 0.3f),
      sympathetic (p.parameterState, "halvoStringSympathetic", 0.3f),
      bodySend (p.parameterState, "halvoStringBodySend", 0.35f),
      bow (p.parameterState, "halvoStringBow", 0.18f),
      overtone (p.parameterState, "halvoStringOvertone", 0.3f)
{
    setOpaque (false);

    // The graphs are added before the knobs, so the knobs sit above them in z-order.
    for (auto* graph : { &ampGraph, &filterGraph, &resonanceGraph })
        addAndMakeVisible (*graph);
    for (auto& knob : knobs)
        addAndMakeVisible (knob);
    for (auto& knob : knobs)
        knob.setCompact();

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        binding.bindKnob (knobTable[i].parameterId, knobs[i]);
        // Only the mode row is turned into a seven-step knob. Its binding is made on the line
        // above, so the knob is bound before it is stepped.
        if ((int) i == modeKnobRow)
            makeSevenStepKnob (knobs[i]);
    }

    // 50 ms gives about 20 animation and modulation updates a second.
    startTimer (50);
}

EnvPage::~EnvPage()
{
    // The timer is stopped before the binding is released, so no callback runs against released
    // knobs.
    stopTimer();
    binding.release();
}

void EnvPage::resized()
{
    // The backdrop's cached frames depend on the panel areas assigned below.
    backdrop.invalidate();
    const auto panels = pagePanelGrid (getWidth(), getHeight());
    stringCoreArea = panels[0];
    stringResonanceArea = panels[1];
    ampArea = panels[2];
    filterArea = panels[3];
    // The resonance envelope gets no area, so its graph is never placed.
    resonanceEnvelopeArea = {};

    // The string panels keep their top 134 px (and 8 more) for the display card.
    const auto layOutStringPanel = [this] (juce::Rectangle<int> panel, Panel which, int maxWidth)
    {
        const int bodyX = panel.getX() + 18, bodyW = std::max (panel.getWidth() - 36, 0);
        const int bodyBottom = panel.getY() + 10 + std::max (panel.getHeight() - 20, 0);
        // Worked example: a panel 300 high gives 280 inner, 146 after the card, 138 after the gap,
        // and a knob height capped at 108.
        int rest = std::max (std::max (panel.getHeight() - 20, 0) - 134, 0);
        rest -= std::min (rest, 8);
        const int knobHeight = std::min (rest, 108);
        placeKnobRow (knobsInPanel (knobs, knobTable, which), bodyX, bodyW, bodyBottom - knobHeight, knobHeight, maxWidth);
    };

    // Splits the inset body into a 30 px header, a graph band of up to half the rest (at most 104
    // px), an 8 px gap, and a knob row of at most 108 px pinned to the body's bottom.
    const auto layOutEnvelopePanel = [this] (juce::Rectangle<int> panel, Panel which, EnvelopeGraph& graph, int maxWidth)
    {
        const auto body = panel.reduced (10);
        const int header = std::min (30, body.getHeight());
        int rest = body.getHeight() - header;
        // For a body 260 high, rest is 230, the band is 104 and the graph gets 100. That leaves
        // 126, then 118 after the gap, so the knob row is 108.
        const int graphBand = std::min (rest / 2, 104);
        graph.setBounds (body.getX() + 4, body.getY() + header + 2, std::max (body.getWidth() - 8, 0), std::max (graphBand - 4, 0));
        rest -= graphBand;
        rest -= std::min (rest, 8);
        const int knobHeight = std::min (rest, 108);
        placeKnobRow (knobsInPanel (knobs, knobTable, which), body.getX() + 4, std::max (body.getWidth() - 8, 0),
                      body.getBottom() - knobHeight, knobHeight, maxWidth);
    };

    // The last argument caps each knob's width, so the panels with fewer knobs get wider knobs.
    layOutStringPanel (stringCoreArea, Panel::core, 88);
    layOutStringPanel (stringResonanceArea, Panel::resonance, 104);
    layOutEnvelopePanel (ampArea, Panel::amp, ampGraph, 86);
    layOutEnvelopePanel (filterArea, Panel::filter, filterGraph, 62);

    // The resonance graph and the rows in the hidden panel are kept out of view each time the
    // layout runs, and only the amp and filter graphs are shown.
    hideControl (resonanceGraph);
    showOnlyPlacedKnobs (knobs, knobTable, Panel::hidden);
    ampGraph.setVisible (true);
    filterGraph.setVisible (true);
}

void EnvPage::timerCallback()
{
    if (! isShowing())
        return;

    // The mode knob is skipped because it is a stepped selector rather than a modulated value.
    for (size_t i = 0; i < knobs.size(); ++i)
        if ((int) i != modeKnobRow)
            settleModulationDisplay (knobs[i]);

    if (isShowing())
    {
        ampGraph.repaint();
        filterGraph.repaint();
        resonanceGraph.repaint();
        repaint();
    }
}

void EnvPage::paint (juce::Graphics& g)
{
    // The lambda draws only the layout-dependent frames and titles; parameter-driven drawing
    // happens after it on every paint.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& still)
    {
        still.setColour (juce::Colour (0x14000000));
        still.fillRect (getLocalBounds());
        drawModule (still, stringCoreArea, "STRING CORE", "Mode, damping, stiffness and motion", juce::Colour (0xffebc27c));
        drawModule (still, stringResonanceArea, "STRING RESONANCE", "Dual string, harmonics, bow and body send", juce::Colour (0xffe6ad71));
        drawModule (still, ampArea, "AMP ADSR", "Pluck / strike amplitude envelope", juce::Colour (0xffe69d54));
        drawModule (still, filterArea, "FILTER", "Damping, brightness and velocity response", juce::Colour (0xffdf9851));
    });

    // Seconds from the high-resolution counter drive the string and wave phases, so the animation
    // runs at real-time speed whatever the repaint rate.
    const auto t = (float) (juce::Time::getMillisecondCounterHiRes() * 0.001);
    paintStringCore (g, t);
    paintStringResonance (g, t);
}

// Draws the string-core card: the mode name with a drift bar on the left, and on the right one or
// two strings between two posts, with extras for the harmonic, overtone and bowed modes.
void EnvPage::paintStringCore (juce::Graphics& g, float t) const
{
    const float driftValue = drift.unit(), dampingValue = damping.unit(), stiff = stiffness.unit();
    const float dualValue = dual.unit(), harmonicValue = harmonic.unit();
    const int mode = sevenStepIndex (driftValue);
    const float gain = modeGain (mode);

    // The card's level mixes harmonics, stiffness and inverse damping. At the defaults (0.3, 0.36,
    // 0.34) it is 0.072 + 0.130 + 0.145 ≈ 0.35.
    const auto plot = drawDisplayCard (g, displayCardArea (stringCoreArea), juce::Colour (0xffebc27c),
                                       0.24f * harmonicValue + 0.36f * stiff + 0.22f * (1.0f - dampingValue), cardLook);
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    // A collapsed plot area draws nothing beyond the card itself.
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    // The label column takes 34% of the plot, never more than 156 px.
    const float labelWidth = std::min (pw, std::min (0.34f * pw, 156.0f));
    {
        auto column = juce::Rectangle<float> (px, py, labelWidth, ph);
        const auto nameBox = column.removeFromTop (std::min (column.getHeight(), 22.0f));
        const auto captionBox = column.removeFromTop (std::min (column.getHeight(), 16.0f));
        // The drift bar is the bottom 12 px of the column trimmed to 6 px high, and it fills in
        // proportion to the raw drift value rather than the stepped mode.
        const auto bar = column.removeFromBottom (std::min (column.getHeight(), 12.0f)).reduced (0.0f, 3.0f);

        g.setFont (editorFont (15.0f));
        g.setColour (juce::Colour (0xd6ffffff));
        g.drawText (stringModeNames[mode], nameBox.toNearestInt(), juce::Justification::centredLeft, false);
        g.setFont (editorFont (10.8f));
        g.setColour (juce::Colour (0xbdebc27c));
        g.drawText ("STRING MODE", captionBox.toNearestInt(), juce::Justification::centredLeft, false);

        g.setColour (juce::Colour (0x1febc27c));
        g.fillRoundedRectangle (bar, 4.0f);
        g.setColour (juce::Colour (0x8aebc27c));
        g.fillRoundedRectangle (bar.withWidth (std::max (0.0f, driftValue * labelWidth)), 4.0f);
    }

    const float gap = std::min (pw - labelWidth, 8.0f);
    const float rx = px + labelWidth + gap, rw = pw - labelWidth - gap;
    const float cx = rx + rw / 2.0f, cy = py + ph / 2.0f;
    // The string spans 82% of the right area, widening to 89% at full stiffness.
    const float length = (0.82f + 0.07f * stiff) * rw;
    const float x0 = cx - length / 2.0f;
    // Stiffness and a higher mode index speed the main wave, while the second partial runs
    // backwards at 0.42 times that phase.
    const float phase1 = (0.62f + 0.8f * stiff + 0.035f * (float) mode) * t;
    const float phase2 = -0.42f * phase1;
    const float k1 = 1.0f + 2.2f * driftValue;
    const float k2 = 3.0f + 6.0f * harmonicValue + 0.18f * (float) mode;
    // At damping 0.34, harmonic 0.3 and gain 1 with a 60 px plot, the amplitude is (0.055 + 0.0693
    // + 0.0156) × 60 ≈ 8.4 px.
    const float amplitude = (0.055f + 0.105f * (1.0f - dampingValue) + 0.052f * harmonicValue) * ph * gain;
    const auto twoPi = juce::MathConstants<float>::twoPi;

    // Two strings are drawn in dual mode or whenever dual exceeds 0.18, so the 0.25 default shows
    // two strings in any mode.
    const bool twoStrings = mode == dualMode || dualValue > 0.18f;
    const float split = 5.0f + 0.12f * dualValue * ph;
    g.setColour (juce::Colour (0xffebc27c).withAlpha (0.18f + 0.19f * stiff + 0.08f * harmonicValue));
    const auto stroke = mitredStroke (1.3f + 0.9f * stiff - (mode == damped ? 0.2f : 0.0f));
    const std::vector<float> offsets = twoStrings ? std::vector<float> { -split, split } : std::vector<float> { 0.0f };
    for (float offset : offsets)
    {
        juce::Path string;
        string.preallocateSpace (3 * 80);
        for (int i = 0; i < 80; ++i)
        {
            const float u = (float) i / 79.0f;
            // The sin(πu) envelope brings the curve to cy + offset at both ends, so each string
            // stays anchored at the posts.
            float y = cy + offset
                      + amplitude * std::sin (juce::MathConstants<float>::pi * u)
                            * (std::sin (twoPi * u * k1 + phase1) + 0.42f * harmonicValue * std::sin (twoPi * u * k2 + phase2));
            // Bowed mode tilts the string upward toward its right end by up to 9% of the plot
            // height, and bass mode lowers the whole string.
            if (mode == bowed)
                y -= u * ph * (0.05f + 0.04f * harmonicValue);
            else if (mode == bass)
                y += 0.08f * ph;
            if (i == 0)
                string.startNewSubPath (x0 + u * length, y);
            else
                string.lineTo (x0 + u * length, y);
        }
        g.strokePath (string, stroke);
    }

    // The posts grow taller and wider with stiffness and stand further out from the string ends as
    // damping rises.
    const float postHeight = (0.38f + 0.18f * stiff) * ph, postWidth = 7.0f + 5.0f * stiff;
    const float postDistance = 10.0f + 8.0f * dampingValue;
    g.setColour (juce::Colour (0xffebc27c).withAlpha (0.16f + 0.13f * stiff));
    g.fillRoundedRectangle (x0 - postDistance, cy - postHeight / 2.0f, postWidth, postHeight, 3.0f);
    g.fillRoundedRectangle (x0 + length + postDistance - postWidth, cy - postHeight / 2.0f, postWidth, postHeight, 3.0f);

    // Five dots spread evenly over the middle 72% of the string, placed above it, with diameter
    // growing with harmonics and slightly with each index.
    if (mode == harmonicMode || mode == overtoneMode)
    {
        g.setColour (juce::Colour (0xffefce96).withAlpha (0.14f + 0.2f * harmonicValue));
        for (int k = 0; k < 5; ++k)
        {
            const float d = 2.0f + 4.0f * harmonicValue + 0.15f * (float) k;
            const float x = cx - 0.36f * length + 0.72f * length * (float) k / 4.0f;
            g.fillEllipse (x - d / 2.0f, cy - 0.24f * ph - d / 2.0f, d, d);
        }
    }

    // In bowed mode a diagonal stroke crosses the right area from lower left to upper right.
    if (mode == bowed)
    {
        g.setColour (juce::Colour (0xffeecb8f).withAlpha (0.16f + 0.12f * harmonicValue));
        strokeLine (g, { rx + 0.18f * rw, py + 0.82f * ph }, { rx + 0.84f * rw, py + 0.18f * ph }, mitredStroke (1.3f + harmonicValue));
    }
}

// Draws the resonance card: five nested ellipses whose size, offset and stroke follow the four
// resonance parameters, with a travelling wave across the full plot width.
void EnvPage::paintStringResonance (juce::Graphics& g, float t) const
{
    const float sympathy = sympathetic.unit(), send = bodySend.unit(), bowValue = bow.unit(), over = overtone.unit();
    // Weights sum to 1.02, so the card level can slightly exceed 1 when every parameter is at
    // full.
    const auto plot = drawDisplayCard (g, displayCardArea (stringResonanceArea), juce::Colour (0xffe6ad71),
                                       0.3f * sympathy + 0.24f * send + 0.3f * over + 0.18f * bowValue, cardLook);
    const float qx = plot.getX(), qy = plot.getY(), qw = plot.getWidth(), qh = plot.getHeight();
    if (qw <= 0.0f || qh <= 0.0f)
        return;

    const float cx = qx + qw / 2.0f, cy = qy + qh / 2.0f;
    g.setColour (juce::Colour (0xffe6ad71).withAlpha (0.06f + 0.035f * send + 0.055f * over));
    for (int k = 0; k < 5; ++k)
    {
        const float f = (float) k / 4.0f;
        // Ring k grows from 14% of the width at k = 0 to up to 34% at k = 4 as sympathy rises, and
        // the vertical radii grow with overtone.
        const float radiusX = (0.14f + f * (0.12f + 0.08f * sympathy)) * qw;
        const float radiusY = (0.11f + f * (0.09f + 0.08f * over)) * qh;
        // Body send fans the rings sideways, moving centres from −0.15 to +0.15 of the width times
        // send.
        const float centreX = cx + (f - 0.5f) * 0.3f * send * qw;
        g.drawEllipse (centreX - radiusX, cy - radiusY, 2.0f * radiusX, 2.0f * radiusY, 1.0f + 0.9f * bowValue);
    }

    juce::Path wave;
    wave.preallocateSpace (3 * 60);
    for (int i = 0; i < 60; ++i)
    {
        const float u = (float) i / 59.0f;
        // The wave has 1 to 5 cycles across the plot as overtone goes from 0 to 1, and body send
        // tilts it upward toward the right by up to 13% of the height.
        const float y = cy + qh * (0.035f + 0.1f * bowValue) * std::sin (juce::MathConstants<float>::twoPi * u * (1.0f + 4.0f * over) + 0.7f * t)
                        - 0.13f * send * qh * u;
        if (i == 0)
            wave.startNewSubPath (qx + u * qw, y);
        else
            wave.lineTo (qx + u * qw, y);
    }
    g.setColour (juce::Colour (0xffeaba88).withAlpha (0.16f + 0.2f * bowValue + 0.12f * over));
    g.strokePath (wave, mitredStroke (1.3f + 1.2f * bowValue));
}
