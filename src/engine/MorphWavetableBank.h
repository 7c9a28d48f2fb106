#pragma once

#include "engine/EngineMath.h"

#include <algorithm>
#include <array>
#include <cmath>

// Four single-cycle waves of 256 samples, each normalised to its peak; one bank per
// process, built once and read-only afterwards.
struct MorphWavetableBank
{
    static constexpr int numTables = 4;
    static constexpr int tableLength = 256;

    std::array<std::array<float, tableLength>, numTables> tables {};
};

// The bank, built on the first call under the language's one-time initialisation guard.
// prepareToPlay calls it so that no render ever builds it.
const MorphWavetableBank& getMorphWavetableBank();

// Fills a bank with the four waves.
void makeMorphWavetableBank (MorphWavetableBank& bank);

// One bank value, linear over the table position (0..1, table 0 to 3) and the phase.
// Inline: the resonance layers read it up to nine times a voice and sample.
inline float readMorphTable (const MorphWavetableBank& bank, float position, double phase) noexcept
{
    const float x = position > 0.0f ? 3.0f * position : 0.0f;
    const float whole = std::floor (x);
    const int lo = (int) std::min (whole, 3.0f);
    const int hi = (int) std::min (whole, 2.0f) + 1;
    const float f = x - (float) lo;

    constexpr int mask = MorphWavetableBank::tableLength - 1;
    static_assert ((MorphWavetableBank::tableLength & mask) == 0, "the wrap masks the index");
    const double cycles = phase * (1.0 / quorind::twoPi);
    const double u = (cycles - std::floor (cycles)) * MorphWavetableBank::tableLength;
    const int j = quorind::clampValue ((int) u, 0, mask);
    const int j1 = (j + 1) & mask;
    const auto g = (float) (u - j);

    const auto& tableLo = bank.tables[(size_t) lo];
    const auto& tableHi = bank.tables[(size_t) hi];
    const float vlo = tableLo[(size_t) j] + g * (tableLo[(size_t) j1] - tableLo[(size_t) j]);
    const float vhi = tableHi[(size_t) j] + g * (tableHi[(size_t) j1] - tableHi[(size_t) j]);
    return vlo + f * (vhi - vlo);
}

