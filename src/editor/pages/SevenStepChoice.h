#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

// Seven-step knobs hold k / 6 over 0..1: the nearest step, 0..6, picks the name. The step
// is found in the value's own precision, float or double.
template <typename Value>
int sevenStepIndex (Value unitValue)
{
    return std::clamp (juce::roundToInt (Value (6) * unitValue), 0, 6);
}

inline constexpr const char* exciterTypeNames[] { "FINGER", "PICK", "FELT", "WOOD", "METAL", "BOW", "HAMMER" };
inline constexpr const char* stringModeNames[] { "PURE", "DUAL", "HARMONIC", "BOWED", "DAMPED", "BASS", "OVERTONE" };
