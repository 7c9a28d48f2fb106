#include "presets/PresetLibrary.h"
#include "sound/HostValueLimits.h"
#include "sound/SoundFieldTable.h"

namespace
{
// The field's record default as a plain parameter value, for a parameter the state lacks.
float defaultAsPlainValue (const SoundField& field)
{
    PresetData defaults;
    switch (field.kind)
    {
        case SoundFieldKind::Float:  return field.floatIn (defaults);
        case SoundFieldKind::Int:    return (float) field.intIn (defaults);
        case SoundFieldKind::Switch: return field.switchIn (defaults) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void storePlainValue (const SoundField& field, float plainValue, PresetData& record)
{
    switch (field.kind)
    {
        case SoundFieldKind::Float:
            field.floatIn (record) = field.captureLimit.apply (plainValue);
            break;

        case SoundFieldKind::Int:
            // roundToInt takes halves to even.
            field.intIn (record) = field.captureLimit.apply (juce::roundToInt (plainValue));
            break;

        case SoundFieldKind::Switch:
            field.switchIn (record) = plainValue >= 0.5f;
            break;
    }
}

void storeConstant (const SoundField& field, PresetData& record)
{
    switch (field.kind)
    {
        case SoundFieldKind::Float:  field.floatIn (record) = 0.0f; break;
        case SoundFieldKind::Int:    field.intIn (record) = 0; break;
        case SoundFieldKind::Switch: field.switchIn (record) = false; break;
    }
}
} // namespace

// The current sound as a record of the values the user set: never the engine's working
// copy, which the safety step has rewritten, so that applying a capture (or saving and
// loading it) gives back the same parameters. Name and category stay at the record
// defaults for the caller to replace.
PresetData PresetLibrary::captureCurrentPresetData() const
{
    PresetData record;

    for (const auto& field : getSoundFieldTable())
    {
        switch (field.captureSource)
        {
            case CaptureSource::Parameter:
            {
                // Held as the bridge holds it, so that a value a host sent past the range (or
                // a NaN) is never saved into a preset.
                const auto* value = parameterState.getRawParameterValue (field.identifier);
                const auto* parameter = parameterState.getParameter (field.identifier);
                storePlainValue (field,
                                 value != nullptr && parameter != nullptr
                                     ? HostValueLimits::of (*parameter).apply (value->load())
                                     : defaultAsPlainValue (field),
                                 record);
                break;
            }

            case CaptureSource::Constant:
                storeConstant (field, record);
                break;
        }
    }

    record.seed = pendingPresetSeed.load (std::memory_order_acquire);
    return record;
}
