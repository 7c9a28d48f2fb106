/*
 * Builds the Morph page from a table of knobs for the body, resonance, material and surface
 * parameters, a body-type box and four animated picture cards that sketch what those settings do.
 * The constructor makes the knobs from the table and binds them and the two boxes to the parameter
 * state. resized places each panel's knobs in a bottom row and hides those with no panel. A 33 ms
 * timer, while the page shows, advances one shared animation phase, refreshes the body-type
 * description and repaints. Each paint reads the parameter values afresh and takes a glow and a
 * pulse from the strongest voice to brighten and swell the pictures.
 */
#include "editor/pages/MorphPage.h"
#include "editor/EditorFont.h"
#include "editor/pages/ModulationDisplay.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageGrid.h"
#include "editor/pages/PagePainting.h"
#include "editor/pages/PlacedKnobTable.h"
#include "editor/pages/SevenStepChoice.h"
#include "editor/pages/StrongestVoice.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace
{
// Each value doubles as the index of its area in pagePanelGrid's result, so the order must stay
// bodyModel, resonanceCore, materialBlend, surfaceCharacter. none marks knobs that are bound but
// have no place in any panel's row.
enum class Panel
{
    bodyModel,
    resonanceCore,
    materialBlend,
    surfaceCharacter,
    none
};

using KnobRow = PlacedKnobRow<Panel>;

// One row per knob: label, parameter, value format, colour, panel and a number. Each panel's knobs
// carry the numbers 1 up to its count: six on Body Model, five on Resonance Core and Material
// Blend, four on Surface / Character. Knob i is bound to row i's parameter, so rows can only be
// reordered together with variantRow.
const std::array<KnobRow, MorphPage::numKnobs> knobTable { {
    { "Body Bloom",      "auraAmount",         PageKnob::percent,     0xffe39a53, Panel::none, 0 },
    { "Body Shape",      "auraMorph",          PageKnob::percent,     0xffe09852, Panel::none, 0 },
    { "Bloom Rate",      "auraRate",           PageKnob::rate,        0xffe6bf7a, Panel::none, 0 },
    { "Modal Ring",      "harmonicGlowAmount", PageKnob::percent,     0xffe9c07c, Panel::none, 0 },
    { "Ring Tilt",       "harmonicTilt",       PageKnob::percent,     0xffebc27c, Panel::none, 0 },
    { "Surface Air",     "airTextureAmount",   PageKnob::percent,     0xffe7ae72, Panel::none, 0 },
    { "Glass Color",     "airTextureColor",    PageKnob::percent,     0xffe5ac71, Panel::none, 0 },
    { "Core Motion",     "internalMotion1",    PageKnob::percent,     0xffe39a53, Panel::none, 0 },
    { "Material Motion", "internalMotion2",    PageKnob::percent,     0xffe09852, Panel::none, 0 },
    { "Body Width",      "internalMotion3",    PageKnob::percent,     0xffe7ae72, Panel::none, 0 },
    { "Slow Drift",      "slowDriftAmount",    PageKnob::percent,     0xffe6bf7a, Panel::none, 0 },
    { "Modal Q",         "halvoBodyModalQ",    PageKnob::percent,     0xffebc27c, Panel::resonanceCore, 1 },
    { "Bloom",           "halvoBodyBloom",     PageKnob::percent,     0xffe6ad71, Panel::surfaceCharacter, 1 },
    { "Cavity",          "halvoBodyCavity",    PageKnob::percent,     0xffe3b25f, Panel::materialBlend, 5 },
    { "Shimmer",         "halvoBodyShimmer",   PageKnob::percent,     0xffecc37c, Panel::surfaceCharacter, 2 },
    { "Wood",            "halvoBodyWood",      PageKnob::percent,     0xffe39a53, Panel::materialBlend, 1 },
    { "Glass",           "halvoBodyGlass",     PageKnob::percent,     0xffe7ae72, Panel::materialBlend, 2 },
    { "Metal",           "halvoBodyMetal",     PageKnob::percent,     0xffe9c07c, Panel::materialBlend, 3 },
    { "Dark",            "halvoBodyDark",      PageKnob::percent,     0xffdb9550, Panel::materialBlend, 4 },
    { "Variant",         "halvoBodyVariant",   PageKnob::bodyVariant, 0xffe6ad71, Panel::bodyModel, 1 },
    { "Size",            "halvoBodySize",      PageKnob::percent,     0xffe9c07c, Panel::bodyModel, 2 },
    { "Thick",           "halvoBodyThickness", PageKnob::percent,     0xffe3b25f, Panel::bodyModel, 3 },
    { "Density",         "halvoBodyDensity",   PageKnob::percent,     0xffe7ae72, Panel::bodyModel, 4 },
    { "Reson",           "halvoBodyResonance", PageKnob::percent,     0xffebc27c, Panel::resonanceCore, 2 },
    { "Decay",           "halvoBodyDecay",     PageKnob::percent,     0xffe6ad71, Panel::resonanceCore, 3 },
    { "Spread",          "halvoBodySpread",    PageKnob::percent,     0xffe3b25f, Panel::resonanceCore, 4 },
    { "Damp",            "halvoBodyDamping",   PageKnob::percent,     0xffdb9550, Panel::resonanceCore, 5 },
    { "Knock",           "halvoBodyKnock",     PageKnob::percent,     0xffe39a53, Panel::bodyModel, 5 },
    { "Air",             "halvoBodyAir",       PageKnob::percent,     0xffe7ae72, Panel::surfaceCharacter, 3 },
    { "Warp",            "halvoBodyWarp",      PageKnob::percent,     0xffe9c07c, Panel::surfaceCharacter, 4 },
    { "Drive",           "halvoBodyDrive",     PageKnob::percent,     0xffe6ad71, Panel::bodyModel, 6 },
} };

// Index of the Variant row in knobTable; the constructor turns that knob into a seven-step
// control.
constexpr int variantRow = 19;

// Per-panel sizing for resized: the inner side margin, the largest knob width and height, and an
// extra downward drop in pixels, which only Surface / Character uses, at 4 px.
struct PanelRow
{
    Panel panel;
    int sideMargin, maxKnobWidth, maxKnobHeight, drop;
};

const PanelRow panelRows[] = {
    { Panel::bodyModel, 6, 72, 108, 0 },
    { Panel::resonanceCore, 8, 88, 108, 0 },
    { Panel::materialBlend, 8, 88, 108, 0 },
    { Panel::surfaceCharacter, 8, 104, 120, 4 },
};

// Status texts, one per body type in BodyType order, picked by the rounded morph mode.
const char* const descriptions[] = {
    "WOOD | WARM RESONANT BODY",        "GLASS | CLEAR BRIGHT EDGE",       "METAL | FOCUSED RINGING BODY",
    "HYBRID | BALANCED MATERIAL BLEND", "HOLLOW | OPEN CAVITY RESONANCE",  "DARK BODY | DEEP SMOKED RESONANCE",
    "CRYSTAL | BRIGHT TRANSLUCENT BODY",
};

// Variant names, indexed first by body type and then by the seven-step index of the variant value.
const char* const variantTitles[7][7] = {
    { "THIN SPRUCE", "SOFT WOOD", "MEDIUM WOOD", "HARDWOOD", "DENSE BODY", "AGED WOOD", "CRACKED WOOD" },
    { "FROSTED", "THIN GLASS", "CLEAR GLASS", "BELL GLASS", "CRYSTAL RIM", "ICY PLATE", "SHATTERED" },
    { "DULL PLATE", "BRONZE", "STEEL", "THIN SHEET", "HEAVY PLATE", "RUSTED", "STRESSED" },
    { "WOOD LEAN", "GLASS LEAN", "METAL LEAN", "BALANCED", "HOLLOW MIX", "DARK MIX", "CRYSTAL MIX" },
    { "SMALL CAVITY", "BOX", "BOWL", "TUBE", "DEEP HOLLOW", "OPEN SHELL", "CAVE" },
    { "SMOKED", "SOFT DARK", "MUTED", "BLACK WOOD", "ABSORBED", "DEEP SHADE", "VOID BODY" },
    { "FROSTED", "CLEAR", "PRISM", "LATTICE", "BELL", "BRIGHT EDGE", "ALIEN CRYSTAL" },
};

// Body types in morph mode order. The same index selects from bodyTypeNames, descriptions,
// variantTitles and bodyShapeColours.
enum BodyType
{
    woodType,
    glassType,
    metalType,
    hybridType,
    hollowType,
    darkType,
    crystalType
};

// Outline colours per body type; the hollow entry is never read, because the hollow type draws
// with its own colours.
const juce::uint32 bodyShapeColours[] = { 0xffdd8e4a, 0xffc7e0e0, 0xffd6be8e, 0xffe2a574, 0, 0xff926c5c, 0xffdee2ce };

struct MaterialColumn
{
    const char* letter;
    juce::uint32 colour;
};

// Letter and colour of each material column, in the order paintMaterialCard reads the values:
// wood, glass, metal, dark, cavity.
const MaterialColumn materialColumns[] = {
    { "W", 0xffd88a49 }, { "G", 0xffc4e0e0 }, { "M", 0xffd8be8c }, { "D", 0xff846558 }, { "C", 0xffc0804e },
};

constexpr juce::uint32 modelAccent = 0xffe29a52, resonanceAccent = 0xffe9c07c, materialAccent = 0xffe3b25f,
                       surfaceAccent = 0xffe7ae72;

// One card look for all four pictures: amount 1 gives a start alpha of 0.12 and a late alpha of
// 0.069.
const DisplayCardLook cardLook { 0.075f, 0.045f, 0.035f, 0.034f, 0x3d };

// Builds the outline for a body type centred on (px, py) and sized from dx and dy. Metal gets a
// skewed four-sided plate, crystal an octagon, and every other type an ellipse.
juce::Path bodyOutline (int type, float px, float py, float dx, float dy)
{
    juce::Path shape;
    if (type == metalType)
    {
        shape.startNewSubPath (px - 0.52f * dx, py - 0.34f * dy);
        shape.lineTo (px + 0.45f * dx, py - 0.44f * dy);
        shape.lineTo (px + 0.52f * dx, py + 0.32f * dy);
        shape.lineTo (px - 0.45f * dx, py + 0.44f * dy);
        shape.closeSubPath();
    }
    else if (type == crystalType)
    {
        // Eight points clockwise from the top: on the axes, then the diagonals between them.
        const float diagonal = std::cos (juce::MathConstants<float>::pi / 4.0f);
        // The diagonal points are scaled by cos(pi/4), about 0.707, so the upper right one sits
        // about 0.269 dx right of and 0.262 dy above the centre.
        const juce::Point<float> points[] = {
            { 0.0f, -0.5f * dy }, { 0.38f * dx * diagonal, -0.37f * dy * diagonal }, { 0.54f * dx, 0.0f },
            { 0.38f * dx * diagonal, 0.37f * dy * diagonal }, { 0.0f, 0.5f * dy }, { -0.38f * dx * diagonal, 0.37f * dy * diagonal },
            { -0.54f * dx, 0.0f }, { -0.38f * dx * diagonal, -0.37f * dy * diagonal },
        };
        shape.startNewSubPath (px + points[0].x, py + points[0].y);
        for (size_t i = 1; i < std::size (points); ++i)
            shape.lineTo (px + points[i].x, py + points[i].y);
        shape.closeSubPath();
    }
    else
    {
        shape.addEllipse (centredBox ({ px, py }, dx, dy));
    }
    return shape;
}
} // namespace

