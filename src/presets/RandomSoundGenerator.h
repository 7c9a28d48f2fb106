#pragma once

#include "presets/ArchetypeProfiles.h"
#include "sound/PresetData.h"

// The archetype step of INSPIRE: shapes `sound` after one archetype, drawing every value
// inside the archetype's ranges from `random`.
void composeGeneratedQuorindArchetypePreset (PresetData& sound, const ArchetypeProfile& profile, juce::Random& random);

// INSPIRE up to its name and finalisation: a default record with this seed, an archetype
// drawn first from a source seeded with it, the archetype step, the deep profile and the
// macro blends. The name is the archetype's, without the running number.
PresetData composeRandomQuorindSound (std::int64_t seed);
