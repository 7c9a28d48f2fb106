#pragma once

#include "sound/PresetData.h"
#include <juce_core/juce_core.h>

// EVOLVE between the capture and the finalisation: nudges most values inside fixed
// bounds, occasionally steps a mode or flips an effect, keeps chorus and reverb on,
// then pulls the model values part of the way to a fresh deep profile and re-blends the
// macros. Name, category and seed are left to the caller.
void mutateQuorindSound (PresetData& sound, juce::Random& random);
