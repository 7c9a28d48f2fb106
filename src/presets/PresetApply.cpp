#include "presets/PresetLibrary.h"
#include "sound/PresetNames.h"
#include "sound/SoundFieldTable.h"

void PresetLibrary::setFloatParameter (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameterState.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // The range's own snap: a choice's or LFO rate's snap function, otherwise the interval
    // grid limited to the range.
    const auto snapped = parameter->getNormalisableRange().snapToLegalValue (plainValue);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (snapped));
    parameter->endChangeGesture();
}

void PresetLibrary::applyPresetData (const PresetData& sound)
{
    {
        // A host may save the state on another thread while this runs.
        const juce::ScopedLock identityLock (presetListLock);
        currentPresetCombinedIndex = -1;
        currentPresetIsFactory = false;
        // Every road to a new sound passes here, generated names too (a counter or a
        // prefix added to a stored name): the identity a state saves stays bounded.
        currentPresetName = makeSingleLinePresetName (sound.name);
        currentPresetCategory = makeBoundedPresetText (sound.category);
    }

    for (const auto& field : getSoundFieldTable())
    {
        const juce::String identifier (field.identifier);

        switch (field.kind)
        {
            case SoundFieldKind::Float:
                setFloatParameter (identifier, field.sendLimit.apply (field.floatIn (sound)));
                break;

            case SoundFieldKind::Int:
                setFloatParameter (identifier, (float) field.sendLimit.apply (field.intIn (sound)));
                break;

            case SoundFieldKind::Switch:
                // A switch goes to the host as 0 or 1 directly, without the range snap.
                if (auto* parameter = parameterState.getParameter (identifier))
                {
                    const bool on = ! field.alwaysOff && field.switchIn (sound);
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
                    parameter->endChangeGesture();
                }
                break;
        }
    }

    pendingPresetSeed.store (sound.seed, std::memory_order_relaxed);
    presetApplyPending.store (true, std::memory_order_release);
}

bool PresetLibrary::applyPresetAt (int combinedIndex)
{
    ensureFactoryPresetsBuilt();
    const int factoryCount = (int) factoryPresets.size();

    if (combinedIndex < 0 || combinedIndex >= factoryCount + (int) userPresets.size())
        return false;

    applyPresetData (getPresetData (combinedIndex));

    // After the apply, which clears the identity.
    const juce::ScopedLock identityLock (presetListLock);
    currentPresetCombinedIndex = combinedIndex;
    currentPresetIsFactory = combinedIndex < factoryCount;
    return true;
}
