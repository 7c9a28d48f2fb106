/*
 * Builds the engine page: four panels (exciter type, contact, friction, tone), each with a knob
 * row under an animated picture card, plus combo boxes, toggles, a status label and a
 * performance-mode button that are bound or updated but passed to hideControl on every layout.
 * Static tables tie knobs and combo boxes to parameter ids by index, and the constructor binds
 * every control through one binding before starting a 66 ms timer. resized places the knob rows.
 * paint draws the still backdrop, then four cards shaped by knob values, the strongest voice's
 * telemetry and one clock. Each tick refreshes the mode button, settles modulation displays and
 * repaints.
 */
#include "editor/pages/EnginePage.h"
#include "editor/EditorFont.h"
#include "editor/PerformanceModeControl.h"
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
// The first four values, cast to size_t, index the array pagePanelGrid returns, so their order
// must match the grid's: exciterType is panels[0] and tone is panels[3]. none marks knobs that are
// bound to a parameter but get no row.
enum class Panel
{
    exciterType,
    contact,
    friction,
    tone,
    none
};

using KnobRow = PlacedKnobRow<Panel>;

// Row i describes knobs[i]. makePageKnobs builds the knobs from this table and the constructor
// binds each knob to its row's parameter id, so reordering rows moves knobs between parameters and
// shifts the indices that engineMixRows and numSevenStepKnobs rely on. The last field numbers a
// panel knob from 1 up within its panel and is 0 for Panel::none. It differs from table order:
// Mass, row 32, carries 3 in the contact panel, while Click, row 30, carries 4.
const std::array<KnobRow, EnginePage::numKnobs> knobTable { {
    { "Type",          "aether",                      PageKnob::exciterType, 0xffebc27c, Panel::exciterType, 1 },
    { "Variant",       "halvoExciterMaterialVariant", PageKnob::variant,     0xffe6ad71, Panel::exciterType, 2 },
    { "Energy",        "halvoExciterEnergy",          PageKnob::percent,     0xffe9c07c, Panel::exciterType, 3 },
    { "Velocity",      "halvoExciterVelocity",        PageKnob::percent,     0xffe6ad71, Panel::exciterType, 4 },
    { "Human",         "halvoExciterHumanize",        PageKnob::percent,     0xffe3b25f, Panel::exciterType, 5 },
    { "Strike Pitch",  "osc1Coarse",                  PageKnob::semitones,   0xffe89e55, Panel::none, 0 },
    { "Strike Fine",   "osc1Fine",                    PageKnob::cents,       0xffe89e55, Panel::none, 0 },
    { "Contact Pitch", "osc2Coarse",                  PageKnob::semitones,   0xffdc9650, Panel::none, 0 },
    { "Contact Fine",  "osc2Fine",                    PageKnob::cents,       0xffe1a970, Panel::none, 0 },
    { "Contact Blend", "oscMix",                      PageKnob::percent,     0xffe29a52, Panel::none, 0 },
    { "Contact Width", "pulseWidth",                  PageKnob::percent,     0xffe1a970, Panel::none, 0 },
    { "Transient",     "whiteNoiseMix",               PageKnob::percent,     0xffe5ac71, Panel::none, 0 },
    { "Body Noise",    "pinkNoiseMix",                PageKnob::percent,     0xffebc27c, Panel::none, 0 },
    { "Material",      "noiseColor",                  PageKnob::percent,     0xffe6ad71, Panel::none, 0 },
    { "Noise Damping", "noiseFilterCutoff",           PageKnob::frequency,   0xffdc9650, Panel::none, 0 },
    { "Voice Count",   "unisonVoices",                PageKnob::count,       0xffdc9650, Panel::none, 0 },
    { "Strike Spread", "unisonSpread",                PageKnob::cents,       0xffe79d54, Panel::none, 0 },
    { "Phase Width",   "unisonPhaseWidth",            PageKnob::percent,     0xffdfa86f, Panel::none, 0 },
    { "Glide",         "glideTime",                   PageKnob::time,        0xffe5ac71, Panel::none, 0 },
    { "Humanize",      "voiceVariation",              PageKnob::percent,     0xffe6bf7a, Panel::none, 0 },
    { "Contact Mix",   "engine1Mix",                  PageKnob::percent,     0xffe89e55, Panel::none, 0 },
    { "Friction Mix",  "engine2Mix",                  PageKnob::percent,     0xffdd9651, Panel::none, 0 },
    { "Body Send",     "engine3Mix",                  PageKnob::percent,     0xffe3b25f, Panel::none, 0 },
    { "Tone Cutoff",   "cutoff",                      PageKnob::frequency,   0xffe79d54, Panel::none, 0 },
    { "Tone Res",      "resonance",                   PageKnob::decimal,     0xffdfa86f, Panel::none, 0 },
    { "Contact Drive", "filterDrive",                 PageKnob::decimal,     0xffe4b25f, Panel::none, 0 },
    { "Key Follow",    "filterKeyTrack",              PageKnob::percent,     0xffe5ac71, Panel::none, 0 },
    { "Strike Env",    "filterEnvAmount",             PageKnob::percent,     0xffe9c07b, Panel::none, 0 },
    { "Contact",       "halvoExciterContact",         PageKnob::percent,     0xffe9c07c, Panel::contact, 1 },
    { "Hard",          "halvoExciterHardness",        PageKnob::percent,     0xffe6ad71, Panel::contact, 2 },
    { "Click",         "halvoExciterClick",           PageKnob::percent,     0xffebc27c, Panel::contact, 4 },
    { "Friction",      "halvoExciterFriction",        PageKnob::percent,     0xffe0a86f, Panel::friction, 1 },
    { "Mass",          "halvoExciterMass",            PageKnob::percent,     0xffe3b25f, Panel::contact, 3 },
    { "Knock",         "halvoExciterKnock",           PageKnob::percent,     0xffdb9550, Panel::contact, 5 },
    { "Tone",          "halvoExciterTone",            PageKnob::percent,     0xffe9c07c, Panel::tone, 1 },
    { "Blur",          "halvoExciterBlur",            PageKnob::percent,     0xffe3b25f, Panel::tone, 2 },
    { "Thump",         "halvoExciterThump",           PageKnob::percent,     0xffdb9550, Panel::contact, 6 },
    { "Send",          "halvoExciterBodySend",        PageKnob::percent,     0xffebc27c, Panel::tone, 3 },
    { "Scrape",        "halvoExciterScrape",          PageKnob::percent,     0xffe0a86f, Panel::friction, 2 },
    { "Bow",           "halvoExciterBow",             PageKnob::percent,     0xffe9c07c, Panel::friction, 3 },
    { "Press",         "halvoExciterPressure",        PageKnob::percent,     0xffe6ad71, Panel::friction, 4 },
    { "Grain",         "halvoExciterGrain",           PageKnob::percent,     0xffe3b25f, Panel::friction, 5 },
    { "Bridge",        "halvoExciterBridge",          PageKnob::percent,     0xffebc27c, Panel::tone, 4 },
    { "Damp",          "halvoExciterDamping",         PageKnob::percent,     0xffe0a86f, Panel::tone, 5 },
} };

