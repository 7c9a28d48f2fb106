#pragma once

#include "engine/EngineMath.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

// count reads at once, each the bits of readMorphTable, for phases below 2^45 in magnitude:
// the index maths of every read in branch-free loops that vectorise (a position's floor
// by truncation, as x is never negative), then the table reads. The index comes from
// phase x (256 / 2 pi) directly: scaling by the table length is exact, so frac(cycles) x 256
// and its whole part are the fraction of that product and its whole part modulo 256.
template <std::size_t count>
inline void readMorphTables (const MorphWavetableBank& bank, const float (&positions)[count],
                             const double (&phases)[count], float (&out)[count]) noexcept
{
    constexpr int mask = MorphWavetableBank::tableLength - 1;
    constexpr double indexScale = (1.0 / quorind::twoPi) * MorphWavetableBank::tableLength;
    int lo[count], hi[count], j[count];
    float f[count], g[count];

    for (std::size_t i = 0; i < count; ++i)
    {
        const float x = positions[i] > 0.0f ? 3.0f * positions[i] : 0.0f;
        lo[i] = (int) std::min (x, 3.0f);
        hi[i] = (int) std::min (x, 2.0f) + 1;
        f[i] = x - (float) lo[i];

        const double u = phases[i] * indexScale;
        const double whole = quorind::floorOf (u);
        j[i] = (int) (std::int64_t) whole & mask;
        g[i] = (float) (u - whole);
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& tableLo = bank.tables[(size_t) lo[i]];
        const auto& tableHi = bank.tables[(size_t) hi[i]];
        const auto at = (size_t) j[i], next = (size_t) ((j[i] + 1) & mask);
        const float vlo = tableLo[at] + g[i] * (tableLo[next] - tableLo[at]);
        const float vhi = tableHi[at] + g[i] * (tableHi[next] - tableHi[at]);
        out[i] = vlo + f[i] * (vhi - vlo);
    }
}
