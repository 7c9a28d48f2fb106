/*
 * Checks the parameter table against fixed expectations, then against what the framework registers
 * from it. The table tests read getParameterTable and findParameterSpec directly: counts per kind,
 * unique identifiers, spot rows by their 1-based slot, the shared item lists behind fixed choices,
 * the matrix vocabularies, and the route rows at their computed offsets. The LFO rate tests drive
 * makeLfoRateRange both bare and inside an AudioParameterFloat. The fixture builds an
 * AudioProcessorValueTreeState from createQuorindParameterLayout on a stub processor, so the last
 * two tests see each table row as a live host parameter in table order.
 */
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>
#include "support/StubProcessor.h"

#include <set>
#include <string>
#include <utility>

namespace
{
// Tallies the table rows of one kind with a linear scan over the whole table.
int countKind (ParameterKind kind)
{
    int count = 0;
    for (const auto& spec : getParameterTable())
        count += spec.kind == kind ? 1 : 0;
    return count;
}

std::string defaultItemText (const ParameterSpec& spec)
{
    // A choice row's default value is an item index, cast to int to pick the text: morphMode
    // defaults to 3, so it picks the fourth item, which the test expects to be Hybrid.
    return getChoiceItems (spec)[static_cast<int> (spec.defaultValue)].toStdString();
}

} // namespace

TEST (ParameterLayoutTable, HoldsEveryKindInItsCountWithFixedEnds)
{
    const auto& table = getParameterTable();
    // ASSERT stops the test on a wrong size, because the per-kind counts below must sum to exactly
    // this number: 182 + 3 + 15 + 19 + 24 = 243.
    ASSERT_EQ (table.size(), 243u);

    EXPECT_EQ (countKind (ParameterKind::LinearFloat), 182);
    EXPECT_EQ (countKind (ParameterKind::LfoRate), 3);
    EXPECT_EQ (countKind (ParameterKind::Switch), 15);
    EXPECT_EQ (countKind (ParameterKind::FixedChoice), 19);
    EXPECT_EQ (countKind (ParameterKind::MatrixSourceChoice) + countKind (ParameterKind::MatrixTargetChoice), 24);

    // The two ends pin the order, so a row added or moved at either end fails here even when every
    // count still matches.
    EXPECT_STREQ (table.front().id, "aether");
    EXPECT_STREQ (table.back().id, "halvoStringOvertone");
}

TEST (ParameterLayoutTable, IdentifiersAreUniqueAndFindable)
{
    std::set<std::string> seen;
    for (const auto& spec : getParameterTable())
    {
        // insert's .second is false when the identifier was already in the set, which flags a
        // duplicate.
        EXPECT_TRUE (seen.insert (spec.id).second) << "duplicate identifier " << spec.id;
        // Lookup must return the address of this very row, not of an equal row, so
        // findParameterSpec hands out pointers into the table itself.
        EXPECT_EQ (findParameterSpec (spec.id), &spec) << spec.id;
    }

    // A lookup that misses returns nullptr; there are twelve matrix slots, so no slot 13 source
    // exists.
    EXPECT_EQ (findParameterSpec ("matrix13Source"), nullptr);
    EXPECT_EQ (findParameterSpec (""), nullptr);
    // Matching is case-sensitive: the first row is aether, and the capitalised form must not find
    // it.
    EXPECT_EQ (findParameterSpec ("Aether"), nullptr);
}