// Rows 1 and 2 (type and variant) move in seven steps.
constexpr int numSevenStepKnobs = 2;
// The controls the mode status keeps enabled: the three resonator engines' modes and mixes
// and the three filter stages' modes.
constexpr int engineMixRows[] = { 20, 21, 22 };
constexpr int engineModeBoxes[] = { 2, 3, 4 };
constexpr int filterStageBoxes[] = { 5, 6, 7 };

// One combo box's parameter id and item names. comboBoxes[i] is configured and bound from
// comboTable[i].
struct ComboRow
{
    const char* parameterId;
    std::initializer_list<const char*> items; // the page's own names for the choices, in choice order
};

const std::array<ComboRow, EnginePage::numComboBoxes> comboTable { {
    { "waveType",     { "Modal Hit", "Hard Edge", "Soft Tri", "Saw Bite", "Pulse Pick" } },
    { "osc2WaveType", { "Modal Contact", "Bright Edge", "Soft Contact", "Wood Bite", "Narrow Pulse" } },
    { "engine1Mode",  { "Contact", "Table Contact", "Modal Contact", "Body Table", "Hybrid Hit" } },
    { "engine2Mode",  { "Friction", "Modal Bow", "Body Friction", "Modal Scrape", "Low Body" } },
    { "engine3Mode",  { "Body Send", "Body Table", "Bright Body", "Body Modal", "Hybrid Body" } },
    { "filter1Mode",  { "Off", "SVF", "Ladder", "Ripple" } },
    { "filter2Mode",  { "Off", "LP12", "BP", "HP" } },
    { "filter3Mode",  { "Off", "Clip", "Ladder Tone", "Allpass" } },
    { "filterModel",  { "SVF", "Ladder" } },
    { "filterMode",   { "LP", "BP", "HP" } },
    { "filterSlope",  { "12 dB", "24 dB" } },
} };

// Layout of one panel's knob row, read by resized: the inset from each side and the widest a knob
// may be, both in pixels.
struct PanelRow
{
    Panel panel;
    int sideMargin, maxKnobWidth;
};

// Contact is the only panel with six knobs; the others have five. It alone gets the narrower 20 px
// margins and 80 px knobs.
const PanelRow panelRows[] = {
    { Panel::exciterType, 22, 88 },
    { Panel::contact, 20, 80 },
    { Panel::friction, 22, 88 },
    { Panel::tone, 22, 88 },
};

// Indexed [type step][variant step]: each row belongs to one of the seven exciter types and lists
// that type's seven variants. paintTypeCard reads it with both indices from sevenStepIndex.
const char* const exciterVariantNames[7][7] = {
    { "SOFT PAD", "FLESH", "NAIL", "CALLUS", "MUTE", "FIRM", "SLAP" },
    { "NYLON", "THIN", "MEDIUM", "HEAVY", "SHARP", "DULL", "RIGID" },
    { "SOFT FELT", "DENSE", "CLOTH", "WOOL", "PADDED", "DRY", "MUTED" },
    { "SOFT WOOD", "MEDIUM", "HARD WOOD", "SOLID", "HOLLOW", "CRACKED", "AGED" },
    { "DULL METAL", "BRONZE", "STEEL", "THIN TIN", "BELL", "RUSTED", "STRESSED" },
    { "SOFT HAIR", "ROSIN", "DRY BOW", "PRESSURE", "NOISY", "SCRAPE", "HARSH" },
    { "PADDED", "FELT HAM", "WOOD HAM", "HARD", "HEAVY", "CRACKED", "METAL CAP" },
};

