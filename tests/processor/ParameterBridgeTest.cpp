/*
 * Checks how ParameterBridge carries parameter values into the processor's current sound,
 * performance mode and output gain. It covers several paths: fields going through the musical
 * safety step, switches turning on at one half, whole numbers rounding half to even and clamping,
 * choices, the decibel law for output, values held fixed, and non-finite values reading as
 * defaults. The fixture's helpers set a parameter two ways: setPlain takes the automation path,
 * snapped to the range, and setRaw stores the cached plain value unchecked. bridged runs the
 * processor's sync and returns its current sound. The last test runs real blocks and checks that a
 * change arriving by each path reaches both the block and the published snapshot.
 */
#include <gtest/gtest.h>

#include "sound/SoundFieldTable.h"
#include "sound/MusicalSafety.h"
#include "processor/PluginProcessor.h"
#include "support/SoundRecordDiff.h"
#include "support/ProcessorTest.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

class ParameterBridgeTest : public ProcessorTest
{
protected:
    // Throws rather than returning null, so a misspelled identifier fails the test with the name
    // in the message.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor->parameterState.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // As automation sets it: snapped to the parameter's range and grid.
    void setPlain (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        // Converted to 0..1 and sent as the host would, so the value is clamped and snapped before
        // it is cached.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // The cached plain value exactly as given, the way a stray value could arrive.
    void setRaw (const char* id, float plainValue)
    {
        // Writes the atomic directly, so out-of-range and non-finite numbers reach the bridge
        // unchanged.
        processor->parameterState.getRawParameterValue (id)->store (plainValue);
    }

    float rawValue (const char* id) { return processor->parameterState.getRawParameterValue (id)->load(); }

    // Returns a reference to processor->currentSound. The next sync overwrites it, so tests that
    // compare two results copy them with auto.
    const PresetData& bridged()
    {
        processor->syncParametersToCurrentSound();
        return processor->currentSound;
    }
};

// A distinct legal position in 0..1 for parameter number `index`.
float distinctProportion (int index)
{
    const double golden = 0.6180339887498949;
    // Multiples of the golden ratio taken mod 1 spread out without repeating, scaled into
    // 0.05..0.95. For example, index 0 gives 0.05 + 0.9 * 0.618 ≈ 0.606, and index 1 gives 1.236
    // mod 1 = 0.236, so 0.05 + 0.212 ≈ 0.262.
    return (float) (0.05 + 0.9 * std::fmod ((index + 1) * golden, 1.0));
}
} // namespace

TEST_F (ParameterBridgeTest, EveryFieldComesFromItsOwnParameterThroughTheSafetyStep)
{
    // These fields hold fixed values whatever their parameters say, as
    // FixedValuesHoldWhateverTheParametersSay shows, so they are left out of the reading below.
    const std::set<juce::String> fixedFields { "lfo1Target", "lfo2Target", "lfo2Enabled", "infinite", "breathe" };

    int index = 0;
    // Each parameter gets its own position, so a field read from the wrong parameter would show up
    // as a difference.
    for (const auto& field : getSoundFieldTable())
        parameter (field.identifier).setValueNotifyingHost (distinctProportion (index++));

    // What the parameters now hold, converted by kind, as a record of its own.
    PresetData expected = processor->currentSound;
    for (const auto& field : getSoundFieldTable())
    {
        if (fixedFields.count (field.identifier) != 0)
            continue;

        auto& p = parameter (field.identifier);
        const auto plain = p.convertFrom0to1 (p.getValue());
        switch (field.kind)
        {
            // Float fields take the cached plain value; ints are rounded; switches are on from
            // 0.5.
            case SoundFieldKind::Float:  field.floatIn (expected) = rawValue (field.identifier); break;
            case SoundFieldKind::Int:    field.intIn (expected) = juce::roundToInt (plain);     break;
            case SoundFieldKind::Switch: field.switchIn (expected) = plain >= 0.5f;              break;
        }
    }
    expected.lfo1Target = expected.lfo2Target = 0;
    expected.lfo2Enabled = true;
    expected.infinite = expected.breathe = false;
    // The bridged sound has been through the same safety step, so the expected record must go
    // through it too before comparing.
    applyFreeMusicalSafetyToQuorindSound (expected);

    EXPECT_EQ (differingSoundFields (bridged(), expected).joinIntoString (", "), "");
}

