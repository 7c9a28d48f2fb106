/*
 * Drives the processor's parameters with each value from hostValueExtremes, by two roads: the
 * host's normalised value, and a direct write of the cached plain value. After each setting the
 * tests check several things: rendered blocks stay finite, and so do the engine's current sound,
 * performance mode and output gain. The bridge must read each field inside its parameter's range.
 * Saved state and preset captures must come back in range, and listeners must hear exactly the
 * value the parameter took. SetUp collects the parameters once and prepares the processor, so
 * every test can render blocks of blockSize samples without further setup.
 */
#include <gtest/gtest.h>

#include "engine/MacroFrame.h"
#include "processor/ParameterBridge.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "sound/SoundFieldTable.h"
#include "support/HostValueExtremes.h"
#include "support/ProcessorTest.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// Whatever value a host or an automation lane sends, the engine gets a finite sound inside
// each parameter's range and the output stays finite. Run under the sanitizers, a table
// read outside its table fails here too.
namespace
{
// The two roads a value can take into a parameter.
enum class Road
{
    host,  // the host's normalised value, as the plug-in wrappers pass it on
    plain  // stored as the parameter state's cached plain value
};

// The order in which the loops below try the roads: the host road first for each extreme, then the
// plain road.
constexpr Road roads[] { Road::host, Road::plain };

// Gives the text used in failure messages and scoped traces to say which road a failing value
// took.
const char* nameOf (Road road) { return road == Road::host ? "host value" : "plain value"; }

// Samples per rendered block; SetUp passes it to prepareToPlay, and every rendering helper uses
// it.
constexpr int blockSize = 32;

class HostValueExtremesTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        // The base fixture must run first, because the loop below reads processor's parameters.
        ProcessorTest::SetUp();
        for (auto* parameter : processor->getParameters())
            parameters.add (dynamic_cast<juce::RangedAudioParameter*> (parameter));
        // Checks that exactly one entry was collected per parameter, so the loops below cover the
        // whole parameter set.
        ASSERT_EQ (parameters.size(), numQuorindParameters);
        // Prepares at 48 kHz with blockSize, so blocks can be rendered straight away in every
        // test.
        processor->prepareToPlay (48000.0, blockSize);
    }

    // The host road goes through the parameter's own normalised value, which the parameter maps
    // into its range. The plain road writes the cached plain value directly and changes only that
    // cache, so an out-of-range or non-finite number reaches the reader as it was sent.
    void set (juce::RangedAudioParameter& parameter, Road road, float value)
    {
        if (road == Road::host)
            parameter.setValueNotifyingHost (value);
        else
            processor->parameterState.getRawParameterValue (parameter.getParameterID())->store (value);
    }

    // Undoes whatever either road left behind: the normalised value is reset for the host road,
    // and the cached plain value is rewritten for the plain road, since a plain-road write is not
    // undone by the host call alone.
    void setToDefault (juce::RangedAudioParameter& parameter)
    {
        // The normalised default goes through the host path; the next call then overwrites the
        // cache with the plain default.
        parameter.setValueNotifyingHost (parameter.getDefaultValue());
        processor->parameterState.getRawParameterValue (parameter.getParameterID())
            ->store (getDefaultPlainValue (parameter));
    }

    // Sets every parameter to each extreme value in turn, by each road, and runs check after each.
    void forEachExtremeOnEveryParameter (const std::function<void()>& check)
    {
        // Parameters are not reset between extremes: each extreme overwrites every parameter, so
        // check sees the whole set at one extreme at a time.
        for (const auto road : roads)
        {
            for (const auto& extreme : hostValueExtremes)
            {
                // Labels every failure inside check with the road and the extreme's name, since
                // check itself does not know which case it is in.
                SCOPED_TRACE (juce::String (nameOf (road)) + " " + extreme.name);
                for (auto* parameter : parameters)
                    set (*parameter, road, extreme.value);
                check();
            }
        }
    }

    bool blockIsFinite() { return renderedBlockWithKeysIsFinite (*processor, blockSize); }

    // The names of the fields of the played sound that are not finite.
    juce::String nonFiniteFieldsOfCurrentSound() const
    {
        // Only Float fields are checked. An empty result means every float field of currentSound
        // is finite, which the tests compare with "".
        juce::StringArray names;
        for (const auto& field : getSoundFieldTable())
            if (field.kind == SoundFieldKind::Float && ! std::isfinite (field.floatIn (processor->currentSound)))
                names.add (field.identifier);
        return names.joinIntoString (", ");
    }

    juce::Array<juce::RangedAudioParameter*> parameters;
};