const DisplayCardLook cardLook { 0.075f, 0.045f, 0.035f, 0.03f, 0x38 };

// Each panel's accent, shared by its module frame in paint and by its picture card.
constexpr juce::uint32 typeAccent = 0xffe29a52, contactAccent = 0xffe9c07c, frictionAccent = 0xffe0a86f,
                       toneAccent = 0xffe3b25f;

// The performance button shows the mode's name in capitals.
juce::String performanceModeName (int mode)
{
    // Indexes performanceModeNames directly, so mode must be a valid index; cyclePerformanceMode
    // keeps it within 0 to 3.
    return juce::String (performanceModeNames[mode]).toUpperCase();
}

} // namespace

// Each exciter member pairs a parameter id with a number, and the cards read them through unit().
// The numbers for variant (2/6) and type (0.5 = 3/6) fall on sixths, the third and fourth of seven
// steps.
EnginePage::EnginePage (QuorindHalvoAudioProcessor& p)
    : processor (p),
      knobs (makePageKnobs (knobTable)),
      binding (p.parameterState),
      type (p.parameterState, "aether", 0.5f),
      variant (p.parameterState, "halvoExciterMaterialVariant", 2.0f / 6.0f),
      energy (p.parameterState, "halvoExciterEnergy", 0.55f),
      velocity (p.parameterState, "halvoExciterVelocity", 0.5f),
      humanize (p.parameterState, "halvoExciterHumanize", 0.14f),
      contact (p.parameterState, "halvoExciterContact", 0.35f),
      hardness (p.parameterState, "halvoExciterHardness", 0.45f),
      mass (p.parameterState, "halvoExciterMass", 0.36f),
      click (p.parameterState, "halvoExciterClick", 0.18f),
      knock (p.parameterState, "halvoExciterKnock", 0.22f),
      thump (p.parameterState, "halvoExciterThump", 0.22f),
      friction (p.parameterState, "halvoExciterFriction", 0.2f),
      scrape (p.parameterState, "halvoExciterScrape", 0.18f),
      bow (p.parameterState, "halvoExciterBow", 0.18f),
      pressure (p.parameterState, "halvoExciterPressure", 0.34f),
      grain (p.parameterState, "halvoExciterGrain", 0.16f),
      tone (p.parameterState, "halvoExciterTone", 0.5f),
      blur (p.parameterState, "halvoExciterBlur", 0.35f),
      bodySend (p.parameterState, "halvoExciterBodySend", 0.3f),
      bridge (p.parameterState, "halvoExciterBridge", 0.32f),
      damping (p.parameterState, "halvoExciterDamping", 0.28f)
{
    // Not opaque: paint's first fill is translucent black (alpha 0x14), so what lies behind the
    // page must show through.
    setOpaque (false);

    // comboBoxes[i] takes comboTable[i]'s names, in the order the choices run.
    for (size_t i = 0; i < comboBoxes.size(); ++i)
        configurePageComboBox (comboBoxes[i], juce::StringArray (comboTable[i].items.begin(), (int) comboTable[i].items.size()));

    // The button starts with the current mode's name in capitals. From then on,
    // cyclePerformanceMode and each timer tick rewrite it.
    configurePageButton (performanceButton, performanceModeName (readPerformanceMode (p.parameterState)), "secondary-action",
                         false);
    performanceButton.onClick = [this] { cyclePerformanceMode(); };
    configurePageButton (pwmToggle, "PWM", "effect-toggle", true);
    configurePageButton (randomPhaseToggle, "RANDOM PHASE", "effect-toggle", true);
    configurePageButton (filterBypassToggle, "BYPASS", "effect-toggle", true);

    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0x99ffffff));
    statusLabel.setFont (editorFont (11.0f));
    // The status label lets clicks pass through to whatever lies beneath it.
    statusLabel.setInterceptsMouseClicks (false, false);

    for (auto& knob : knobs)
        addAndMakeVisible (knob);
    for (auto& box : comboBoxes)
        addAndMakeVisible (box);
    for (auto* button : { &performanceButton, &pwmToggle, &randomPhaseToggle, &filterBypassToggle })
        addAndMakeVisible (*button);
    addAndMakeVisible (statusLabel);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Relies on knobs having been built from knobTable in the same order, so knobTable[i]'s id
        // binds knobs[i].
        binding.bindKnob (knobTable[i].parameterId, knobs[i]);
        // Once both are bound, type and variant take sixths: seven names each.
        if (i + 1 == numSevenStepKnobs)
            for (int k = 0; k < numSevenStepKnobs; ++k)
                makeSevenStepKnob (knobs[(size_t) k]);
    }
    binding.bindButton ("pwmEnabled", pwmToggle);
    binding.bindButton ("unisonRandomPhaseEnabled", randomPhaseToggle);
    binding.bindButton ("filterBypass", filterBypassToggle);
    for (size_t i = 0; i < comboBoxes.size(); ++i)
        binding.bindComboBox (comboTable[i].parameterId, comboBoxes[i]);

    // Sets the button's text and toggle state, and the engine controls' enabled state, once before
    // the first tick.
    updateModeDependentVisibility();
    // 66 ms between ticks, about 15 frames a second, for the animated cards and the mode button.
    startTimer (66);
}