// What the loudest voice lends the pictures.
struct MorphPage::Pulse
{
    // Both stay 0 when no voice is found; otherwise paint clamps each to 0..1.
    float glow = 0.0f, pulse = 0.0f;
};

MorphPage::MorphPage (QuorindHalvoAudioProcessor& p)
    : processor (p),
      knobs (makePageKnobs (knobTable)),
      binding (p.parameterState),
      auraRate (p.parameterState, "auraRate", 0.045f),
      materialMotion (p.parameterState, "internalMotion2", 0.1f),
      slowDrift (p.parameterState, "slowDriftAmount", 0.1f),
      morphMode (p.parameterState, "morphMode", 3.0f),
      variant (p.parameterState, "halvoBodyVariant", 0.33f),
      size (p.parameterState, "halvoBodySize", 0.5f),
      thickness (p.parameterState, "halvoBodyThickness", 0.44f),
      density (p.parameterState, "halvoBodyDensity", 0.48f),
      knock (p.parameterState, "halvoBodyKnock", 0.22f),
      drive (p.parameterState, "halvoBodyDrive", 0.2f),
      modalQ (p.parameterState, "halvoBodyModalQ", 0.5f),
      resonance (p.parameterState, "halvoBodyResonance", 0.52f),
      decay (p.parameterState, "halvoBodyDecay", 0.46f),
      spread (p.parameterState, "halvoBodySpread", 0.36f),
      damping (p.parameterState, "halvoBodyDamping", 0.32f),
      wood (p.parameterState, "halvoBodyWood", 0.35f),
      glass (p.parameterState, "halvoBodyGlass", 0.25f),
      metal (p.parameterState, "halvoBodyMetal", 0.25f),
      dark (p.parameterState, "halvoBodyDark", 0.2f),
      cavity (p.parameterState, "halvoBodyCavity", 0.3f),
      bloom (p.parameterState, "halvoBodyBloom", 0.42f),
      shimmer (p.parameterState, "halvoBodyShimmer", 0.28f),
      air (p.parameterState, "halvoBodyAir", 0.3f),
      warp (p.parameterState, "halvoBodyWarp", 0.18f)
{
    setOpaque (false);

    // The body-type box lists bodyTypeNames in order, so item k is morph mode k.
    configurePageComboBox (morphModeBox, makeChoiceList (bodyTypeNames).toStringArray());
    // The page's own names for the resonance characters; items bind to the choices by position.
    configurePageComboBox (auraCharacterBox, { "Octave Resonance", "Sub Body", "Glass Third", "Metal Fifth" });

    for (auto* spare : { &spareButton1, &spareButton2 })
        spare->setVisible (false);
    for (auto* spare : { &spareButton1, &spareButton2 })
        spare->setEnabled (false);

    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0x9effffff));
    statusLabel.setFont (editorFont (11.2f));
    statusLabel.setInterceptsMouseClicks (false, false);

    for (auto& knob : knobs)
        addAndMakeVisible (knob);
    addAndMakeVisible (morphModeBox);
    addAndMakeVisible (auraCharacterBox);
    addAndMakeVisible (statusLabel);

    // Knob i is bound to row i's parameter, and the Variant knob is made seven-step once its
    // binding is in place.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        binding.bindKnob (knobTable[i].parameterId, knobs[i]);
        if ((int) i == variantRow)
            makeSevenStepKnob (knobs[i]);
    }
    binding.bindComboBox ("morphMode", morphModeBox);
    binding.bindComboBox ("auraCharacter", auraCharacterBox);

    // The status text is set once before the first tick.
    updateArchitectureStatus();
    startTimer (33);
}