// The plain bounds of the parameter's normalisable range, used as the allowed range for cached
// values and bridged fields.
float lowEnd (const juce::RangedAudioParameter& p) { return p.getNormalisableRange().start; }
float highEnd (const juce::RangedAudioParameter& p) { return p.getNormalisableRange().end; }

// The names of the fields the bridge read outside their parameter's range, or as something
// other than the default where the parameter's value is not finite.
juce::String fieldsReadWrong (juce::AudioProcessorValueTreeState& state, const PresetData& read)
{
    // An empty string means every field was read correctly; each wrong field is listed as
    // identifier=value.
    juce::StringArray wrong;
    for (const auto& field : getSoundFieldTable())
    {
        auto* parameter = state.getParameter (field.identifier);
        // Fields without a parameter have nothing to compare with, and switch fields are skipped
        // because any reading of them is a valid on or off.
        if (parameter == nullptr || field.kind == SoundFieldKind::Switch)
            continue;

        // For a choice parameter the value given is its own normalised value, converted to plain;
        // other parameters use the cached plain value. This matches what
        // ChoicesFollowTheParametersOwnValue shows about the bridge.
        const bool choice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        const float given = choice ? parameter->convertFrom0to1 (parameter->getValue())
                                   : state.getRawParameterValue (field.identifier)->load();
        const float low = lowEnd (*parameter), high = highEnd (*parameter);

        if (field.kind == SoundFieldKind::Float)
        {
            const float value = field.floatIn (read);
            // A finite value given must come out inside the range. A NaN or infinity must come out
            // exactly as the parameter's default plain value.
            const bool ok = std::isfinite (given) ? value >= low && value <= high
                                                  : value == getDefaultPlainValue (*parameter);
            if (! ok)
                wrong.add (juce::String (field.identifier) + "=" + juce::String (value));
        }
        else if (field.kind == SoundFieldKind::Int)
        {
            const int value = field.intIn (read);
            // Whole-number fields are compared against the rounded range ends and the rounded
            // default, as the bridge stores ints.
            const bool ok = std::isfinite (given) ? value >= juce::roundToInt (low) && value <= juce::roundToInt (high)
                                                  : value == juce::roundToInt (getDefaultPlainValue (*parameter));
            if (! ok)
                wrong.add (juce::String (field.identifier) + "=" + juce::String (value));
        }
    }
    return wrong.joinIntoString (", ");
}
} // namespace