EnginePage::~EnginePage()
{
    // The timer stops first, so no tick runs while the page is half torn down.
    stopTimer();
    // The binding is released while the knobs, boxes and buttons it was given still exist.
    binding.release();
    // Each box and button drops its look-and-feel before it is destroyed, so none is left pointing
    // at one.
    for (auto& box : comboBoxes)
        box.setLookAndFeel (nullptr);
    for (auto* button : { &performanceButton, &pwmToggle, &randomPhaseToggle, &filterBypassToggle })
        button->setLookAndFeel (nullptr);
}

// Refreshes the status label and mode button from the current performance mode, then enables nine
// controls.
void EnginePage::updateModeDependentVisibility()
{
    const int mode = readPerformanceMode (processor.parameterState);
    statusLabel.setText ("SINGLE QUORIND RESONANT PATH", juce::dontSendNotification);
    performanceButton.setButtonText (performanceModeName (mode));
    // Mode values run 0 to 3, since cyclePerformanceMode wraps with % 4. The button shows as
    // toggled on for 2 and 3 and off for 0 and 1.
    performanceButton.setToggleState (mode >= 2, juce::dontSendNotification);

    std::vector<juce::Component*> engineControls;
    for (int box : engineModeBoxes)
        engineControls.push_back (&comboBoxes[(size_t) box]);
    for (int row : engineMixRows)
        engineControls.push_back (&knobs[(size_t) row]);
    for (int box : filterStageBoxes)
        engineControls.push_back (&comboBoxes[(size_t) box]);
    // Whatever the mode, each of the nine gathered controls ends enabled and fully opaque: three
    // engine mode boxes, three engine mix knobs and three filter stage boxes.
    for (auto* control : engineControls)
    {
        control->setEnabled (true);
        control->setAlpha (1.0f);
    }
}

void EnginePage::cyclePerformanceMode()
{
    // Steps to the next of four modes, wrapping 3 back to 0. updateModeDependentVisibility then
    // sets the button's toggle state for the new mode.
    const int next = (readPerformanceMode (processor.parameterState) + 1) % 4;
    setPerformanceMode (processor.parameterState, next);
    performanceButton.setButtonText (performanceModeName (next));
    updateModeDependentVisibility();
}

void EnginePage::resized()
{
    // The backdrop's still drawing depends on the size, so it is invalidated before the areas it
    // frames change.
    backdrop.invalidate();
    const auto panels = pagePanelGrid (getWidth(), getHeight());
    exciterTypeArea = panels[0];
    contactArea = panels[1];
    frictionArea = panels[2];
    toneArea = panels[3];

    for (const auto& row : panelRows)
    {
        // The cast Panel value picks this panel's rectangle from the grid.
        const auto area = panels[(size_t) row.panel];
        // The 142 px above the row belong to the panel's title and picture.
        const int innerHeight = std::max (area.getHeight() - 28, 0);
        // 28 px of padding comes off first (14 of it above, used as the offset below), then 142 px
        // for title and picture. Anything left goes to the knob row.
        const int belowPicture = innerHeight < 142 ? 0 : innerHeight - 142;
        // The knob row keeps 8 px from the picture and is at most 108 px tall. For example, a 300
        // px panel gives innerHeight 272, belowPicture 130 and knobHeight min(122, 108) = 108. A
        // 170 px panel gives innerHeight 142 and a knob row of height 0.
        const int knobHeight = std::min (std::max (belowPicture - 8, 0), 108);
        // The row sits at the bottom of the inner area: in the 300 px example its top is 14 + 272
        // - 108 = 178 px below the panel's top. Its width is the panel's width minus both side
        // margins, never below 0.
        placeKnobRow (knobsInPanel (knobs, knobTable, row.panel), area.getX() + row.sideMargin, std::max (area.getWidth() - 2 * row.sideMargin, 0),
                      area.getY() + 14 + innerHeight - knobHeight, knobHeight, row.maxKnobWidth);
    }

    // The status label, combo boxes and buttons are passed to hideControl on every layout, though
    // they stay bound and updateModeDependentVisibility keeps changing them.
    hideControl (statusLabel);
    for (auto& box : comboBoxes)
        hideControl (box);
    for (auto* button : { &pwmToggle, &performanceButton, &randomPhaseToggle, &filterBypassToggle })
        hideControl (*button);
    // No panelRows entry names Panel::none, so its knobs got no row above; Panel::none is what
    // this call is handed alongside the table.
    showOnlyPlacedKnobs (knobs, knobTable, Panel::none);
}

void EnginePage::timerCallback()
{
    // A hidden page skips both the work and the repaint.
    if (! isShowing())
        return;

    // Polled each tick, so the button follows a mode that was set some other way than by its own
    // click.
    updateModeDependentVisibility();
    // Starts at index 2, which leaves out the two seven-step knobs, type and variant.
    for (size_t i = numSevenStepKnobs; i < knobs.size(); ++i)
        settleModulationDisplay (knobs[i]);
    // Whole-page repaint: the cards move with time even when no value changes.
    repaint();
}

