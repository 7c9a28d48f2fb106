#include "processor/PluginProcessor.h"

// Placeholder bank until the factory designs land: the default record only.
void QuorindHalvoAudioProcessor::ensureFactoryPresetsBuilt() const
{
    if (! factoryPresets.empty())
        return;

    factoryPresets.emplace_back();
}