TEST_F (HostValueExtremesTest, EveryParameterAtOnceReachesTheEngineFiniteAndInRange)
{
    // The bridge and macro source are built once, so across extremes the bridge compares each read
    // with the values it took before.
    ParameterBridge bridge (processor->parameterState);
    const MacroParameterSource macros (processor->parameterState);

    forEachExtremeOnEveryParameter ([&]
    {
        EXPECT_TRUE (blockIsFinite());
        EXPECT_TRUE (blockIsFinite()); // voices that started in the first block
        EXPECT_EQ (nonFiniteFieldsOfCurrentSound(), "");
        // Performance modes lie in 0..3; ParameterBridgeTest traces mode 3 as the top end.
        EXPECT_GE (processor->currentPerformanceMode, 0);
        EXPECT_LE (processor->currentPerformanceMode, 3);
        EXPECT_TRUE (std::isfinite (processor->outputGain));
        // +9 dB is the top of the output law (10^0.45); the factor 1.0001 allows for float
        // rounding in the conversion.
        EXPECT_LE (processor->outputGain, juce::Decibels::decibelsToGain (9.0f) * 1.0001f);

        // What the bridge reads, before the safety step reshapes it.
        PresetData read;
        // Values are taken before readSound, which fills the record from them.
        bridge.takeValues();
        bridge.readSound (read);
        EXPECT_EQ (fieldsReadWrong (processor->parameterState, read), "");

        // The macro read starts from a default record, so every macro must come out in 0..1 purely
        // from the parameters.
        const auto m = macros.read (PresetData());
        for (float value : { m.aether, m.drift, m.tone, m.motion, m.depth, m.width, m.space, m.air, m.warmth,
                             m.sparkleAmount, m.glowAmount })
        {
            EXPECT_GE (value, 0.0f);
            EXPECT_LE (value, 1.0f);
        }
    });
}

TEST_F (HostValueExtremesTest, EachParameterAloneKeepsTheOutputFinite)
{
    // Counted over all parameters, so the assert below stops the test once ten failing cases have
    // added up.
    int failures = 0;
    for (auto* parameter : parameters)
    {
        for (const auto& extreme : hostValueExtremes)
        {
            for (const auto road : roads)
            {
                // Only this one parameter is moved; all the others stay at their defaults.
                set (*parameter, road, extreme.value);
                const bool finite = blockIsFinite();
                EXPECT_TRUE (finite) << parameter->getParameterID() << " " << nameOf (road) << " " << extreme.name;
                failures += finite ? 0 : 1;
                // Resets before the next road or extreme, so each case tests one parameter at one
                // value.
                setToDefault (*parameter);
            }
        }
        // Checked once per parameter, so a single parameter's cases can push the count a little
        // past ten before the test stops.
        ASSERT_LT (failures, 10) << "stopping after the first failures";
    }
    EXPECT_EQ (nonFiniteFieldsOfCurrentSound(), "");
}

TEST_F (HostValueExtremesTest, AStateSavedWithExtremeValuesRestoresFinite)
{
    forEachExtremeOnEveryParameter ([&]
    {
        // Saves the state holding the extreme values as they were stored.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // Resets every parameter first, so the checks below see what the restore brought back
        // rather than the values still held.
        for (auto* parameter : parameters)
            setToDefault (*parameter);
        processor->setStateInformation (state.getData(), (int) state.getSize());

        juce::StringArray wrong;
        for (auto* parameter : parameters)
        {
            const float plain = processor->parameterState.getRawParameterValue (parameter->getParameterID())->load();
            const float normalised = parameter->getValue();
            // The restored cached value must be finite and inside the range, and the normalised
            // value must be finite too.
            if (! std::isfinite (plain) || plain < lowEnd (*parameter) || plain > highEnd (*parameter)
                || ! std::isfinite (normalised))
                wrong.add (parameter->getParameterID() + "=" + juce::String (plain));
        }
        EXPECT_EQ (wrong.joinIntoString (", "), "");
        EXPECT_TRUE (blockIsFinite());
        EXPECT_EQ (nonFiniteFieldsOfCurrentSound(), "");
    });
}

TEST_F (HostValueExtremesTest, ACaptureForAPresetHoldsTheValuesAsTheBridgeDoes)
{
    forEachExtremeOnEveryParameter ([&]
    {
        // Captures a preset from the current parameter values, the same values the bridge would
        // read.
        const auto captured = processor->captureCurrentPresetData();
        juce::StringArray wrong;
        for (const auto& field : getSoundFieldTable())
        {
            auto* parameter = processor->parameterState.getParameter (field.identifier);
            // Only float fields captured from a parameter are checked here; other capture sources
            // do not come from these values.
            if (field.kind != SoundFieldKind::Float || field.captureSource != CaptureSource::Parameter)
                continue;
            const float value = field.floatIn (captured);
            if (! std::isfinite (value) || value < lowEnd (*parameter) || value > highEnd (*parameter))
                wrong.add (juce::String (field.identifier) + "=" + juce::String (value));
        }
        EXPECT_EQ (wrong.joinIntoString (", "), "");
    });
}