void EnginePage::paint (juce::Graphics& g)
{
    // The lambda draws only what holds still between frames: a faint dark wash over the page and
    // the four titled module frames. The cards and everything that moves are painted after it, on
    // every call.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& still)
    {
        still.setColour (juce::Colour (0x14000000));
        still.fillRect (getLocalBounds());
        drawModule (still, exciterTypeArea, "EXCITER TYPE / PERFORMANCE", {}, juce::Colour (typeAccent), ModuleLook::titleOnly);
        drawModule (still, contactArea, "CONTACT / IMPACT", {}, juce::Colour (contactAccent), ModuleLook::titleOnly);
        drawModule (still, frictionArea, "FRICTION / BOW", {}, juce::Colour (frictionAccent), ModuleLook::titleOnly);
        drawModule (still, toneArea, "TONE / BODY SEND", {}, juce::Colour (toneAccent), ModuleLook::titleOnly);
    });

    const auto snapshot = processor.getEnvelopeTelemetrySnapshot();
    // findStrongestVoice picks a voice from the telemetry snapshot. An index below 0 means none;
    // then level and brightness stay 0, and the cards show only the knob values.
    const auto strongest = findStrongestVoice (snapshot, 0.74f, 0.18f, 0.08f);
    float voiceLevel = 0.0f, brightness = 0.0f;
    if (strongest.index >= 0)
    {
        const auto& voice = snapshot.entries[(size_t) strongest.index];
        // Brightness weights the brightness follower most: 0.3 env2 + 0.55 brightness follower +
        // 0.15 filter follower, clamped to 0..1. Only the tone card uses it.
        brightness = juce::jlimit (0.0f, 1.0f, 0.3f * voice.env2 + 0.55f * voice.brightnessFollower + 0.15f * voice.filterFollower);
        const float age = voice.released ? voice.secondsSinceRelease : voice.secondsSinceNoteOn;
        // The level fades towards 55 % of the voice's strength with age, counted from note-on or,
        // once the note is released, from release. At age 0 the factor is 1; at 1 s it is 0.55 +
        // 0.45 e^-2.6, about 0.58.
        voiceLevel = juce::jlimit (0.0f, 1.0f, strongest.level * (0.55f + 0.45f * std::exp (-2.6f * age)));
    }

    // One clock for all four cards: 0.0012 per millisecond is 1.2 units of phase a second.
    const auto t = (float) (0.0012 * juce::Time::getMillisecondCounterHiRes());
    paintTypeCard (g, voiceLevel, t);
    paintContactCard (g, voiceLevel, t);
    paintFrictionCard (g, voiceLevel, t);
    paintToneCard (g, voiceLevel, brightness, t);
}

void EnginePage::paintTypeCard (juce::Graphics& g, float voiceLevel, float t) const
{
    // Both indices come from the seven-step knobs' unit values. They pick the type name and, with
    // it, a row of exciterVariantNames.
    const int typeIndex = sevenStepIndex (type.unit()), variantIndex = sevenStepIndex (variant.unit());
    const float e = energy.unit(), vel = velocity.unit(), human = humanize.unit();
    const auto content = drawDisplayCard (g, panelPictureCardArea (exciterTypeArea), juce::Colour (typeAccent), e, cardLook);
    const float cx = content.getX(), cy = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    // drawDisplayCard returns the space left inside the card; with none left, nothing else is
    // drawn.
    if (cw <= 0.0f || ch <= 0.0f)
        return;

    // The left column holds the name, the variant and the drive bar. It takes 38 % of the content
    // width, at most 180 px: at 300 px wide it is 114 px, leaving the rest on the right for the
    // orbits.
    const float nameWidth = std::min ({ 0.38f * cw, 180.0f, cw });
    const float nameHeight = std::min (ch, 22.0f);
    const float variantHeight = std::min (ch - nameHeight, 18.0f);
    g.setFont (editorFont (15.4f));
    g.setColour (juce::Colour (0xd1ffffff));
    g.drawText (exciterTypeNames[typeIndex], juce::Rectangle<float> (cx, cy, nameWidth, nameHeight).toNearestInt(),
                juce::Justification::centredLeft, false);
    g.setFont (editorFont (11.7f));
    g.setColour (juce::Colour (0xd6e29a52));
    g.drawText (exciterVariantNames[typeIndex][variantIndex],
                juce::Rectangle<float> (cx, cy + nameHeight, nameWidth, variantHeight).toNearestInt(),
                juce::Justification::centredLeft, false);

    // Drive is mostly energy, topped up by the voice level: energy 0.55 on a silent voice gives
    // 0.396, so the bar fills about 40 % of the column.
    const float drive = juce::jlimit (0.0f, 1.0f, 0.28f * voiceLevel + 0.72f * e);
    const float barRoom = std::min (ch - nameHeight - variantHeight, 12.0f);
    // The bar takes up to 12 px below the variant line, inset 3 px at top and bottom. With 6 px or
    // less of room, its height is 0.
    const juce::Rectangle<float> track (cx, cy + ch - barRoom + 3.0f, nameWidth, std::max (barRoom - 6.0f, 0.0f));
    g.setColour (juce::Colour (0x21e29a52));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colour (0x94e29a52));
    g.fillRoundedRectangle (track.withWidth (std::max (drive * nameWidth, 0.0f)), 4.0f);

    // The orbit picture sits to the right of the column after a gap of at most 8 px, centred on
    // px, py.
    const float gap = std::min (cw - nameWidth, 8.0f);
    const float ox = cx + nameWidth + gap, ow = cw - nameWidth - gap;
    const float px = ox + ow / 2.0f, py = cy + ch / 2.0f;
    const float baseRadiusX = (0.235f + 0.08f * e + 0.03f * voiceLevel) * ow;
    const float baseRadiusY = (0.145f + 0.06f * human) * ch;
    const auto orbitColour = juce::Colour (typeAccent).withAlpha (0.05f + 0.045f * drive + 0.03f * vel);
    const auto glowColour = juce::Colour (typeAccent).withAlpha (0.16f + 0.2f * drive);
    const auto coreColour = juce::Colour (0xffe7ae74).withAlpha (0.48f + 0.24f * drive);

    // Four orbits at f = 0, 1/3, 2/3 and 1. Outer ones are wider, velocity widens all of them and
    // humanize makes all of them taller. Radii are capped at 47 % of the picture's width and 43 %
    // of the content height, so the ellipses fit.
    for (int k = 0; k < 4; ++k)
    {
        const float f = (float) k / 3.0f;
        const float rx = std::min ((1.0f + 0.34f * f + 0.28f * vel) * baseRadiusX, 0.47f * ow);
        const float ry = std::min ((0.92f + 0.3f * f + 0.55f * human) * baseRadiusY, 0.43f * ch);
        g.setColour (orbitColour);
        g.drawEllipse (px - rx, py - ry, 2.0f * rx, 2.0f * ry, 1.0f + 0.45f * e);

        // Each dot starts at its own angle (2.7 f) and circles at a speed that grows with f and
        // with velocity. Humanize adds a vertical wobble at 2.7 times the angle. The glow is 3.2
        // times the dot's size.
        const float a = 2.7f * f + (0.85f + 0.26f * f) * (0.7f + 1.25f * vel) * t;
        const float sx = px + rx * std::cos (a);
        const float sy = py + ry * std::sin (a) + (0.02f + 0.012f * f) * ch * human * std::sin (2.7f * a);
        const float d = 2.0f + 0.9f * f + 3.0f * e + vel + 2.2f * voiceLevel;
        g.setColour (glowColour);
        g.fillEllipse (circleAround ({ sx, sy }, 3.2f * d));
        g.setColour (coreColour);
        g.fillEllipse (circleAround ({ sx, sy }, d));
    }
}