MorphPage::~MorphPage()
{
    // The timer stops before the bindings are released, and the boxes and spare buttons drop their
    // look-and-feel pointers before the members are destroyed.
    stopTimer();
    binding.release();
    for (auto* box : { &morphModeBox, &auraCharacterBox })
        box->setLookAndFeel (nullptr);
    for (auto* spare : { &spareButton1, &spareButton2 })
        spare->setLookAndFeel (nullptr);
}

// Rounds the morph mode and clamps it to 0..6, so 3.6 shows type 4 and 9 shows type 6. The label
// text changes only when that index changes, not on every tick.
void MorphPage::updateArchitectureStatus()
{
    const int mode = std::clamp (juce::roundToInt (morphMode.get()), 0, 6);
    if (mode != lastStatusMode)
    {
        lastStatusMode = mode;
        statusLabel.setText (descriptions[mode], juce::dontSendNotification);
    }
    for (auto* spare : { &spareButton1, &spareButton2 })
        spare->setVisible (false);
}

void MorphPage::resized()
{
    backdrop.invalidate();
    // pagePanelGrid gives four areas in Panel order; the frames and picture cards are drawn in
    // these.
    const auto panels = pagePanelGrid (getWidth(), getHeight());
    bodyModelArea = panels[0];
    resonanceCoreArea = panels[1];
    materialBlendArea = panels[2];
    surfaceCharacterArea = panels[3];

    {
        // The body-type box sits at a fixed x of 48 and a y of 34 + a + b, where a and b shrink in
        // a short panel. A panel 300 px tall gives a 34, b 54 and y 122; the box is at most 168 px
        // wide.
        const int innerHeight = std::max (0, bodyModelArea.getHeight() - 28);
        const int a = std::min (34, innerHeight);
        const int b = std::min (54, std::max (0, innerHeight - a - 4));
        morphModeBox.setBounds (48, 34 + a + b, std::min (168, std::max (0, bodyModelArea.getWidth() - 60)), 28);
    }

    for (const auto& row : panelRows)
    {
        const auto area = panels[(size_t) row.panel];
        // The 150 px above the row belong to the panel's title and picture.
        const int innerHeight = std::max (0, area.getHeight() - 28);
        // Knobs are as tall as the row allows, up to the panel's limit, and bottom-aligned inside
        // the 14 px margin. For Surface / Character in a panel 320 px tall, an inner height of 292
        // gives knobs 120 px tall starting 190 px below the panel top, drop included.
        const int knobHeight = std::min (row.maxKnobHeight, std::max (0, innerHeight - 150));
        placeKnobRow (knobsInPanel (knobs, knobTable, row.panel), area.getX() + 14 + row.sideMargin, std::max (0, area.getWidth() - 28 - 2 * row.sideMargin),
                      area.getY() + 14 + innerHeight - knobHeight + row.drop, knobHeight, row.maxKnobWidth);
    }

    hideControl (statusLabel);
    hideControl (auraCharacterBox);
    hideControl (spareButton1);
    hideControl (spareButton2);
    showOnlyPlacedKnobs (knobs, knobTable, Panel::none);
    morphModeBox.setVisible (true);
}