TEST (ParameterLayoutTable, SpotRowsMatchTheirRegistrationSlot)
{
    // number is the 1-based registration slot; the loop subtracts one to index the table.
    struct Row { int number; const char* id; const char* name; ParameterKind kind; float minimum, maximum, step, defaultValue; };

    const Row rows[] {
        { 1,   "aether",             "Exciter Type",            ParameterKind::LinearFloat,        0.0f,   1.0f,     0.001f,  0.35f },
        { 10,  "morphMode",          "Body Type",               ParameterKind::FixedChoice,        0.0f,   6.0f,     1.0f,    3.0f },
        { 11,  "output",             "Output",                  ParameterKind::LinearFloat,        0.0f,   1.0f,     0.001f,  0.72727275f },
        { 25,  "whiteNoiseMix",      "White Mix",               ParameterKind::LinearFloat,        0.0f,   1.0f,     0.0001f, 0.02f },
        { 28,  "noiseFilterCutoff",  "Noise Damping",           ParameterKind::LinearFloat,        20.0f,  20000.0f, 1.0f,    9000.0f },
        { 51,  "lfo1Rate",           "LFO1 Rate",               ParameterKind::LfoRate,            0.001f, 20.0f,    0.0f,    0.08f },
        { 58,  "lfo2Enabled",        "LFO2 Enabled",            ParameterKind::Switch,             0.0f,   1.0f,     1.0f,    0.0f },
        { 103, "breathe",            "Sustain",                 ParameterKind::Switch,             0.0f,   1.0f,     1.0f,    0.0f },
        { 106, "ensemble",           "Ensemble",                ParameterKind::Switch,             0.0f,   1.0f,     1.0f,    1.0f },
        { 111, "performanceMode",    "Performance Mode",        ParameterKind::FixedChoice,        0.0f,   3.0f,     1.0f,    1.0f },
        { 122, "lfo1Target",         "LFO1 Legacy Target Mask", ParameterKind::LinearFloat,        0.0f,   15.0f,    1.0f,    0.0f },
        { 124, "matrix1Source",      "Matrix 1 Source",         ParameterKind::MatrixSourceChoice, 0.0f,   27.0f,    1.0f,    1.0f },
        { 158, "matrix12Target",     "Matrix 12 Target",        ParameterKind::MatrixTargetChoice, 0.0f,   126.0f,   1.0f,    59.0f },
        { 159, "matrix12Amount",     "Matrix 12 Amount",        ParameterKind::LinearFloat,        -1.0f,  1.0f,     0.001f,  0.18f },
        { 163, "auraRate",           "Resonance Rate",          ParameterKind::LinearFloat,        0.008f, 0.22f,    0.001f,  0.045f },
        { 168, "env2Amount",         "Filter Env Amount",       ParameterKind::LinearFloat,        0.0f,   1.0f,     0.001f,  0.22f },
        { 177, "osc1Coarse",         "String 1 Coarse",         ParameterKind::LinearFloat,        -24.0f, 24.0f,    1.0f,    0.0f },
        { 195, "sparkleGlowEnabled", "Glass & Glow Enabled",    ParameterKind::Switch,             0.0f,   1.0f,     1.0f,    0.0f },
        { 228, "halvoBodyResonance", "Body Resonance",          ParameterKind::LinearFloat,        0.0f,   1.0f,     0.001f,  0.38f },
    };

    const auto& table = getParameterTable();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        // For example, slot 124 reads index 123, which must be matrix1Source.
        const auto& spec = table[static_cast<size_t> (row.number - 1)];
        EXPECT_STREQ (spec.id, row.id);
        EXPECT_STREQ (spec.name, row.name);
        EXPECT_EQ (spec.kind, row.kind);
        EXPECT_FLOAT_EQ (spec.minimum, row.minimum);
        EXPECT_FLOAT_EQ (spec.maximum, row.maximum);
        EXPECT_FLOAT_EQ (spec.step, row.step);
        EXPECT_FLOAT_EQ (spec.defaultValue, row.defaultValue);
    }
}