void EnginePage::paintContactCard (juce::Graphics& g, float voiceLevel, float t) const
{
    const float contactValue = contact.unit(), hard = hardness.unit(), massValue = mass.unit();
    const float clickValue = click.unit(), knockValue = knock.unit(), thumpValue = thump.unit();
    // Impact leans most on voice level (0.55) and click (0.35), clamped to 0..1. It lights the
    // card and scales the rings.
    const float impact = juce::jlimit (0.0f, 1.0f, 0.35f * clickValue + 0.22f * knockValue + 0.22f * thumpValue + 0.55f * voiceLevel);
    const auto content = drawDisplayCard (g, panelPictureCardArea (contactArea), juce::Colour (contactAccent), impact, cardLook);
    const float cx = content.getX(), cy = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    const float right = cx + cw, bottom = cy + ch;

    // The impact point lies 24 % to 34 % across as contact rises, and drops below centre by up to
    // 8 % of the height with thump.
    const float qx = cx + (0.24f + 0.1f * contactValue) * cw;
    const float qy = cy + 0.5f * ch + 0.08f * thumpValue * ch;
    // Room is the distance to the nearest card edge less 2 px, but never under 4. Every ring
    // radius is capped by it, so the rings stay inside the card.
    const float room = std::max (std::min ({ qx - cx, qy - cy, right - qx, bottom - qy }) - 2.0f, 4.0f);
    // Example: a card 100 px tall with impact 0.5 and mass 0.36 gives r0 = (0.15 + 0.125 + 0.0288)
    // × 100 ≈ 30.4 px, before the cap.
    const float r0 = std::min ((0.15f + 0.25f * impact + 0.08f * massValue) * ch, room);
    const float growth = 0.82f + 0.3f * voiceLevel;
    const float ringAlpha = 0.12f + 0.12f * impact;

    struct Ring { float size, alpha, width; };
    // Five rings, from 0.34 to 1.39 of r0 in equal steps of 0.2625. Outer rings fade (alpha down
    // to 0.35) and thicken (width up to 1.35). With growth 0.82 on silence, the outer ring in the
    // 30.4 px example is 30.4 × 0.82 × 1.39 ≈ 34.7 px, unless room is smaller.
    const Ring rings[] = { { 0.34f, 1.0f, 1.0f }, { 0.6025f, 0.8375f, 1.0875f }, { 0.865f, 0.675f, 1.175f },
                           { 1.1275f, 0.5125f, 1.2625f }, { 1.39f, 0.35f, 1.35f } };
    for (const auto& ring : rings)
    {
        const float radius = std::min (r0 * growth * ring.size, room);
        g.setColour (juce::Colour (contactAccent).withAlpha (ringAlpha * ring.alpha));
        g.drawEllipse (qx - radius, qy - radius, 2.0f * radius, 2.0f * radius, ring.width);
    }

    g.setColour (juce::Colour (0xffecc98f).withAlpha (0.1f + 0.2f * impact));
    for (int k = 0; k < 9; ++k)
    {
        const float f = (float) k / 8.0f;
        // Nine rays fan across ±0.72 rad around pointing right, and the whole fan tilts by up to
        // ±0.12 rad as hardness moves from its middle. Ray length breathes with time and grows
        // with click and voice level.
        const float angle = 1.44f * f - 0.72f + 0.24f * (hard - 0.5f);
        const float length = (0.72f + 0.14f * std::sin (3.1f * f + t)) * (0.18f + 0.15f * clickValue + 0.1f * voiceLevel) * cw;
        // Ray ends are kept 3 px inside the card by clampLowerWins. Knock bends the middle rays
        // down the most, since sin(pi f) peaks at f = 0.5.
        const float ex = clampLowerWins (qx + length * std::cos (angle), cx + 3.0f, right - 3.0f);
        const float ey = clampLowerWins (qy + length * std::sin (angle) + 0.14f * std::sin (juce::MathConstants<float>::pi * f) * knockValue * ch,
                                         cy + 3.0f, bottom - 3.0f);
        strokeLine (g, { qx, qy }, { ex, ey }, mitredStroke (1.0f + 0.9f * hard));
    }

    // Every curve point's y is kept 4 px inside the card.
    const auto clampY = [&] (float y) { return clampLowerWins (y, cy + 4.0f, bottom - 4.0f); };
    const float y0 = clampY (qy + 0.18f * ch);
    juce::Path curve;
    curve.startNewSubPath (cx, y0);
    // The line runs flat at y0 from the left edge to 7 px short of the impact point, jumps up to
    // 0.72 r0 above it, then curves to the right edge. Mass pushes the first control point right,
    // and thump raises the far end.
    curve.lineTo (qx - 7.0f, y0);
    curve.lineTo (qx, clampY (qy - 0.72f * r0));
    curve.cubicTo (qx + (0.12f + 0.15f * massValue) * cw, clampY (qy - 0.35f * r0),
                   cx + 0.82f * cw, clampY (qy + (0.08f - 0.12f * thumpValue) * ch),
                   right, clampY (qy + (0.02f - 0.07f * thumpValue) * ch));
    g.setColour (juce::Colours::white.withAlpha (0.12f + 0.2f * impact));
    g.strokePath (curve, mitredStroke (1.8f + 0.8f * hard));
}

