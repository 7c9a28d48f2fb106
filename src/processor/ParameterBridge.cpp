/*
 * Binds each sound field to its host parameter once, then turns a per-block copy of the parameter
 * values into the sound record, the performance mode and the gain. The constructor walks the sound
 * field table in order and skips the five fixed fields, so row i, slot i and taken[i] always name
 * the same field. The performance mode and the output take the two slots after the rows.
 * takeValues fills taken and must run before the reads, which convert that copy and nothing else.
 */
#include "processor/ParameterBridge.h"
#include "processor/ParameterLayout.h"

#include <cstring>
#include <vector>

namespace
{
// Fields the engine never takes from their parameters; readSound sets them itself.
constexpr const char* fixedFieldIds[] { "lfo1Target", "lfo2Target", "lfo2Enabled", "infinite", "breathe" };

bool isFixedField (const char* identifier)
{
    for (auto* fixed : fixedFieldIds)
        if (juce::StringRef (identifier) == juce::StringRef (fixed))
            return true;

    return false;
}

struct FieldClamp
{
    const char* identifier;
    float low, high;
};

// The only fields held to a range on the way in; the rest pass as the parameter gives them.
std::vector<FieldClamp> makeFieldClamps()
{
    // Each matrix slot adds its source, target and amount, so a route index read from a parameter
    // never points past the source or target lists.
    std::vector<FieldClamp> clamps { { "morphMode", 0.0f, 6.0f }, { "unisonVoices", 1.0f, 16.0f } };

    for (const auto& slot : matrixRouteParameterIds)
    {
        clamps.push_back ({ slot.source, 0.0f, (float) (numMatrixSources - 1) });
        clamps.push_back ({ slot.target, 0.0f, (float) (numMatrixTargets - 1) });
        clamps.push_back ({ slot.amount, -1.0f, 1.0f });
    }

    return clamps;
}

// Both ends are inclusive: clampTo (7, 0, 6) gives 6, and clampTo (-2, 0, 6) gives 0.
float clampTo (float x, float low, float high) noexcept
{
    return x < low ? low : (x > high ? high : x);
}
} // namespace

ParameterBridge::ParameterBridge (juce::AudioProcessorValueTreeState& state)
{
    const auto clamps = makeFieldClamps();
    size_t next = 0;

    for (const auto& field : getSoundFieldTable())
    {
        if (isFixedField (field.identifier))
            continue;

        // rows holds exactly numSoundFields - 5 entries, so the field table must contain each
        // fixed field once. The assert only stops debug builds.
        jassert (next < rows.size());
        auto& row = rows[next++];
        row.field = &field;

        // In a release build a missing parameter leaves the row with neither source. readSound
        // then keeps that field's previous value.
        auto* parameter = state.getParameter (field.identifier);
        jassert (parameter != nullptr);

        switch (field.kind)
        {
            case SoundFieldKind::Float:  row.conversion = Conversion::Float;  break;
            case SoundFieldKind::Switch: row.conversion = Conversion::Switch; break;
            // An integer field backed by a choice reads its item through the choice itself. One
            // backed by a float parameter with whole steps, such as the linear unisonVoices 1..16,
            // has its plain value rounded instead.
            case SoundFieldKind::Int:
                row.conversion = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr ? Conversion::Choice
                                                                                                 : Conversion::WholeNumber;
                break;
        }

        if (parameter != nullptr)
        {
            row.limits = HostValueLimits::of (*parameter);

            if (row.conversion == Conversion::Choice)
                row.choice = parameter;
            else
                row.plainValue = state.getRawParameterValue (field.identifier);
        }

        for (const auto& clamp : clamps)
        {
            if (juce::StringRef (field.identifier) == juce::StringRef (clamp.identifier))
            {
                row.clamped = true;
                row.low = clamp.low;
                row.high = clamp.high;
            }
        }
    }

    jassert (next == rows.size());

    if (auto* parameter = state.getParameter ("performanceMode"))
    {
        performanceMode = state.getRawParameterValue ("performanceMode");
        performanceModeLimits = HostValueLimits::of (*parameter);
    }

    if (auto* parameter = state.getParameter ("output"))
    {
        output = state.getRawParameterValue ("output");
        outputLimits = HostValueLimits::of (*parameter);
    }

    // Choice rows have no plain atomic, so their plainSources entry stays null. choiceSlots
    // records which slot each choice fills, in row order.
    for (size_t slot = 0; slot < rows.size(); ++slot)
    {
        plainSources[slot] = rows[slot].plainValue;

        if (rows[slot].choice != nullptr)
        {
            choiceSources[(size_t) numChoices] = rows[slot].choice;
            choiceSlots[(size_t) numChoices++] = (int) slot;
        }
    }
    plainSources[performanceModeSlot] = performanceMode;
    plainSources[outputSlot] = output;
}