TEST (ParameterLayoutTable, FixedChoicesUseTheSharedListsAndDefaultItems)
{
    // sharedList is compared by pointer, so each fixed choice must point at the named array itself
    // rather than at its own copy of the texts.
    struct Case { const char* id; const char* const* sharedList; int numItems; const char* defaultItem; };

    const Case cases[] {
        { "morphMode",       bodyTypeNames,        7, "Hybrid" },
        { "waveType",        waveTypeNames,        5, "Modal" },
        { "osc2WaveType",    waveTypeNames,        5, "Tri" },
        { "lfo1Shape",       lfoShapeNames,        4, "Sine" },
        { "lfo3Shape",       lfoShapeNames,        4, "Sine" },
        { "reverbType",      reverbTypeNames,      6, "Hall" },
        { "delayType",       delayTypeNames,       6, "Stereo" },
        { "engine2Mode",     engine2ModeNames,     5, "Body Modal" },
        { "engine3Mode",     engine3ModeNames,     5, "Body Table" },
        { "filter1Mode",     filter1ModeNames,     4, "Ripple" },
        { "filter3Mode",     filter3ModeNames,     4, "Ladder Tone" },
        { "performanceMode", performanceModeNames, 4, "Optimal" },
        { "filterSlope",     filterSlopeNames,     2, "24 dB" },
        { "auraCharacter",   auraCharacterNames,   4, "Octave Body" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto* spec = findParameterSpec (c.id);
        ASSERT_NE (spec, nullptr);
        ASSERT_EQ (spec->kind, ParameterKind::FixedChoice);
        EXPECT_EQ (spec->items.texts, c.sharedList);
        EXPECT_EQ (spec->items.size, c.numItems);
        // getChoiceItems must expand the pointer and size into exactly numItems strings.
        EXPECT_EQ (getChoiceItems (*spec).size(), c.numItems);
        // waveType and osc2WaveType share one list but default to different items, so the default
        // index belongs to the row, not to the list.
        EXPECT_EQ (defaultItemText (*spec), c.defaultItem);
    }
}

TEST (ParameterLayoutTable, MatrixSourceAndTargetVocabularies)
{
    const auto& sources = getMatrixSourceNames();
    // 28 sources give indices 0..27, the same 0..27 range as matrix1Source in the spot rows.
    ASSERT_EQ (sources.size(), 28);
    EXPECT_EQ (sources[0], "Off");
    // Indices 8 and 11 carry the same text, so a source default is checked by its index as well as
    // its text, as the route test does.
    EXPECT_EQ (sources[8], "Filter Env");
    EXPECT_EQ (sources[11], "Filter Env");
    EXPECT_EQ (sources[27], "Macro Glow");

    const auto& targets = getMatrixTargetDefinitionTable();
    // 127 targets give indices 0..126, the same range as matrix12Target; entry 0 is Off and names
    // no parameter.
    ASSERT_EQ (targets.size(), 127u);
    EXPECT_STREQ (targets.front().label, "Off");
    EXPECT_STREQ (targets.front().parameterId, "");
    EXPECT_STREQ (targets.back().label, "FX: Glow Mix");
    EXPECT_STREQ (targets.back().parameterId, "glowMix");

    // Every real target stands for a distinct float parameter of the layout.
    std::set<std::string> targetIds;
    int modelTargets = 0;
    // Starts at 1 to skip Off, whose empty parameterId names no row.
    for (size_t i = 1; i < targets.size(); ++i)
    {
        const auto* spec = findParameterSpec (targets[i].parameterId);
        ASSERT_NE (spec, nullptr) << targets[i].label;
        // A target may only modulate a continuous float row, never a switch or a choice.
        EXPECT_TRUE (spec->kind == ParameterKind::LinearFloat || spec->kind == ParameterKind::LfoRate) << targets[i].label;
        EXPECT_TRUE (targetIds.insert (spec->id).second) << targets[i].label;
        // Counts the real targets whose parameter id starts with halvo.
        modelTargets += juce::String (spec->id).startsWith ("halvo") ? 1 : 0;
    }

    EXPECT_EQ (modelTargets, 46);
    // Neither of these two halvo rows may appear among the targets.
    EXPECT_EQ (targetIds.count ("halvoExciterMaterialVariant"), 0u);
    EXPECT_EQ (targetIds.count ("halvoBodyVariant"), 0u);
}

TEST (ParameterLayoutTable, RouteRowsFollowTheRouteIdentifiers)
{
    struct RouteDefault { const char* source; const char* target; float amount; };

    // Indexed by slot - 1; each entry holds the texts that slot's default indices should pick in
    // the source and target vocabularies, plus its default amount.
    const RouteDefault defaults[numMatrixSlots] {
        { "LFO 1",          "String: Sympathetic", 0.3f },
        { "LFO 2",          "String: Body Send",   0.18f },
        { "LFO 3",          "Main: Space",         0.26f },
        { "RND 1",          "Main: Wood Warmth",   0.2f },
        { "RND 2",          "String: Damping",     0.16f },
        { "RND 3",          "String: Stiffness",   0.14f },
        { "Amp Env",        "Motion: RND3 Rate",   0.18f },
        { "Filter Env",     "Amp ADSR: Release",   0.2f },
        { "Resonance Env",  "Body: Warp",          0.22f },
        { "Brightness Env", "String: Sympathetic", 0.16f },
        { "Filter Env",     "Body: Spread",        0.24f },
        { "Velocity",       "Filter: Attack",      0.18f },
    };

    // matrixRouteParameterIds holds the source, target and amount ids of each slot, in slot order.
    EXPECT_STREQ (matrixRouteParameterIds.front().source, "matrix1Source");
    EXPECT_STREQ (matrixRouteParameterIds.back().amount, "matrix12Amount");

    const auto& table = getParameterTable();
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& ids = matrixRouteParameterIds[static_cast<size_t> (slot - 1)];
        // Each slot takes three consecutive rows: slot 1 starts at index 123 (row 124,
        // matrix1Source), slot 12 at index 156, so matrix12Target is index 157, row 158, matching
        // the spot rows.
        const auto firstRow = static_cast<size_t> (120 + 3 * slot); // host rows 121 + 3N .. 123 + 3N
        const auto& source = table[firstRow];
        const auto& target = table[firstRow + 1];
        const auto& amount = table[firstRow + 2];

        // The id must also follow the matrixNSource pattern, for example matrix7Source for slot 7.
        EXPECT_EQ (juce::String (ids.source), "matrix" + juce::String (slot) + "Source");
        EXPECT_STREQ (source.id, ids.source);
        EXPECT_STREQ (target.id, ids.target);
        EXPECT_STREQ (amount.id, ids.amount);
        EXPECT_EQ (source.kind, ParameterKind::MatrixSourceChoice);
        EXPECT_EQ (target.kind, ParameterKind::MatrixTargetChoice);

        // Slot N's default source is source N; the texts catch an off-by-one in either vocabulary.
        EXPECT_EQ (static_cast<int> (source.defaultValue), slot);
        const auto& expected = defaults[slot - 1];
        EXPECT_EQ (defaultItemText (source), expected.source);
        EXPECT_EQ (defaultItemText (target), expected.target);
        EXPECT_FLOAT_EQ (amount.defaultValue, expected.amount);
        // Every amount is bipolar, reaching down to -1.
        EXPECT_FLOAT_EQ (amount.minimum, -1.0f);
    }
}