void MorphPage::timerCallback()
{
    // Nothing advances while the page is hidden, so the animation resumes where it stopped.
    if (! isShowing())
        return;

    animationPhase = advancedAnimationPhase (animationPhase, auraRate.get(), materialMotion.get(), slowDrift.get());
    updateArchitectureStatus();
    for (auto& knob : knobs)
        settleModulationDisplay (knob);
    repaint();
}

// Each tick adds 0.34 rate + 0.012 + 0.03 motion + 0.018 drift. Rate 0.5 with no motion or drift
// adds 0.182, so the phase reaches the reset point after about 1105 ticks, roughly 36 s at 33 ms.
// The 0.012 term keeps the phase moving even when all three are 0.
float MorphPage::advancedAnimationPhase (float phase, float rate, float motion, float drift)
{
    phase += ((rate * 0.34f + 0.012f) + motion * 0.03f) + drift * 0.018f;
    // Reset rather than wrapped: the pictures' slower terms would jump either way.
    return phase > 201.06194f ? 0.0f : phase;
}

void MorphPage::paint (juce::Graphics& g)
{
    // The still layer holds the dark wash and the four panel frames; resized invalidates it.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& still)
    {
        still.setColour (juce::Colour (0x14000000));
        still.fillRect (getLocalBounds());
        drawModule (still, bodyModelArea, "BODY MODEL", {}, juce::Colour (modelAccent), ModuleLook::titleOnly);
        drawModule (still, resonanceCoreArea, "RESONANCE CORE", {}, juce::Colour (resonanceAccent), ModuleLook::titleOnly);
        drawModule (still, materialBlendArea, "MATERIAL BLEND", {}, juce::Colour (materialAccent), ModuleLook::titleOnly);
        drawModule (still, surfaceCharacterArea, "SURFACE / CHARACTER", {}, juce::Colour (surfaceAccent), ModuleLook::titleOnly);
    });

    // The pictures brighten with the strongest voice in the processor's envelope telemetry;
    // without one, glow and pulse stay 0.
    const auto snapshot = processor.getEnvelopeTelemetrySnapshot();
    const auto loudest = findStrongestVoice (snapshot, 0.72f, 0.18f, 0.10f);
    Pulse pulse;
    if (loudest.index >= 0)
    {
        const auto& voice = snapshot.entries[(size_t) loudest.index];
        // Glow mixes the voice's followers: env2, brightness and filter all at 0.5 give 0.5.
        pulse.glow = juce::jlimit (0.0f, 1.0f, 0.28f * voice.env2 + 0.58f * voice.brightnessFollower + 0.14f * voice.filterFollower);
        // Fade falls from 1 at note-on or release, to about 0.23 after half a second. Pulse is
        // level times (0.55 fade + 0.45): level 0.8 then gives about 0.46, settling towards 0.36
        // as the fade dies.
        const float fade = std::exp (-2.9f * (voice.released ? voice.secondsSinceRelease : voice.secondsSinceNoteOn));
        pulse.pulse = juce::jlimit (0.0f, 1.0f, loudest.level * (0.55f * fade + 0.45f));
    }

    paintBodyModelCard (g, pulse);
    paintResonanceCard (g, pulse);
    paintMaterialCard (g, pulse);
    paintSurfaceCard (g, pulse);

    // The caption is placed from the box's bounds, 17 px above it, so it follows the box wherever
    // resized puts it.
    const auto box = morphModeBox.getBounds();
    g.setFont (editorFont (11.2f));
    g.setColour (juce::Colour (0xf0ffffff));
    g.drawFittedText ("Body Type", { box.getX(), box.getY() - 17, box.getWidth(), 15 }, juce::Justification::centred, 1);
}

