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

// Where up to maxCount reads fall: for each, the two tables around its position (lo, hi),
// the position scaled to the tables (x, whose fraction over lo weighs hi), the sample
// index j and the fraction g towards the next sample.
struct MorphTableIndices
{
    static constexpr int maxCount = 96;
    int lo[maxCount], hi[maxCount], j[maxCount];
    float x[maxCount], g[maxCount];
};

// The phase half of n reads: each one's sample index j and fraction g towards the next
// sample. The index comes from phase x (256 / 2 pi) directly: scaling by the table length
// is exact, so frac(cycles) x 256 and its whole part are the fraction of that product and
// its whole part, taken modulo 256 in double (every step exact below 2^51) before its
// conversion to int. The mask changes no index of a finite phase; it keeps the one a
// phase that is not finite converts to inside the table. Always inlined, so a caller built
// for a wider instruction set gets its own copy.
[[gnu::always_inline]] inline void morphTablePhaseIndicesOf (const double* phases, int n, int* j, float* g) noexcept
{
    constexpr double indexScale = (1.0 / quorind::twoPi) * MorphWavetableBank::tableLength;
    constexpr double length = MorphWavetableBank::tableLength;
    constexpr int mask = MorphWavetableBank::tableLength - 1;
    for (int i = 0; i < n; ++i)
    {
        const double u = phases[i] * indexScale;
        const double whole = quorind::floorOf (u);
        j[i] = (int) (whole - length * quorind::floorOf (whole * (1.0 / length))) & mask;
        g[i] = (float) (u - whole);
    }
}

// The position half of the indices of n reads (n at most maxCount), each as readMorphTable
// forms it. A branch-free loop, so that it vectorises: a position's floor by truncation, as
// x is never negative; its product formed in every lane and kept by a bit mask where the
// position is above zero (0.0f is all zero bits). Always inlined, so a caller built for a
// wider instruction set gets its own copy.
[[gnu::always_inline]] inline void morphTablePositionIndicesOf (const float* positions, int n,
                                                                MorphTableIndices& at) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float scaled = 3.0f * positions[i];
        const std::uint32_t positive = 0u - (std::uint32_t) (positions[i] > 0.0f);
        const float x = quorind::bitCast<float> (quorind::bitCast<std::uint32_t> (scaled) & positive);
        at.lo[i] = (int) std::min (x, 3.0f);
        at.hi[i] = (int) std::min (x, 2.0f) + 1;
        at.x[i] = x;
    }
}

// The indices of n reads (n at most maxCount), each as readMorphTable forms them, for
// phases below 2^45 in magnitude: both halves.
[[gnu::always_inline]] inline void morphTableIndicesOf (const float* positions, const double* phases, int n,
                                                        MorphTableIndices& at) noexcept
{
    morphTablePositionIndicesOf (positions, n, at);
    morphTablePhaseIndicesOf (phases, n, at.j, at.g);
}

// The position half of a read: where its two tables start in the bank's tables laid end
// to end, and the weight of the upper one. It stays put while only the phase moves, so a
// reader may form it once per position. Default: position 0.
struct MorphTablePosition
{
    int loStart = 0;
    int hiStart = MorphWavetableBank::tableLength;
    float blend = 0.0f;
};

// The position half of a read at position (0..1), as readMorphTable forms it.
inline MorphTablePosition morphTablePositionOf (float position) noexcept
{
    constexpr int length = MorphWavetableBank::tableLength;
    const float x = position > 0.0f ? 3.0f * position : 0.0f;
    const int lo = (int) std::min (x, 3.0f);
    const int hi = (int) std::min (x, 2.0f) + 1;
    return { lo * length, hi * length, x - (float) lo };
}

// One read from its position half and its phase half (sample index j, fraction g).
[[gnu::always_inline]] inline float morphTableBlend (const MorphWavetableBank& bank, const MorphTablePosition& at, int j,
                                                     float g) noexcept
{
    static_assert (sizeof (bank.tables) == sizeof (float) * MorphWavetableBank::numTables * MorphWavetableBank::tableLength,
                   "the tables lie end to end");
    constexpr int mask = MorphWavetableBank::tableLength - 1;
    const float* const table = bank.tables[0].data();
    const int lo = at.loStart, hi = at.hiStart, next = (j + 1) & mask;
    const float vlo = table[lo + j] + g * (table[lo + next] - table[lo + j]);
    const float vhi = table[hi + j] + g * (table[hi + next] - table[hi + j]);
    return vlo + at.blend * (vhi - vlo);
}

// Read i of the indices. The tables are indexed as one array, so that a wide form can
// gather; the position's fraction is formed here, as beside its int conversion it keeps
// the index loop from vectorising.
[[gnu::always_inline]] inline float morphTableValueAt (const MorphWavetableBank& bank, const MorphTableIndices& at,
                                                       int i) noexcept
{
    constexpr int length = MorphWavetableBank::tableLength;
    const float f = at.x[i] - (float) at.lo[i];
    return morphTableBlend (bank, { at.lo[i] * length, at.hi[i] * length, f }, at.j[i], at.g[i]);
}

// count reads at once, each the bits of readMorphTable: the indices of every read, then
// the table reads.
[[gnu::always_inline]] inline void readMorphTablesLoop (const MorphWavetableBank& bank, const float* positions,
                                                        const double* phases, float* out, int count) noexcept
{
    MorphTableIndices at;
    for (int start = 0; start < count; start += MorphTableIndices::maxCount)
    {
        const int n = std::min (MorphTableIndices::maxCount, count - start);
        morphTableIndicesOf (positions + start, phases + start, n, at);
        for (int i = 0; i < n; ++i)
            out[start + i] = morphTableValueAt (bank, at, i);
    }
}

template <std::size_t count>
inline void readMorphTables (const MorphWavetableBank& bank, const float (&positions)[count],
                             const double (&phases)[count], float (&out)[count]) noexcept
{
    readMorphTablesLoop (bank, positions, phases, out, (int) count);
}