TEST (ParameterLayoutLfoRate, RangeFunctionsHitTheirEdgeValues)
{
    const auto range = makeLfoRateRange();

    // These three points fit a square-law mapping of p to 0.001 + (20 - 0.001) * p * p: p = 0.5
    // gives 0.001 + 19.999 * 0.25 = 5.00075.
    const std::pair<float, float> fromNormalised[] { { 0.0f, 0.001f }, { 0.5f, 5.00075f }, { 1.0f, 20.0f } };
    for (const auto& [proportion, rate] : fromNormalised)
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (proportion), rate) << "from " << proportion;

    // Inputs outside 0.001..20 clamp to the ends: 25 maps to 1 and 0 maps to 0.
    const std::pair<float, float> toNormalised[] { { 5.00075f, 0.5f }, { 25.0f, 1.0f }, { 0.0f, 0.0f }, { 0.001f, 0.0f }, { 20.0f, 1.0f } };
    for (const auto& [rate, proportion] : toNormalised)
        EXPECT_NEAR (range.convertTo0to1 (rate), proportion, 1.0e-6f) << "to " << rate;

    // 0.00125 sits exactly halfway on the grid: halves round away from zero, not to even.
    const std::pair<float, float> snapped[] {
        { 1.23456f, 1.2346f }, { 0.00004f, 0.001f }, { 0.00015f, 0.001f }, { 20.00004f, 20.0f }, { 30.0f, 20.0f },
        { 0.08f, 0.08f }, { 0.00125f, 0.0013f }
    };
    // Snapping rounds onto a 0.0001 grid and clamps to the range, so 1.23456 becomes 1.2346, while
    // 0.00004 and 30 land on 0.001 and 20.
    for (const auto& [rate, legal] : snapped)
        EXPECT_FLOAT_EQ (range.snapToLegalValue (rate), legal) << "snap " << rate;
}

