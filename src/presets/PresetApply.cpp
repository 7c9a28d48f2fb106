#include "processor/PluginProcessor.h"
#include "presets/SoundFieldTable.h"

void QuorindHalvoAudioProcessor::setFloatParameter (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameterState.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    float snapped = plainValue;

    if (range.snapToLegalValue)
    {
        snapped = range.snapToLegalValue (range.start, range.end, plainValue);
    }
    else
    {
        if (range.interval > 0.0f)
            snapped = range.start + range.interval * std::floor ((snapped - range.start) / range.interval + 0.5f);

        if (snapped <= range.start || range.end <= range.start)
            snapped = range.start;
        else if (snapped >= range.end)
            snapped = range.end;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (snapped));
    parameter->endChangeGesture();
}

void QuorindHalvoAudioProcessor::applyPresetData (const PresetData& sound)
{
    factoryPresetIndex = -1;
    currentPresetIsFactory = false;
    currentPresetName = sound.name;
    currentPresetCategory = sound.category;

    for (const auto& field : getSoundFieldTable())
    {
        const juce::String identifier (field.identifier);

        switch (field.kind)
        {
            case SoundFieldKind::Float:
                setFloatParameter (identifier, field.floatIn (sound));
                break;

            case SoundFieldKind::Int:
            {
                auto value = field.intIn (sound);
                if (identifier == "morphMode")
                    value = juce::jlimit (0, 6, value);
                setFloatParameter (identifier, (float) value);
                break;
            }

            case SoundFieldKind::Switch:
            {
                // The hold and sustain switches are never taken from a sound.
                const bool alwaysOff = identifier == "infinite" || identifier == "breathe";
                if (auto* parameter = parameterState.getParameter (identifier))
                {
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (! alwaysOff && field.switchIn (sound) ? 1.0f : 0.0f);
                    parameter->endChangeGesture();
                }
                break;
            }
        }
    }

    pendingPresetSeed.store (sound.seed, std::memory_order_relaxed);
    presetApplyPending.store (true, std::memory_order_release);
}
