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
        currentPresetCombinedIndex = 0;
        currentPresetIsFactory = ! factoryPresets.empty();
    }
}

PresetIdentity PresetLibrary::currentIdentity() const
{
    const juce::ScopedLock identityLock (presetListLock);
    return { currentPresetCombinedIndex, currentPresetIsFactory, currentPresetName, currentPresetCategory };
}

void PresetLibrary::restoreIdentity (const StoredPresetIdentity& stored)
{
    {
        const juce::ScopedLock identityLock (presetListLock);

        currentPresetCombinedIndex = stored.index;

        if (stored.name)
            currentPresetName = *stored.name;
        if (stored.category)
            currentPresetCategory = *stored.category;

        ensureFactoryPresetsBuilt();
        const auto factoryCount = (int) factoryPresets.size();
        const auto indexIsFactory = currentPresetCombinedIndex >= 0 && currentPresetCombinedIndex < factoryCount;
        currentPresetIsFactory = stored.isFactory ? *stored.isFactory : indexIsFactory;

        // A state that lost its name finds it again through the index into the combined list.
        if (currentPresetName.isEmpty() && currentPresetCombinedIndex >= 0)
        {
            const auto userIndex = currentPresetCombinedIndex - factoryCount;

            if (currentPresetCombinedIndex < factoryCount)
            {
                const auto& preset = factoryPresets[(size_t) currentPresetCombinedIndex];
                currentPresetName = preset.name;
                currentPresetCategory = preset.category;
                currentPresetIsFactory = true;
            }
            else if (userIndex < (int) userPresets.size())
            {
                const auto& preset = userPresets[(size_t) userIndex];
                currentPresetName = preset.name;
                currentPresetCategory = preset.category;
                currentPresetIsFactory = false;
            }
        }
    }

    stateRestoreCount.fetch_add (1, std::memory_order_release);
}