TEST (ParameterLayoutLfoRate, ParameterSnapsItsMappedValue)
{
    // Built by hand with the same id, range and default as the lfo1Rate row, so the range is
    // tested outside the value tree state.
    juce::AudioParameterFloat rate (juce::ParameterID { "lfo1Rate", 0 }, "LFO1 Rate", makeLfoRateRange(), 0.08f);

    rate.setValueNotifyingHost (0.5f);
    // The normalised 0.5 maps to 5.00075, which the range's snapping rounds up to 5.0008.
    EXPECT_FLOAT_EQ (rate.get(), 5.0008f);

    rate.setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (rate.get(), 20.0f);
}

class ParameterLayoutState : public ::testing::Test
{
protected:
    StubProcessor processor;
    // processor is declared before state, so it is already constructed when the state registers
    // the layout on it.
    juce::AudioProcessorValueTreeState state { processor, nullptr, "QuorindHalvoFreeParameters", createQuorindParameterLayout() };
};

TEST_F (ParameterLayoutState, RegistersEveryRowInOrderWithItsDefault)
{
    const auto& parameters = processor.getParameters();
    const auto& table = getParameterTable();
    // 243 parameters means the layout registered exactly one per table row and nothing extra.
    ASSERT_EQ (parameters.size(), 243);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& spec = table[i];
        SCOPED_TRACE (spec.id);

        // Parameters come back in registration order, so index i must hold table row i.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), spec.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), spec.name);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (state.getParameter (spec.id), parameter);

        // The raw value is in real units: a choice reads its item index and a switch reads 0 or 1,
        // which is why the switch and choice branches compare directly with defaultValue.
        const auto value = state.getRawParameterValue (spec.id)->load();

        switch (spec.kind)
        {
            case ParameterKind::LinearFloat:
            case ParameterKind::LfoRate:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                // The framework snaps a default onto the step.
                const auto tolerance = (spec.step > 0.0f ? spec.step : 0.0001f) * 0.5f + 1.0e-6f;
                // For output, step 0.001 gives a tolerance of 0.0005 + 1e-6; an LfoRate row has
                // step 0 and uses the 0.0001 snapping grid instead, giving 0.00005 + 1e-6.
                EXPECT_NEAR (value, spec.defaultValue, tolerance);
                EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, spec.minimum);
                EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, spec.maximum);
                break;
            }

            case ParameterKind::Switch:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                EXPECT_EQ (value, spec.defaultValue);
                break;

            case ParameterKind::FixedChoice:
            case ParameterKind::MatrixSourceChoice:
            case ParameterKind::MatrixTargetChoice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                // The registered choice list must equal getChoiceItems for this row, item by item.
                EXPECT_EQ (choice->choices, getChoiceItems (spec));
                EXPECT_EQ (value, spec.defaultValue);
                break;
            }
        }
    }
}

TEST_F (ParameterLayoutState, SpecialRangesReachTheParameters)
{
    // output's default is meant as 0 dB on its -24..+9 dB scale; the snapped 0.727 stays within 0.01 dB.
    const auto output = state.getRawParameterValue ("output")->load();
    // The scale spans 33 dB, so the snapped 0.727 gives 0.727 * 33 - 24 = -0.009 dB.
    EXPECT_NEAR (output * 33.0f - 24.0f, 0.0f, 0.01f);

    // The rates carry the square-law range, not a linear one.
    for (const auto* id : { "lfo1Rate", "lfo2Rate", "lfo3Rate" })
        EXPECT_NEAR (state.getParameter (id)->convertFrom0to1 (0.5f), 5.0008f, 1.0e-5f) << id;

    auto* targets = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter ("matrix7Target"));
    ASSERT_NE (targets, nullptr);
    // All 127 targets, Off included, are offered, and slot 7 starts on the text the route test
    // expects for it.
    EXPECT_EQ (targets->choices.size(), 127);
    EXPECT_EQ (targets->getCurrentChoiceName(), "Motion: RND3 Rate");
}