// For a choice, taken holds the parameter's normalised value, which becomes an item index before
// the limits apply. With items 0..6, a taken 0.5 gives 3.
float ParameterBridge::Row::read (float takenValue) const noexcept
{
    return limits.apply (choice != nullptr ? choice->convertFrom0to1 (takenValue) : takenValue);
}

bool ParameterBridge::takeValues() noexcept
{
    std::array<float, numSlots> fresh;

    for (size_t slot = 0; slot < fresh.size(); ++slot)
        fresh[slot] = plainSources[slot] != nullptr ? plainSources[slot]->load (std::memory_order_relaxed) : 0.0f;

    for (size_t i = 0; i < (size_t) numChoices; ++i)
        fresh[(size_t) choiceSlots[i]] = choiceSources[i]->getValue();

    // Bits, not values: a NaN equals itself here, and -0 differs from +0.
    const bool changed = ! hasTaken || std::memcmp (fresh.data(), taken.data(), sizeof (fresh)) != 0;
    // Stored even when nothing changed, so the reads always convert the latest take.
    taken = fresh;
    hasTaken = true;
    return changed;
}

void ParameterBridge::readSound (PresetData& sound) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];

        switch (row.conversion)
        {
            // A missing parameter keeps the old value, but a clamped field is still held to its
            // range.
            case Conversion::Float:
            {
                auto& value = row.field->floatIn (sound);
                if (! row.isMissing())
                    value = row.read (taken[i]);
                if (row.clamped)
                    value = clampTo (value, row.low, row.high);
                break;
            }

            // The limited value decides: 0.49 reads as off and 0.5 as on.
            case Conversion::Switch:
                if (! row.isMissing())
                    row.field->switchIn (sound) = row.read (taken[i]) >= 0.5f;
                break;

            case Conversion::Choice:
            case Conversion::WholeNumber:
            {
                auto& value = row.field->intIn (sound);
                if (! row.isMissing())
                    value = juce::roundToInt (row.read (taken[i]));
                if (row.clamped)
                    value = juce::jlimit ((int) row.low, (int) row.high, value);
                break;
            }
        }
    }

    // Written after the loop. No row covers these fields, so nothing above touches them.
    sound.lfo1Target = 0;
    sound.lfo2Target = 0;
    sound.lfo2Enabled = true;
    sound.infinite = false;
    sound.breathe = false;
}

int ParameterBridge::readPerformanceMode (int currentMode) const noexcept
{
    const float value = performanceMode != nullptr ? performanceModeLimits.apply (taken[performanceModeSlot])
                                                   : (float) currentMode;
    // For example, a plain 2.5 rounds to 2 (half to even) and stays within 0..3. A missing
    // parameter with currentMode 1 gives 1.
    return juce::jlimit (0, 3, juce::roundToInt (value));
}

float ParameterBridge::readOutputGain() const noexcept
{
    // x maps linearly onto -24..+9 dB. An x of 0 gives a gain near 0.063 and 1 gives about 2.82.
    // The default 0.72727275 gives 0 dB, a gain of 1.
    const float x = output != nullptr ? outputLimits.apply (taken[outputSlot]) : outputLimits.fallback;
    return juce::Decibels::decibelsToGain (x * 33.0f - 24.0f);
}
