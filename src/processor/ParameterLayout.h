#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

// The 243 host parameters as one table in registration order, plus the item lists and
// the modulation vocabulary that the bridge, the preset code and the editor share.
// Parameters are addressed by identifier everywhere; the row order only fixes the
// order in which the host lists them.

enum class ParameterKind
{
    LinearFloat,        // linear range with a step
    LfoRate,            // square-law range 0.001..20 snapped to 0.0001, see makeLfoRateRange()
    Switch,             // AudioParameterBool; defaultValue 0 or 1
    FixedChoice,        // AudioParameterChoice over the row's own item list
    MatrixSourceChoice, // AudioParameterChoice over getMatrixSourceNames()
    MatrixTargetChoice  // AudioParameterChoice over the labels of getMatrixTargetDefinitionTable()
};

// A constant list of item texts, kept as plain pointers so the tables stay constexpr.
struct ChoiceList
{
    const char* const* texts = nullptr;
    int size = 0;

    juce::StringArray toStringArray() const;
};

template <std::size_t N>
constexpr ChoiceList makeChoiceList (const char* const (&texts)[N]) noexcept
{
    return { texts, static_cast<int> (N) };
}

// Item lists of the fixed choices. The body, wave, LFO shape, reverb and delay lists are
// also what the editor pages show for those values.
inline constexpr const char* bodyTypeNames[]         { "Wood", "Glass", "Metal", "Hybrid", "Hollow", "Dark Body", "Crystal" };
inline constexpr const char* waveTypeNames[]         { "Modal", "Square", "Tri", "Saw", "Pulse" };
inline constexpr const char* lfoShapeNames[]         { "Sine", "Triangle", "Saw", "Stepped" };
inline constexpr const char* reverbTypeNames[]       { "Room", "Chamber", "Hall", "Plate", "Cathedral", "Cloud" };
inline constexpr const char* delayTypeNames[]        { "Stereo", "Tape", "Ping Pong", "Diffuse", "Dub", "Cloud" };
inline constexpr const char* engine1ModeNames[]      { "String", "Modal Table", "Modal", "Body Table", "Hybrid" };
inline constexpr const char* engine2ModeNames[]      { "String", "Modal", "Body Modal", "Modal Table", "Low Modal" };
inline constexpr const char* engine3ModeNames[]      { "Utility", "Body Table", "Bright Utility WT", "Utility Modal", "Hybrid" };
inline constexpr const char* filter1ModeNames[]      { "Off", "SVF", "Ladder", "Ripple" };
inline constexpr const char* filter2ModeNames[]      { "Off", "LP12", "BP", "HP" };
inline constexpr const char* filter3ModeNames[]      { "Off", "Clip", "Ladder Tone", "Allpass" };
inline constexpr const char* performanceModeNames[]  { "Full", "Optimal", "CPU Saver", "Ultra Saver" };
inline constexpr const char* filterModeNames[]       { "LP", "BP", "HP" };
inline constexpr const char* filterModelNames[]      { "SVF", "Ladder" };
inline constexpr const char* filterSlopeNames[]      { "12 dB", "24 dB" };
inline constexpr const char* auraCharacterNames[]    { "Octave Body", "Subharmonic Body", "Glass Third", "Metal Fifth" };

// One row of the layout. For a switch defaultValue is 0 or 1, for a choice it is the
// default item index; LFO rates carry their range ends and no step.
struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float defaultValue;
    ChoiceList items; // FixedChoice only; see getChoiceItems() for every choice kind
};

inline constexpr int numQuorindParameters = 243;

const std::array<ParameterSpec, numQuorindParameters>& getParameterTable();

// nullptr when no parameter has this identifier.
const ParameterSpec* findParameterSpec (juce::StringRef id);

// The item texts of any choice row (fixed list, matrix sources or matrix targets); empty otherwise.
juce::StringArray getChoiceItems (const ParameterSpec& spec);

// The range of lfo1Rate..lfo3Rate: square law from 0.001 to 20, legal values on a 0.0001 grid.
juce::NormalisableRange<float> makeLfoRateRange();

// The range a float row is built with (linear with its step, or the LFO-rate range).
juce::NormalisableRange<float> makeParameterRange (const ParameterSpec& spec);

juce::AudioProcessorValueTreeState::ParameterLayout createQuorindParameterLayout();

//==============================================================================
// Modulation vocabulary

inline constexpr int numMatrixSources = 28;
inline constexpr int numMatrixTargets = 127;
inline constexpr int numMatrixSlots = 12;

// The 28 source names, "Off" first. Index 8 and 11 share the text "Filter Env" but are two sources.
const juce::StringArray& getMatrixSourceNames();

struct MatrixTargetDefinition
{
    const char* label;
    const char* parameterId; // empty for "Off"
};

// The 127 targets in the order the engine indexes them, "Off" first.
const std::array<MatrixTargetDefinition, numMatrixTargets>& getMatrixTargetDefinitionTable();

struct MatrixRouteParameterIds
{
    const char* source;
    const char* target;
    const char* amount;
};

#define QUORIND_MATRIX_ROUTE_IDS(slot) { "matrix" #slot "Source", "matrix" #slot "Target", "matrix" #slot "Amount" }

// Slot N of the modulation matrix is row N - 1.
inline constexpr std::array<MatrixRouteParameterIds, numMatrixSlots> matrixRouteParameterIds {{
    QUORIND_MATRIX_ROUTE_IDS (1),  QUORIND_MATRIX_ROUTE_IDS (2),  QUORIND_MATRIX_ROUTE_IDS (3),
    QUORIND_MATRIX_ROUTE_IDS (4),  QUORIND_MATRIX_ROUTE_IDS (5),  QUORIND_MATRIX_ROUTE_IDS (6),
    QUORIND_MATRIX_ROUTE_IDS (7),  QUORIND_MATRIX_ROUTE_IDS (8),  QUORIND_MATRIX_ROUTE_IDS (9),
    QUORIND_MATRIX_ROUTE_IDS (10), QUORIND_MATRIX_ROUTE_IDS (11), QUORIND_MATRIX_ROUTE_IDS (12)
}};

#undef QUORIND_MATRIX_ROUTE_IDS