namespace
{
// Everything a parameter's listeners hear.
struct HeardValues : juce::AudioProcessorParameter::Listener
{
    // Records every notification in order, so a test can tell no call from one call or several.
    void parameterValueChanged (int, float value) override { heard.push_back (value); }
    void parameterGestureChanged (int, bool) override {}

    std::vector<float> heard;
};

// Copies the float's bits, so comparisons tell -0 from 0 and compare exact bits; == would call -0
// and 0 equal.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

// A host's value inside 0..1 reaches the listeners (the editor's attachments, the parameter
// state, the wrappers' notifications) with its bits as sent; one outside it as the nearer
// end; a NaN not at all.
TEST_F (HostValueExtremesTest, ListenersHearTheValueTheParameterTook)
{
    // 77 times the smallest denormal is still a denormal, and a positive one above zero.
    constexpr float denormal = std::numeric_limits<float>::denorm_min() * 77.0f;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float sent;
        // The value the listeners should hear, or nullopt where they should hear nothing at all.
        std::optional<float> heard;
    };
    const Case cases[] {
        { "0", 0.0f, 0.0f },
        { "-0", -0.0f, -0.0f },
        { "1", 1.0f, 1.0f },
        { "0.3", 0.3f, 0.3f },
        { "just below 1", std::nextafter (1.0f, 0.0f), std::nextafter (1.0f, 0.0f) },
        { "smallest normal", std::numeric_limits<float>::min(), std::numeric_limits<float>::min() },
        { "denormal", denormal, denormal },
        { "NaN", nan, std::nullopt },
        { "negative NaN", -nan, std::nullopt },
        { "+inf", inf, 1.0f },
        { "-inf", -inf, 0.0f },
        { "-1", -1.0f, 0.0f },
        { "2", 2.0f, 1.0f },
        { "just above 1", std::nextafter (1.0f, 2.0f), 1.0f },
        { "1e30", 1e30f, 1.0f },
        { "-1e30", -1e30f, 0.0f },
        { "negative denormal", -denormal, 0.0f },
    };

    // Owns one listener per parameter, at the same index as in parameters.
    std::vector<std::unique_ptr<HeardValues>> listeners;
    for (auto* parameter : parameters)
        parameter->addListener (listeners.emplace_back (std::make_unique<HeardValues>()).get());

    for (const auto& c : cases)
    {
        // One expected notification with exactly these bits, or none for NaN.
        const auto expected = c.heard ? std::vector<std::uint32_t> { bitsOf (*c.heard) } : std::vector<std::uint32_t>();
        juce::StringArray wrong;
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto& heard = listeners[(size_t) i]->heard;
            // Cleared per case so heard holds only this case's notifications.
            heard.clear();
            parameters[i]->setValueNotifyingHost (c.sent);

            std::vector<std::uint32_t> heardBits;
            for (float value : heard)
                heardBits.push_back (bitsOf (value));
            if (heardBits != expected)
                wrong.add (parameters[i]->getParameterID() + " heard " + juce::String (heard.size()) + " values, the first "
                           + (heard.empty() ? juce::String ("none") : juce::String (heard.front())));
        }
        // wrong[0] names the first parameter that heard the wrong values; it is empty when none
        // did.
        EXPECT_EQ (wrong.size(), 0) << "sent " << c.name << ": " << wrong[0];
    }

    // Detaches every listener before the owning vector is destroyed at the end of the test.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->removeListener (listeners[(size_t) i].get());
}
