#pragma once

#include "sound/PresetData.h"
#include <array>

// The recipes of the 50 factory sounds: six banks (instrument families), each with its
// material words and the values that set its designs apart. A design is (bank, m) with
// m counting from 0; values that move with m are ramps over x = m / 9 or step on m mod n.

namespace FactoryBank { enum : int { wood, metal, crystal, bass, hollow, hybrid }; }

inline constexpr int numFactoryBanks = 6;
inline constexpr int numFactoryPresets = 50;
inline constexpr int maxFactoryDesignsPerBank = 9;

// lo + span x (m / 9), in single precision.
struct FactoryRamp
{
    float lowest, span;
    float at (float x) const noexcept { return lowest + span * x; }
};

// A mode that takes `value` when m mod period is 0 and `otherwise` elsewhere.
struct FactoryAlternation
{
    int value, otherwise, period;
    int at (int m) const noexcept { return m % period == 0 ? value : otherwise; }
};

// A macro in sixths: (base + m mod period) / 6, or base / 6 without a period.
struct FactorySixths
{
    int base, period;
    float at (int m) const noexcept { return (float) (base + (period > 0 ? m % period : 0)) / 6.0f; }
};

// A limit on one deep-profile value: at least or at most `limit`.
struct FactoryBound
{
    float PresetData::* field;
    float limit;
    bool atLeast;
};

struct FactoryBankDesign
{
    const char* category;
    const char* roleName;
    std::array<const char*, maxFactoryDesignsPerBank> materials; // nullptr past the bank's designs
    int consonantInterval;  // second oscillator, semitones; a fifth is added when m mod 5 is 3
    bool fifthOnFourthDesign;

    FactoryAlternation morphMode;
    FactorySixths aether, drift;
    int waveType, osc2WaveType;

    FactoryRamp cutoff, resonance, tone, warmth, air, width, space;

    bool chorus, ensemble, dimension;
    int reverbType;
    float reverbDamp, reverbMix;

    std::array<FactoryBound, 2> bounds;
};

const std::array<FactoryBankDesign, numFactoryBanks>& getFactoryBankDesigns();

// Lookups over the table; an unknown bank or design gives an empty word.
juce::String getFactoryMaterialName (int bank, int design);
juce::String getFactoryRoleName (int bank, int role);
int pickFactoryConsonantInterval (int bank, int role, int design);
