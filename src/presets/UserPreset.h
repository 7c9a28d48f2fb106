#pragma once

#include "sound/PresetData.h"

// An entry of the user preset list: the sound and the file it was read from or saved as,
// so that a later save follows the file rather than a name. A sound from nowhere (a test's
// or a host's) has no file, and no save ever follows it.
struct UserPreset : PresetData
{
    UserPreset() = default;
    // Explicit: a sound becomes an entry, with or without its file, only where one is made.
    explicit UserPreset (const PresetData& sound, const juce::File& fromFile = {}) : PresetData (sound), file (fromFile) {}

    juce::File file;
};