void EnginePage::paintFrictionCard (juce::Graphics& g, float voiceLevel, float t) const
{
    const float frictionValue = friction.unit(), scrapeValue = scrape.unit(), bowValue = bow.unit();
    const float press = pressure.unit(), grainValue = grain.unit();
    // Rub mixes friction, scrape, bow and voice level, clamped to 0..1. It lights the card and the
    // strands.
    const float rub = juce::jlimit (0.0f, 1.0f, 0.4f * frictionValue + 0.25f * scrapeValue + 0.2f * bowValue + 0.35f * voiceLevel);
    const auto content = drawDisplayCard (g, panelPictureCardArea (frictionArea), juce::Colour (frictionAccent), rub, cardLook);
    const float cx = content.getX(), cy = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    const float right = cx + cw, bottom = cy + ch;
    const auto twoPi = juce::MathConstants<float>::twoPi;

    if (grainValue > 0.01f)
    {
        // Grain dots appear only above 0.01. Their count runs from 18 to 72: grain 0.16 gives 18 +
        // round(8.64) = 27.
        const int count = 18 + juce::roundToInt (54.0f * grainValue);
        const float d = 0.7f + 1.6f * grainValue + 0.4f * voiceLevel;
        g.setColour (juce::Colour (0xffe5b788).withAlpha (0.035f + 0.12f * grainValue));
        for (int i = 0; i < count; ++i)
        {
            // Positions come from sines of i and of the grain value, passed through
            // fractionalPart, not from a random source. The dots keep their places from frame to
            // frame and reshuffle only as grain changes.
            const float s = 12.9898f * (float) i + 78.233f * grainValue;
            const float hx = fractionalPart (43758.5469f * std::sin (s));
            const float hy = fractionalPart (24634.6348f * std::sin (1.37f * s + 9.17f));
            g.fillEllipse (circleAround ({ cx + hx * cw, cy + hy * ch }, d));
        }
    }

    // Strand amplitude in pixels: 2.5 % of the height at least, growing with friction, scrape and
    // voice level.
    const float amplitude = (0.025f + 0.07f * frictionValue + 0.05f * scrapeValue + 0.03f * voiceLevel) * ch;
    for (int k = 0; k < 5; ++k)
    {
        const float f = (float) k / 4.0f;
        // Five strands spaced from 18 % to 82 % of the way down the card.
        const float base = cy + (0.18f + 0.64f * f) * ch;
        const float phase = (0.88f + 0.2f * f) * t + 2.4f * f;
        // Pressure fans the strands apart: the top one moves up and the bottom one down by as much
        // as 6.5 % of the height.
        const float shift = (f - 0.5f) * 0.13f * press * ch;
        juce::Path strand;
        // A juce::Path stores each point as three floats, so room for 48 points is reserved ahead
        // and the loop doesn't grow the path's storage.
        strand.preallocateSpace (3 * 48);
        for (int j = 0; j < 48; ++j)
        {
            const float u = (float) j / 47.0f;
            // A main wave of 1.8 to 7.8 cycles across the card, set by scrape, plus a smaller
            // ripple whose cycle count grows with grain and which drifts against the main phase.
            const float wave = std::sin (twoPi * u * (1.8f + 6.0f * scrapeValue) + phase)
                               + (0.26f + 0.3f * grainValue) * std::sin (twoPi * u * (4.0f + 8.5f * grainValue) - 0.63f * phase);
            // Bow tilts each strand, raising its right end by up to 16 % of the height. Points are
            // kept 3 px inside the card.
            const float y = clampLowerWins (base + amplitude * wave - 0.16f * bowValue * ch * u + shift, cy + 3.0f, bottom - 3.0f);
            if (j == 0)
                strand.startNewSubPath (cx + u * cw, y);
            else
                strand.lineTo (cx + u * cw, y);
        }
        g.setColour (juce::Colour (frictionAccent).withAlpha (0.1f + 0.14f * rub + 0.035f * f));
        g.strokePath (strand, mitredStroke (1.0f + press + 0.5f * voiceLevel));
    }

    // The pressure bar rises from 8 % to 64 % of the height above the bottom as pressure grows.
    // Bow lifts its right end by up to 20 % more, kept 4 px inside. The left end needs no clamp
    // because its range already stays inside.
    const float yp = bottom - (0.08f + 0.56f * press) * ch;
    const float y2 = clampLowerWins (yp - 0.2f * bowValue * ch, cy + 4.0f, bottom - 4.0f);
    g.setColour (juce::Colour (0xffe6b98b).withAlpha (0.14f + 0.24f * press + 0.07f * voiceLevel));
    strokeLine (g, { cx + 8.0f, yp }, { right - 8.0f, y2 }, mitredStroke (1.5f + 1.2f * press));
}

