#pragma once

#include <juce_core/juce_core.h>

#include <array>

// How the performance mode restricts a small knob of the main surface.
enum class KnobRestriction
{
    none,          // always enabled and opaque
    saverModes,    // disabled and dimmed in CPU Saver and Ultra Saver
    dimmedInUltra  // stays enabled, dimmed in Ultra Saver only
};

// One small knob of the main surface: what it shows, what it binds and where it sits in
// the 1180 x 720 design space. Construction, binding, layout and the performance-mode
// restrictions all walk this table.
struct SmallKnobSpec
{
    const char* caption;
    juce::uint32 accent;
    const char* parameterId;
    int x, y, width, height;
    KnobRestriction restriction;
};

inline constexpr std::array<SmallKnobSpec, 13> mainSurfaceKnobs { {
    { "TONE",      0xffddad5c, "tone",                256, 430, 80, 100, KnobRestriction::none },
    { "DAMP",      0xffd8a95a, "halvoStringDamping",  354, 420, 80, 100, KnobRestriction::none },
    { "RESONANCE", 0xff9a5924, "depth",               452, 410, 80, 100, KnobRestriction::none },
    { "OVERTONE",  0xff135656, "halvoStringOvertone", 550, 402, 80, 100, KnobRestriction::none },
    { "EXCITE",    0xffaf6529, "halvoExciterEnergy",  648, 410, 80, 100, KnobRestriction::none },
    { "MOTION",    0xffd6ceb3, "motion",              746, 420, 80, 100, KnobRestriction::none },
    { "WARMTH",    0xffddad5c, "warmth",              844, 430, 80, 100, KnobRestriction::none },
    { "ATTACK",    0xffeca056, "attack",              309, 514, 72, 82,  KnobRestriction::saverModes },
    { "DECAY",     0xffd9944f, "decay",               407, 508, 72, 82,  KnobRestriction::saverModes },
    { "SUSTAIN",   0xffeca056, "sustain",             505, 500, 72, 82,  KnobRestriction::saverModes },
    { "RELEASE",   0xffe29952, "release",             603, 500, 72, 82,  KnobRestriction::dimmedInUltra },
    { "ENSEMBLE",  0xffd6ceb3, "ensembleAmount",      701, 508, 72, 82,  KnobRestriction::saverModes },
    { "REVERB",    0xffd8a95a, "reverbAmount",        799, 514, 72, 82,  KnobRestriction::saverModes },
} };

// Positions in the table, for the few places that name one knob.
enum SmallKnobIndex
{
    toneKnob, dampKnob, resonanceKnob, overtoneKnob, exciteKnob, motionKnob, warmthKnob,
    attackKnob, decayKnob, sustainKnob, releaseKnob, ensembleKnob, reverbKnob
};
