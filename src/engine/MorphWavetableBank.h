#pragma once

#include "engine/EngineMath.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace quorind
{
inline std::uint32_t bitsOfFloat (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float floatFromBits (std::uint32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}
} // namespace quorind

// count reads at once, each the bits of readMorphTable, for phases below 2^45 in magnitude:
// the index maths of every read in branch-free loops that vectorise (a position's floor
// by truncation, as x is never negative), then the table reads. The index comes from
// phase x (256 / 2 pi) directly: scaling by the table length is exact, so frac(cycles) x 256
// and its whole part are the fraction of that product and its whole part modulo 256.
// Always inlined, so a caller built for a wider instruction set gets its own copy.
[[gnu::always_inline]] inline void readMorphTablesLoop (const MorphWavetableBank& bank, const float* positions,
                                                        const double* phases, float* out, int count) noexcept
{
    constexpr int mask = MorphWavetableBank::tableLength - 1;
    constexpr double indexScale = (1.0 / quorind::twoPi) * MorphWavetableBank::tableLength;
    constexpr int maxCount = 96;
    int lo[maxCount], hi[maxCount], j[maxCount];
    float scaledPosition[maxCount], g[maxCount];

    for (int start = 0; start < count; start += maxCount)
    {
        const int n = std::min (maxCount, count - start);
        const float* const position = positions + start;
        const double* const phase = phases + start;
        float* const value = out + start;

        // Branch-free loops over one width each, so that they vectorise: the position's
        // product is formed in every lane and kept by a bit mask where the position is
        // above zero (0.0f is all zero bits), and the whole part is taken modulo 256 in
        // double (every step exact below 2^51) before its conversion to int.
        for (int i = 0; i < n; ++i)
        {
            const float scaled = 3.0f * position[i];
            const std::uint32_t positive = 0u - (std::uint32_t) (position[i] > 0.0f);
            const float x = quorind::floatFromBits (quorind::bitsOfFloat (scaled) & positive);
            lo[i] = (int) std::min (x, 3.0f);
            hi[i] = (int) std::min (x, 2.0f) + 1;
            scaledPosition[i] = x;
        }

        for (int i = 0; i < n; ++i)
        {
            const double u = phase[i] * indexScale;
            const double whole = quorind::floorOf (u);
            constexpr double length = MorphWavetableBank::tableLength;
            j[i] = (int) (whole - length * quorind::floorOf (whole * (1.0 / length)));
            g[i] = (float) (u - whole);
        }

        // The tables indexed as one array, so that a wide form can gather.
        const float* const table = bank.tables[0].data();
        static_assert (sizeof (bank.tables) == sizeof (float) * MorphWavetableBank::numTables * MorphWavetableBank::tableLength,
                       "the tables lie end to end");
        for (int i = 0; i < n; ++i)
        {
            const int atLo = lo[i] * MorphWavetableBank::tableLength + j[i];
            const int nextLo = lo[i] * MorphWavetableBank::tableLength + ((j[i] + 1) & mask);
            const int atHi = hi[i] * MorphWavetableBank::tableLength + j[i];
            const int nextHi = hi[i] * MorphWavetableBank::tableLength + ((j[i] + 1) & mask);
            const float vlo = table[atLo] + g[i] * (table[nextLo] - table[atLo]);
            const float vhi = table[atHi] + g[i] * (table[nextHi] - table[atHi]);
            // The position's fraction here: beside its int conversion it keeps the
            // first loop from vectorising.
            const float f = scaledPosition[i] - (float) lo[i];
            value[i] = vlo + f * (vhi - vlo);
        }
    }
}

template <std::size_t count>
inline void readMorphTables (const MorphWavetableBank& bank, const float (&positions)[count],
                             const double (&phases)[count], float (&out)[count]) noexcept
{
    readMorphTablesLoop (bank, positions, phases, out, (int) count);
}