TEST_F (ParameterBridgeTest, SwitchesTurnOnFromOneHalf)
{
    struct Case { float raw; bool on; };
    // 0.49999997f is the largest float below 0.5, so the threshold is exactly one half.
    const Case cases[] { { 0.5f, true }, { 0.49999997f, false }, { 0.0f, false }, { 1.0f, true }, { 0.75f, true } };

    for (const auto& c : cases)
    {
        setRaw ("unisonRandomPhaseEnabled", c.raw);
        EXPECT_EQ (bridged().unisonRandomPhaseEnabled, c.on) << c.raw;
    }
}

TEST_F (ParameterBridgeTest, WholeNumbersRoundHalvesToEvenAndStayInTheirParametersRange)
{
    struct Case { const char* id; float raw; int PresetData::* member; int stored; };
    // Ties round to even (2.5 to 2, 3.5 to 4, -2.5 to -2), and results are clamped to the
    // parameter's range, so 30 becomes 24. -24.5 rounds to the even -24, which also lies inside
    // the range.
    const Case cases[] {
        { "osc1Coarse", 2.5f, &PresetData::osc1Coarse, 2 },
        { "osc1Coarse", 3.5f, &PresetData::osc1Coarse, 4 },
        { "osc2Coarse", -2.5f, &PresetData::osc2Coarse, -2 },
        { "osc2Coarse", 30.0f, &PresetData::osc2Coarse, 24 },
        { "osc1Coarse", -24.5f, &PresetData::osc1Coarse, -24 },
    };

    for (const auto& c : cases)
    {
        setRaw (c.id, c.raw);
        EXPECT_EQ (bridged().*(c.member), c.stored) << c.id << " " << c.raw;
    }

    setRaw ("matrix3Amount", 1.7f);
    setRaw ("matrix4Amount", -3.0f);
    // Matrix amounts clamp to -1..1: 1.7 becomes 1 and -3 becomes -1.
    EXPECT_EQ (bridged().matrixAmount[2], 1.0f);
    EXPECT_EQ (bridged().matrixAmount[3], -1.0f);
}

TEST_F (ParameterBridgeTest, ChoicesFollowTheParametersOwnValue)
{
    // Set through the automation path, so the bridge must read the choice parameter's own
    // normalised value converted back to its item.
    setPlain ("morphMode", 5.0f);
    setPlain ("matrix2Target", 126.0f);
    setPlain ("reverbType", 4.0f);

    const auto& sound = bridged();
    EXPECT_EQ (sound.morphMode, 5);
    EXPECT_EQ (sound.matrixTarget[1], 126);
    EXPECT_EQ (sound.reverbType, 4);
}

TEST_F (ParameterBridgeTest, OutputGainFollowsTheDecibelLaw)
{
    const auto gainAt = [this] (float output)
    {
        setRaw ("output", output);
        processor->syncParametersToCurrentSound();
        return processor->outputGain;
    };

    // Gain is 10^((output * 33 - 24) / 20), so an output of 24/33 gives 10^0 = 1.
    EXPECT_EQ (gainAt (0.72727275f), 1.0f) << "24/33 is exactly 0 dB";

    struct Case { float output; float gain; };
    const Case cases[] {
        { 0.0f, std::pow (10.0f, -1.2f) },
        { 1.0f, std::pow (10.0f, 0.45f) },
        { 0.5f, std::pow (10.0f, (0.5f * 33.0f - 24.0f) / 20.0f) },
        { -0.5f, std::pow (10.0f, -1.2f) },   // below the range counts as 0
        { 1.5f, std::pow (10.0f, 0.45f) },    // above it as 1
    };

    for (const auto& c : cases)
        EXPECT_NEAR (gainAt (c.output), c.gain, c.gain * 1.0e-6f) << c.output;

    const auto atDefault = gainAt (getDefaultPlainValue (parameter ("output")));
    // The default lies on a 0.001 grid, so it misses 24/33 slightly; a step of 0.001 is 0.033 dB,
    // and the nearest grid point lands within 0.01 dB.
    EXPECT_NEAR (atDefault, 1.0f, 0.0012f) << "the default sits on the 0.001 grid, within 0.01 dB of unity";
    // A NaN output reads as the default, so it gives exactly the default's gain.
    EXPECT_EQ (gainAt (notANumber), atDefault);
}

TEST_F (ParameterBridgeTest, PerformanceModeIsRoundedAndClamped)
{
    struct Case { float raw; int mode; };
    // Ties round to even (2.5 to 2, 1.5 to 2), and the result is clamped to 0..3. A NaN gives 1.
    const Case cases[] { { 3.0f, 3 }, { 0.0f, 0 }, { 2.5f, 2 }, { 1.5f, 2 }, { 7.0f, 3 }, { -1.0f, 0 }, { notANumber, 1 } };

    for (const auto& c : cases)
    {
        setRaw ("performanceMode", c.raw);
        processor->syncParametersToCurrentSound();
        EXPECT_EQ (processor->currentPerformanceMode, c.mode) << c.raw;
    }

    setPlain ("performanceMode", 3.0f);
    processor->syncParametersToCurrentSound();
    EXPECT_EQ (processor->currentPerformanceMode, 3) << "\"Ultra Saver\"";
}