void MorphPage::paintBodyModelCard (juce::Graphics& g, const Pulse& voice) const
{
    // Uses the same rounding and clamping as the status text, so picture and label agree.
    const int type = std::clamp (juce::roundToInt (morphMode.get()), 0, 6);
    const float variantValue = variant.unit();
    const int variantIndex = sevenStepIndex (variantValue);
    const float sizeValue = size.unit(), thick = thickness.unit(), dense = density.unit();
    const float knockValue = knock.unit(), driveValue = drive.unit(), pulse = voice.pulse;

    // The card tint follows size, density and drive: all three at 0.5 give an amount of 0.45.
    const auto content = drawDisplayCard (g, panelPictureCardArea (bodyModelArea), juce::Colour (modelAccent),
                                          0.4f * sizeValue + 0.3f * dense + 0.2f * driveValue, cardLook);
    const float cx0 = content.getX(), cy0 = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;

    // The title column takes 42% of the content width, up to 190 px: 126 px of a 300 px card, 190
    // px of a 600 px one. The picture fills what is left after an 8 px gap.
    const float titleWidth = std::min (cw, std::min (0.42f * cw, 190.0f));
    const float titleHeight = std::min (ch, 24.0f);
    g.setFont (editorFont (14.2f));
    g.setColour (juce::Colour (0xd6ffffff));
    // The title is the body type's name in capitals, a slash, and the variant name for that type
    // and step.
    g.drawText (juce::String (bodyTypeNames[type]).toUpperCase() + " / " + variantTitles[type][variantIndex],
                juce::Rectangle<float> (cx0, cy0, titleWidth, titleHeight).toNearestInt(), juce::Justification::centredLeft, false);

    // A variant bar up to 12 px tall at the bottom of the title column, filled in proportion to
    // the variant value.
    const float barRoom = std::min (ch - titleHeight, 12.0f);
    const juce::Rectangle<float> track (cx0, cy0 + ch - barRoom + 3.0f, titleWidth, std::max (barRoom - 6.0f, 0.0f));
    g.setColour (juce::Colour (0x21e29a52));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colour (0x94e29a52));
    g.fillRoundedRectangle (track.withWidth (std::max (variantValue * titleWidth, 0.0f)), 4.0f);

    const float gap = std::min (cw - titleWidth, 8.0f);
    const float pictureWidth = cw - titleWidth - gap;
    const float px = cx0 + titleWidth + gap + pictureWidth / 2.0f, py = cy0 + ch / 2.0f;
    // The body's box grows with size and thickness and swells a little with the pulse. Size 0.5
    // and no pulse give a dx of 0.44 of the picture width; thickness 0 gives a dy of 0.30 of the
    // content height.
    const float dx = (0.32f + 0.24f * sizeValue + 0.026f * pulse) * pictureWidth;
    const float dy = (0.30f + 0.22f * thick + 0.018f * pulse) * ch;
    // Outline width runs from 1.3 px up to 4.65 px with density, drive and pulse all at 1.
    const float lineWidth = 1.3f + 2.2f * dense + 0.8f * driveValue + 0.35f * pulse;

    // A hollow body draws an outer ellipse and a dark inner hollow, both widened by the variant,
    // in place of a bodyOutline shape.
    if (type == hollowType)
    {
        const float outerWidth = (1.05f + 0.2f * variantValue) * dx, outerHeight = (1.02f + 0.28f * variantValue) * dy;
        const auto outer = centredBox ({ px, py }, outerWidth, outerHeight);
        g.setColour (juce::Colour (0xffc28452).withAlpha (0.07f + 0.1f * dense));
        g.fillEllipse (outer);
        g.setColour (juce::Colour (0xffcc986e).withAlpha (0.3f + 0.12f * driveValue));
        g.drawEllipse (outer, lineWidth);
        const auto hollow = centredBox ({ px, py }, (0.48f + 0.18f * variantValue) * outerWidth, (0.42f + 0.2f * variantValue) * outerHeight);
        g.setColour (juce::Colours::black.withAlpha (0.2f + 0.12f * variantValue));
        g.fillEllipse (hollow);
        g.setColour (juce::Colour (0xffd0a079).withAlpha (0.18f + 0.16f * pulse));
        g.drawEllipse (hollow, 1.2f);
    }
    else
    {
        const juce::Colour colour (bodyShapeColours[type]);
        const auto shape = bodyOutline (type, px, py, dx, dy);
        g.setColour (colour.withAlpha (0.07f + 0.10f * dense));
        g.fillPath (shape);
        g.setColour (colour.brighter (0.18f).withAlpha (0.28f + 0.15f * driveValue + 0.08f * pulse));
        g.strokePath (shape, mitredStroke (lineWidth));

        // Each type adds its own marks inside the outline; hybrid adds none.
        switch (type)
        {
            case woodType:
                g.setColour (colour.brighter (0.18f).withAlpha (0.08f * (1.0f + dense)));
                // Five grain lines at steps of 0.14 dy, from 0.28 dy above the centre to 0.28 dy
                // below, whose right ends sway up to 3 px with the phase.
                for (int k = 0; k < 5; ++k)
                {
                    const float y = py - 0.28f * dy + (float) k * 0.14f * dy;
                    strokeLine (g, { px - 0.38f * dx, y }, { px + 0.38f * dx, y + 3.0f * std::sin (animationPhase + 1.25f * (float) k) }, mitredStroke (1.0f));
                }
                break;
            case glassType:
            case crystalType:
            {
                // Six glints on five angles: the sixth falls on the first.
                g.setColour (colour.brighter (0.35f).withAlpha (0.1f + 0.14f * voice.glow + 0.08f * pulse));
                // Glints sit on a flattened ring, 0.58 as tall as wide, of radius 0.16 dx at
                // variant 0 and 0.32 dx at variant 1, turning at a fifth of the phase.
                const float radius = 0.16f * (1.0f + variantValue) * dx;
                for (int k = 0; k <= 5; ++k)
                {
                    const float angle = 0.2f * animationPhase + (float) k * juce::MathConstants<float>::twoPi / 5.0f;
                    const float gx = px + radius * std::cos (angle), gy = py + 0.58f * radius * std::sin (angle);
                    strokeLine (g, { gx - 4.0f, gy + 4.0f }, { gx + 4.0f, gy - 4.0f }, mitredStroke (1.0f + 0.6f * variantValue));
                }
                break;
            }
            case metalType:
                g.setColour (colour.brighter (0.18f).withAlpha (0.09f + 0.12f * driveValue));
                // Four strokes evenly spaced from 0.34 dx left to 0.34 dx right of the centre,
                // each leaning 6 px.
                for (int k = 0; k < 4; ++k)
                {
                    const float x = px - 0.34f * dx + ((float) k / 3.0f) * 0.68f * dx;
                    strokeLine (g, { x, py - 0.35f * dy }, { x + 6.0f, py + 0.35f * dy }, mitredStroke (1.1f));
                }
                break;
            case darkType:
                // A black core 0.46 of the body's size, darker with a higher variant.
                g.setColour (juce::Colours::black.withAlpha (0.16f + 0.14f * variantValue));
                g.fillEllipse (centredBox ({ px, py }, 0.46f * dx, 0.46f * dy));
                break;
            default:
                break;
        }
    }

    // The knock dot moves from 0.28 dx left of centre at knock 0 to 0.28 dx right at knock 1. It
    // grows from 8 px to 18 px, plus 4 px at full pulse.
    g.setColour (juce::Colours::white.withAlpha (0.07f + 0.16f * knockValue + 0.1f * pulse));
    const float knockDiameter = 8.0f + 10.0f * knockValue + 4.0f * pulse;
    g.fillEllipse (centredBox ({ px + (0.56f * knockValue - 0.28f) * dx, py }, knockDiameter, knockDiameter));
}

