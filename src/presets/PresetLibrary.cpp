#include "presets/PresetLibrary.h"

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& applyPending,
                              std::atomic<std::int64_t>& pendingSeed)
    : parameterState (parameters),
      presetApplyPending (applyPending),
      pendingPresetSeed (pendingSeed)
{
}

void PresetLibrary::loadAndApplyFirstPreset()
{
    loadFavourites();
    scanUserPresetFolder();
    ensureFactoryPresetsBuilt();

    if (! factoryPresets.empty() || ! userPresets.empty())
    {
        applyPresetData (! factoryPresets.empty() ? factoryPresets.front() : userPresets.front());
        factoryPresetIndex = 0;
        currentPresetIsFactory = ! factoryPresets.empty();
    }
}

PresetIdentity PresetLibrary::currentIdentity() const
{
    const juce::ScopedLock identityLock (presetListLock);
    return { factoryPresetIndex, currentPresetIsFactory, currentPresetName, currentPresetCategory };
}