TEST_F (ParameterBridgeTest, FixedValuesHoldWhateverTheParametersSay)
{
    setPlain ("lfo2Enabled", 0.0f);
    setPlain ("lfo1Target", 5.0f);
    setPlain ("lfo2Target", 9.0f);
    setPlain ("infinite", 1.0f);
    setPlain ("breathe", 1.0f);

    const auto before = bridged();
    EXPECT_TRUE (before.lfo2Enabled);
    EXPECT_EQ (before.lfo1Target, 0);
    EXPECT_EQ (before.lfo2Target, 0);
    EXPECT_FALSE (before.infinite || before.breathe);
    // modulationBypassState stays at 1 before and after the parameter is set to 1.
    EXPECT_EQ (processor->modulationBypassState, 1);

    // Neither switch changes anything the bridge writes into the sound, so before and after must
    // match field for field.
    setPlain ("modulationBypass", 1.0f);
    setPlain ("cpuSaver", 1.0f);
    const auto after = bridged();
    EXPECT_EQ (differingSoundFields (before, after).joinIntoString (", "), "");
    EXPECT_EQ (processor->modulationBypassState, 1);
}

TEST_F (ParameterBridgeTest, NonFiniteValuesReadAsTheParameterDefault)
{
    struct Case { const char* id; float raw; };
    const Case cases[] {
        { "width", notANumber }, { "osc1Fine", infinity }, { "glideTime", -infinity },
        { "osc1Coarse", notANumber }, { "unisonRandomPhaseEnabled", notANumber }, { "matrix5Amount", notANumber },
    };

    for (const auto& c : cases)
    {
        setPlain (c.id, 0.3f); // away from the default first
        setRaw (c.id, c.raw);
    }

    // Automation never reaches the cached value: a host's NaN leaves the parameter as it was.
    setPlain ("osc2Fine", 3.0f);
    // Sends a NaN by the host path, which must leave the cached value at 3.
    parameter ("osc2Fine").setValueNotifyingHost (notANumber);
    ASSERT_EQ (rawValue ("osc2Fine"), 3.0f);

    const auto& sound = bridged();
    const PresetData defaults;
    for (const auto& c : cases)
    {
        const auto* field = findSoundField (c.id);
        // Each kind is compared against the default converted as the bridge converts it: as is for
        // floats, rounded for ints, and at or above 0.5 for switches.
        const auto defaultValue = getDefaultPlainValue (parameter (c.id));
        switch (field->kind)
        {
            case SoundFieldKind::Float:  EXPECT_EQ (field->floatIn (sound), defaultValue) << c.id; break;
            case SoundFieldKind::Int:    EXPECT_EQ (field->intIn (sound), juce::roundToInt (defaultValue)) << c.id; break;
            case SoundFieldKind::Switch: EXPECT_EQ (field->switchIn (sound), defaultValue >= 0.5f) << c.id; break;
        }
    }
    // The NaN sent by the host changed nothing, so osc2Fine keeps the 3 set earlier.
    EXPECT_EQ (sound.osc2Fine, 3.0f);
}

TEST_F (ParameterBridgeTest, KeepsNameCategoryAndSeedAndDoesNotAccumulate)
{
    processor->currentSound.name = "Mine";
    processor->currentSound.category = "Kept";
    processor->currentSound.seed = 123456789012345;

    // Bridging twice from unchanged parameters must give the same record, so nothing builds up
    // from one sync to the next.
    const auto first = bridged();
    const auto second = bridged();

    EXPECT_EQ (differingSoundFields (first, second).joinIntoString (", "), "");
    // Name, category and seed come from no parameter, so the sync carries them through unchanged.
    EXPECT_EQ (second.name, "Mine");
    EXPECT_EQ (second.category, "Kept");
    EXPECT_EQ (second.seed, 123456789012345);
}