void MorphPage::paintResonanceCard (juce::Graphics& g, const Pulse& voice) const
{
    const float q = modalQ.unit(), res = resonance.unit(), decayValue = decay.unit();
    const float spreadValue = spread.unit(), dampingValue = damping.unit(), pulse = voice.pulse;
    // The tint weights resonance most: q, resonance and decay all at 1 give an amount of 0.98.
    const auto content = drawDisplayCard (g, panelPictureCardArea (resonanceCoreArea), juce::Colour (resonanceAccent),
                                          0.18f * q + 0.55f * res + 0.25f * decayValue, cardLook);
    const float cx0 = content.getX(), cy0 = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;

    const float qx = cx0 + cw / 2.0f, qy = cy0 + ch / 2.0f;
    // Five nested rings around the centre. The base radius, before the pulse, is 0.16 to 0.26 of
    // the smaller content side, set by resonance. Ring k adds k/4 of the spread factor across and
    // k/4 of the Q factor downwards.
    const float r0 = std::min (cw, ch) * (0.16f + 0.1f * res + 0.018f * pulse);
    const float sx = 0.82f + 0.7f * spreadValue, sy = 0.58f + 0.44f * q;
    // Damping fades the rings by up to 38%.
    g.setColour (juce::Colour (resonanceAccent).withAlpha ((0.055f + 0.05f * res + 0.025f * pulse) * (1.0f - 0.38f * dampingValue)));
    for (int k = 0; k < 5; ++k)
    {
        const float f = (float) k / 4.0f;
        // Wobble ranges over 0..decay, and each ring's sine runs a little faster and further along
        // than the one inside it; zero decay keeps the rings still.
        const float wobble = decayValue * (0.5f + 0.5f * std::sin ((0.72f + 0.06f * (float) k) * animationPhase + 0.575f * (float) k));
        const float radiusX = (1.0f + f * sx) * r0 + wobble * (7.0f + 3.0f * pulse);
        const float radiusY = (0.62f + f * sy) * r0 + wobble * (4.0f + 2.0f * pulse);
        g.drawEllipse (centredBox ({ qx, qy }, 2.0f * radiusX, 2.0f * radiusY), 1.0f + 0.7f * q + 0.25f * pulse);
    }

    juce::Path trace;
    // Room for the trace's 54 points, which span the content width exactly.
    trace.preallocateSpace (3 * 54);
    // The trace's amplitude grows with resonance and shrinks with damping, by up to 48%. Spread
    // raises its cycles across the width from 1.5 to 4.5.
    const float height = ch * (0.05f + 0.12f * res + 0.025f * pulse) * (1.0f - 0.48f * dampingValue);
    for (int i = 0; i < 54; ++i)
    {
        const float t = (float) i / 53.0f;
        const float y = qy + std::sin (juce::MathConstants<float>::twoPi * t * (1.5f + 3.0f * spreadValue) + animationPhase) * height;
        if (i == 0)
            trace.startNewSubPath (cx0 + t * cw, y);
        else
            trace.lineTo (cx0 + t * cw, y);
    }
    g.setColour (juce::Colour (0xffecca91).withAlpha (0.24f + 0.22f * res + 0.08f * pulse));
    g.strokePath (trace, mitredStroke (1.4f + q + 0.4f * pulse));
}