void EnginePage::paintToneCard (juce::Graphics& g, float voiceLevel, float brightness, float t) const
{
    const float toneValue = tone.unit(), blurValue = blur.unit(), send = bodySend.unit();
    const float bridgeValue = bridge.unit(), dampingValue = damping.unit();
    const float body = juce::jlimit (0.0f, 1.0f, 0.48f * send + 0.24f * bridgeValue + 0.34f * voiceLevel);
    const auto content = drawDisplayCard (g, panelPictureCardArea (toneArea), juce::Colour (toneAccent), body, cardLook);
    const float cx = content.getX(), cy = content.getY(), cw = content.getWidth(), ch = content.getHeight();
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    const float right = cx + cw;

    // Two nodes. The bridge on the left moves in from 12 % to 21 % of the width as bridge rises,
    // and the body on the right moves in from 12 % to 23 % with body send. c1 and c2 are the
    // control x positions of the curves between them.
    const float x0 = cx + (0.12f + 0.09f * bridgeValue) * cw;
    const float x3 = right - (0.12f + 0.11f * send) * cw;
    const float mid = cy + 0.5f * ch;
    const float c1 = x0 + (0.17f + 0.18f * bridgeValue) * cw;
    const float c2 = x3 - (0.17f + 0.16f * dampingValue) * cw;
    // Blur and voice level fan the five curves apart vertically, from 14 % of the height upward.
    const float spread = 0.14f + 0.42f * blurValue + 0.08f * voiceLevel;
    const float wave = 0.025f + 0.075f * blurValue + 0.03f * send;

    for (int k = 0; k < 5; ++k)
    {
        const float f = (float) k / 4.0f;
        const float off = (f - 0.5f) * ch * spread;
        // Each curve flexes at its own speed, faster with tone. w is added at the first control
        // point and taken away at the second, so the middle bends in an S rather than the whole
        // curve rising or falling.
        const float w = std::sin ((0.52f + 0.52f * toneValue + 0.28f * f) * t + 3.0f * f) * ch * wave;
        juce::Path transfer;
        transfer.startNewSubPath (x0, mid + (0.25f + 0.3f * bridgeValue) * off);
        transfer.cubicTo (c1, mid + off - 0.36f * blurValue * ch + w,
                          c2, mid - (0.2f + 0.35f * send) * off + 0.18f * toneValue * ch - 0.18f * dampingValue * ch - w,
                          x3, mid - (0.14f + 0.24f * dampingValue) * off);
        g.setColour (juce::Colour (toneAccent).withAlpha (0.075f + 0.13f * body + 0.04f * f));
        g.strokePath (transfer, mitredStroke (1.0f + 1.35f * send + 0.65f * bridgeValue + 0.35f * voiceLevel));
    }

    g.setColour (juce::Colour (toneAccent).withAlpha (0.16f + 0.18f * bridgeValue + 0.08f * voiceLevel));
    g.fillEllipse (circleAround ({ x0, mid }, 10.0f + 26.0f * bridgeValue + 7.0f * voiceLevel));

    // Body diameter grows with send and voice level and shrinks with damping: send 0.3 and damping
    // 0.28 on silence give 16 + 12.6 + 5.76 = 34.36 px.
    const float bodyDiameter = 16.0f + 42.0f * send + 8.0f * (1.0f - dampingValue) + 8.0f * voiceLevel;
    g.setColour (juce::Colour (toneAccent).withAlpha (0.1f + 0.22f * send + 0.1f * voiceLevel));
    g.fillEllipse (circleAround ({ x3, mid }, bodyDiameter));

    // The outline's height-to-width ratio, held to 0.72..1.28. Damping flattens it and tone
    // stretches it: damping 0.28 and tone 0.5 give 1.12 - 0.112 + 0.12 = 1.128.
    const float squash = juce::jlimit (0.72f, 1.28f, 1.12f - 0.4f * dampingValue + 0.24f * toneValue);
    g.setColour (juce::Colours::white.withAlpha (0.07f + 0.12f * toneValue + 0.08f * brightness));
    g.drawEllipse (x3 - bodyDiameter * 0.5f, mid - squash * bodyDiameter * 0.5f, bodyDiameter, squash * bodyDiameter,
                   1.0f + 0.7f * send);
}