TEST_F (ParameterBridgeTest, PublishesWhatTheBlockWillPlay)
{
    // Before any sync the snapshot equals a default-constructed record, field for field.
    EXPECT_TRUE (differingSoundFields (processor->getCurrentSoundSnapshot(), PresetData {}).isEmpty())
        << "before any block the snapshot is the record defaults, like currentSound";

    setPlain ("tone", 0.9f);
    processor->currentSound.seed = 42;
    const auto& sound = bridged();

    const auto snapshot = processor->getCurrentSoundSnapshot();
    EXPECT_EQ (differingSoundFields (snapshot, sound).joinIntoString (", "), "");
    // The snapshot has the record's default name, since this test never sets currentSound's name.
    EXPECT_EQ (snapshot.name, PresetData {}.name);
}

namespace
{
// What a block plays, read afresh: a bridge of its own has nothing to compare with, so it
// always reads every parameter.
struct FreshRead
{
    PresetData sound;
    int performanceMode = 0;
    float outputGain = 0.0f;
};

FreshRead readAfresh (QuorindHalvoAudioProcessor& processor)
{
    ParameterBridge bridge (processor.parameterState);
    // Starts from currentSound, so fields that no parameter holds carry over as the processor's
    // own record holds them.
    FreshRead fresh { processor.currentSound };
    EXPECT_TRUE (bridge.takeValues());
    fresh.performanceMode = bridge.readPerformanceMode (processor.currentPerformanceMode);
    fresh.outputGain = bridge.readOutputGain();
    bridge.readSound (fresh.sound);
    // The same safety step as the processor's sync, so the fresh read is comparable with what the
    // block played.
    applyFreeMusicalSafetyToQuorindSound (fresh.sound);
    return fresh;
}
} // namespace

// Blocks with unchanged parameters skip the read; every road a change can take between
// two blocks must still reach the engine's sound, mode and gain and the published copy.
TEST_F (ParameterBridgeTest, EveryChangeBetweenBlocksReachesTheBlockAndThePublishedSound)
{
    // Factory presets must exist before the applyPresetAt case below.
    processor->ensureFactoryPresetsBuilt();
    QuorindHalvoAudioProcessor other;
    // A second processor on factory preset 5 supplies a saved state that differs from the one
    // under test, for the restored-state case.
    other.applyPresetData (other.getFactoryPresets()[5]);
    juce::MemoryBlock otherState;
    other.getStateInformation (otherState);

    struct Case
    {
        const char* road;
        std::function<void()> change;
    };
    const Case cases[] {
        { "automation", [&] { setPlain ("tone", 0.83f); } },
        { "a cached value stored directly", [&] { setRaw ("cutoff", 1234.5f); } },
        { "automation from another thread", [&] { std::thread ([&] { setPlain ("depth", 0.11f); }).join(); } },
        { "a choice set without notifying anyone",
          [&] { parameter ("morphMode").setValue (parameter ("morphMode").convertTo0to1 (6.0f)); } },
        { "a choice back to its old item", [&] { setPlain ("morphMode", 3.0f); } },
        { "performance mode and output", [&] { setPlain ("performanceMode", 3.0f); setPlain ("output", 0.3f); } },
        { "a factory preset", [&] { processor->applyPresetAt (11); } },
        { "INSPIRE", [&] { processor->applyPresetData (processor->createRandomQuorindPreset()); } },
        { "a restored state", [&] { processor->setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
    };

    // Prepared for 64 samples to match the buffer below, which has two channels.
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    const auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
            processor->processBlock (buffer, midi);
    };

    for (const auto& c : cases)
    {
        // Settles the processor before each change, so before holds what unchanged parameters give
        // and the change is what the next blocks must pick up.
        runBlocks (3);
        const auto before = processor->currentSound;
        const auto modeBefore = processor->currentPerformanceMode;
        const auto gainBefore = processor->outputGain;

        c.change();
        runBlocks (2); // a hand-over's seed is published by the block after it

        // A new bridge reads every parameter, so it gives what the block should have played
        // whether or not the processor skipped its read.
        const auto fresh = readAfresh (*processor);
        const auto& sound = processor->currentSound;
        EXPECT_EQ (differingSoundFields (sound, fresh.sound).joinIntoString (", "), "") << c.road;
        EXPECT_EQ (processor->currentPerformanceMode, fresh.performanceMode) << c.road;
        EXPECT_EQ (processor->outputGain, fresh.outputGain) << c.road;
        // The published snapshot must match the sound the block played.
        EXPECT_EQ (differingSoundFields (processor->getCurrentSoundSnapshot(), sound).joinIntoString (", "), "")
            << c.road;

        // Each change must alter the sound, the mode or the gain; otherwise the case would pass
        // without testing its path.
        EXPECT_TRUE (! differingSoundFields (before, sound).isEmpty() || modeBefore != processor->currentPerformanceMode
                     || gainBefore != processor->outputGain)
            << c.road << " changed nothing the block plays";
    }
}