void MorphPage::paintMaterialCard (juce::Graphics& g, const Pulse& voice) const
{
    const float values[] = { wood.unit(), glass.unit(), metal.unit(), dark.unit(), cavity.unit() };
    const float pulse = voice.pulse;
    // The tint amount is 0.16 of the five values' sum, so all five at 1 give 0.8.
    const auto content = drawDisplayCard (g, panelPictureCardArea (materialBlendArea), juce::Colour (materialAccent),
                                          0.16f * (values[0] + values[1] + values[2] + values[3] + values[4]), cardLook);
    const float cx0 = content.getX(), cy0 = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;

    // Five columns share the width less four 8 px gaps: a 272 px card gives columns 48 px wide.
    const float columnWidth = (cw - 32.0f) / 5.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float v = values[i];
        const juce::Colour colour (materialColumns[i].colour);
        const float xi = cx0 + (float) i * (columnWidth + 8.0f);

        g.setColour (juce::Colour (0x13e3b25f));
        g.fillRoundedRectangle (xi, cy0 + 4.0f, columnWidth, ch - 20.0f, 5.0f);

        // Bars rise from the bottom, leaving 14 px for the letter. At 0 a bar is still 14% of the
        // height tall, and v 0.5 in a 120 px card gives 57.6 px.
        const float barHeight = ch * (0.14f + 0.68f * v + 0.035f * pulse * v);
        const float barTop = cy0 + ch - barHeight - 14.0f;
        const juce::Rectangle<float> bar (xi, barTop, columnWidth, barHeight);
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.18f + 0.24f * v), xi, barTop,
                                                 colour.brighter (0.35f).withAlpha (0.2f + 0.3f * v), xi + columnWidth,
                                                 barTop + barHeight, false));
        g.fillRoundedRectangle (bar, 5.0f);
        g.setColour (colour.brighter (0.22f).withAlpha (0.22f + 0.2f * v));
        g.drawRoundedRectangle (bar.reduced (0.5f), 5.0f, 1.0f);

        // Column marks in materialColumns order: grain for wood, falling glints for glass, slanted
        // streaks for metal, a dark core for dark, and a hollow for cavity.
        switch (i)
        {
            case 0:
                g.setColour (colour.brighter (0.18f).withAlpha (0.1f + 0.1f * v));
                for (int k = 0; k < 4; ++k)
                {
                    const float y = barTop + (0.18f + 0.64f * (float) k / 3.0f) * barHeight;
                    strokeLine (g, { xi + 4.0f, y }, { xi + columnWidth - 4.0f, y + 2.0f * std::sin (animationPhase + (float) k * 1.6666667f) }, mitredStroke (1.0f));
                }
                break;
            case 1:
                g.setColour (juce::Colours::white.withAlpha (0.08f + 0.16f * v + 0.04f * voice.glow));
                for (int k = 0; k < 4; ++k)
                {
                    const float x = xi + 0.2f * (float) (k + 1) * columnWidth;
                    // fmod wraps each glint's travel, so it drifts down from 0.18 to 0.83 of the
                    // bar and then jumps back to the top.
                    const float y = barTop + (std::fmod (0.03f * animationPhase + (float) k * 0.5666667f, 0.65f) + 0.18f) * barHeight;
                    strokeLine (g, { x - 3.0f, y + 4.0f }, { x + 4.0f, y - 4.0f }, mitredStroke (1.0f));
                }
                break;
            case 2:
                g.setColour (colour.brighter (0.12f).withAlpha (0.09f + 0.15f * v));
                for (float f : { 0.15f, 0.325f, 0.5f, 0.675f, 0.85f })
                    strokeLine (g, { xi + f * columnWidth, barTop + 3.0f }, { xi + f * columnWidth + 3.0f, barTop + barHeight - 3.0f }, mitredStroke (1.0f));
                break;
            case 3:
                g.setColour (juce::Colours::black.withAlpha (0.13f + 0.28f * v));
                g.fillRoundedRectangle (xi + 0.22f * columnWidth, barTop + 0.1f * barHeight, std::max (0.56f * columnWidth, 0.0f),
                                        std::max (0.8f * barHeight, 0.0f), 4.0f);
                break;
            default:
            {
                // The hollow's diameter is 26% to 48% of the bar's smaller side.
                const float d = std::min (barHeight, columnWidth) * (0.26f + 0.22f * v);
                const auto hollow = centredBox ({ bar.getCentreX(), bar.getCentreY() }, d, d);
                g.setColour (juce::Colours::black.withAlpha (0.15f + 0.22f * v));
                g.fillEllipse (hollow);
                g.setColour (colour.brighter (0.35f).withAlpha (0.1f + 0.15f * v));
                g.drawEllipse (hollow, 1.0f);
                break;
            }
        }

        g.setFont (editorFont (9.5f));
        g.setColour (juce::Colour (0x80ffffff));
        g.drawText (materialColumns[i].letter, juce::Rectangle<float> (xi, cy0 + ch - 13.0f, columnWidth, 12.0f).toNearestInt(),
                    juce::Justification::centred, false);
    }

    // Sparkle strength e follows glass, metal, cavity and the pulse.
    const float e = 0.35f * values[1] + 0.3f * values[2] + 0.18f * values[4] + 0.1f * pulse;
    g.setColour (juce::Colour (0xffe7be79).withAlpha (0.028f + 0.12f * e));
    for (int j = 0; j < 22; ++j)
    {
        // The 22 dot positions come from fractionalPart of large multiples of sines of a value set
        // by j and e. They look scattered yet stay put until e changes; the animation phase does
        // not move them.
        const float a = 17.37f * (float) j + 31.0f * e;
        const float u = fractionalPart (std::sin (a) * 4387.3f), v = fractionalPart (std::sin (1.7f * a) * 2397.1f);
        g.fillEllipse (cx0 + u * cw, cy0 + v * ch, 2.0f * e + 0.8f, 2.0f * e + 0.8f);
    }
}

void MorphPage::paintSurfaceCard (juce::Graphics& g, const Pulse& voice) const
{
    const float bloomValue = bloom.unit(), shimmerValue = shimmer.unit(), airValue = air.unit(), warpValue = warp.unit();
    const float pulse = voice.pulse;
    const auto content = drawDisplayCard (g, panelPictureCardArea (surfaceCharacterArea), juce::Colour (surfaceAccent),
                                          0.34f * bloomValue + 0.24f * shimmerValue + 0.24f * airValue + 0.18f * warpValue, cardLook);
    const float cx0 = content.getX(), cy0 = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;

    const auto twoPi = juce::MathConstants<float>::twoPi;
    // Four waves with baselines at 0.25, 0.31, 0.37 and 0.43 of the content height. Warp raises
    // the cycles across the width from 1 to 5, bloom adds height, and air tilts each wave up
    // towards the right by up to 0.1 of the height.
    for (int k = 0; k < 4; ++k)
    {
        juce::Path wave;
        wave.preallocateSpace (3 * 56);
        for (int i = 0; i < 56; ++i)
        {
            const float t = (float) i / 55.0f;
            const float y = cy0 + (0.25f + 0.06f * (float) k) * ch
                            + std::sin (twoPi * t * (1.0f + 4.0f * warpValue) + (0.5f + 0.08f * (float) k) * animationPhase)
                                  * ch * (0.04f + 0.08f * bloomValue + 0.018f * pulse)
                            - 0.1f * airValue * ch * t;
            if (i == 0)
                wave.startNewSubPath (cx0 + t * cw, y);
            else
                wave.lineTo (cx0 + t * cw, y);
        }
        // Later waves are slightly more opaque, with the fourth up to 0.04 more than the first.
        g.setColour (juce::Colour (surfaceAccent).withAlpha (0.1f + 0.12f * bloomValue + 0.04f * pulse + 0.04f * (float) k / 3.0f));
        g.strokePath (wave, mitredStroke (1.0f + 1.1f * shimmerValue + 0.3f * pulse));
    }

    // Fourteen dots spread across the width around the middle line, each moving at its own rate of
    // 0.55 to 0.85 of the phase. Their size grows with shimmer, air and pulse, from 1.4 px to 7.1
    // px.
    const float d = 1.4f + 3.4f * shimmerValue + 1.2f * airValue + 1.1f * pulse;
    g.setColour (juce::Colour (0xffebbe8e).withAlpha (0.1f + 0.26f * shimmerValue + 0.06f * pulse));
    for (int j = 0; j < 14; ++j)
    {
        const float t = (float) j / 13.0f;
        const float y = cy0 + 0.5f * ch + std::sin ((0.3f * t + 0.55f) * animationPhase + 6.0f * t) * ch * (0.12f + 0.12f * warpValue + 0.025f * pulse);
        g.fillEllipse (centredBox ({ cx0 + t * cw, y }, d, d));
    }
}
