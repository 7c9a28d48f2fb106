#include "engine/ResonanceLanes.h"

#include "engine/EngineMath.h"
#include "engine/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORIND_HAS_WIDE_LANES 1
#include <immintrin.h>
#else
#define QUORIND_HAS_WIDE_LANES 0
#endif

// The loops are always inlined into a baseline function and into one compiled for AVX2 by
// a target attribute (no fused multiply-add: the file keeps -ffp-contract=off), so each
// gets its own copy vectorised for its instruction set.
namespace quorind::lanes
{
namespace
{
// All ones where b holds.
inline std::uint64_t maskOf (bool b) noexcept { return 0 - (std::uint64_t) b; }

[[gnu::always_inline]] inline void partialSumsLoop (const PartialLanes& p, int lanes, float* sums) noexcept
{
    float older[maxLanes], old[maxLanes], sum[maxLanes], series[maxLanes];
    for (int v = 0; v < lanes; ++v)
    {
        older[v] = p.first[v];
        old[v] = p.second[v];
        sum[v] = 0.0f;
    }

    for (int k = 0; k < maxPartials; ++k)
    {
        const float* s = k == 0 ? p.first : k == 1 ? p.second : series;
        if (k >= 2)
        {
            for (int v = 0; v < lanes; ++v)
            {
                series[v] = p.twiceCosine[v] * old[v] - older[v];
                older[v] = old[v];
                old[v] = series[v];
            }
        }

        for (int v = 0; v < lanes; ++v)
        {
            // The sum is formed in every lane and kept by a bit mask where the partial
            // counts: an addition only some lanes take keeps the loop from vectorising.
            const float term = s[v] * p.weights[k][v] * (1.0f + p.sway[v] * p.swaySines[k][v]);
            const float added = sum[v] + term;
            const std::uint32_t counts = 0u - (std::uint32_t) (k < p.count[v]);
            sum[v] = bitCast<float> ((bitCast<std::uint32_t> (added) & counts) | (bitCast<std::uint32_t> (sum[v]) & ~counts));
        }
    }

    for (int v = 0; v < lanes; ++v)
        sums[v] = sum[v] / p.norm[v];
}

// Table phase of read r of lane v.
[[gnu::always_inline]] inline double grainReadPhaseOf (const GrainLanes& g, int r, int v) noexcept
{
    const int grain = r & 1;
    const double c = fractionOf (g.cycle[grain][v] + g.offset[r >> 1][v]);
    return twoPi * fractionOf (c * g.span[v] + g.start[grain][v] + g.walk[grain][v] + 1.0);
}

[[gnu::always_inline]] inline void grainReadPhasesLoop (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    for (int r = 0; r < reads; ++r)
        for (int v = 0; v < lanes; ++v)
            phases[r * lanes + v] = grainReadPhaseOf (g, r, v);
}

[[gnu::always_inline]] inline void parabolicSinesLoop (const double* phases, float* out, int count) noexcept
{
    // fastSine's steps with its first two wraps as a choice by bit masks (a branch keeps
    // the loop from vectorising); a lane outside both leaves its mask in `outside`, and the
    // whole call is taken again one phase at a time.
    constexpr double period = (double) twoPiF;
    std::uint64_t outside = 0;
    for (int i = 0; i < count; ++i)
    {
        const double a = phases[i] + pi;
        const std::uint64_t within = maskOf (a > -period) & maskOf (a < period);
        const std::uint64_t above = maskOf (a >= period) & maskOf (a < 2.0 * period);
        outside |= ~(within | above);
        auto x = (float) bitCast<double> ((bitCast<std::uint64_t> (a) & within)
                                          | (bitCast<std::uint64_t> (a - period) & ~within));
        const std::uint32_t negative = 0u - (std::uint32_t) (x < 0.0f);
        x = bitCast<float> ((bitCast<std::uint32_t> (x + twoPiF) & negative) | (bitCast<std::uint32_t> (x) & ~negative));
        x -= piF;
        const float y = 1.27323949f * x - 0.405284703f * x * std::abs (x);
        out[i] = 0.225f * (y * std::abs (y) - y) + y;
    }
    if (outside != 0)
        for (int i = 0; i < count; ++i)
            out[i] = fastSine (phases[i]);
}

void partialSumsBaseline (const PartialLanes& p, int lanes, float* sums) noexcept { partialSumsLoop (p, lanes, sums); }

void grainReadPhasesBaseline (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    grainReadPhasesLoop (g, lanes, reads, phases);
}

void parabolicSinesBaseline (const double* phases, float* out, int count) noexcept
{
    parabolicSinesLoop (phases, out, count);
}

void readMorphTableValuesBaseline (const MorphWavetableBank& bank, const float* positions, const double* phases,
                                   float* out, int count) noexcept
{
    readMorphTablesLoop (bank, positions, phases, out, count);
}

#if QUORIND_HAS_WIDE_LANES

QUORIND_FOUR_WIDE_TARGET void partialSumsWide (const PartialLanes& p, int lanes, float* sums) noexcept
{
    partialSumsLoop (p, lanes, sums);
}

// floorOf of four values below 2^51 in magnitude by one rounding instruction (which the
// baseline set lacks): the same whole number, and adding +0 gives floorOf's +0 where floor
// keeps the sign of -0.
QUORIND_FOUR_WIDE_TARGET [[gnu::always_inline]] inline __m256d floorsOf (__m256d x) noexcept
{
    return _mm256_add_pd (_mm256_floor_pd (x), _mm256_setzero_pd());
}

QUORIND_FOUR_WIDE_TARGET [[gnu::always_inline]] inline __m256d fractionsOf (__m256d x) noexcept
{
    return _mm256_sub_pd (x, floorsOf (x));
}

// grainReadPhaseOf four lanes at a time, the last lanes one at a time.
QUORIND_FOUR_WIDE_TARGET void grainReadPhasesWide (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), turn = _mm256_set1_pd (twoPi);
    const int quads = lanes & ~3;
    for (int r = 0; r < reads; ++r)
    {
        const int grain = r & 1;
        const double* const offset = g.offset[r >> 1];
        double* const out = phases + r * lanes;
        for (int v = 0; v < quads; v += 4)
        {
            const __m256d c = fractionsOf (_mm256_add_pd (_mm256_loadu_pd (g.cycle[grain] + v), _mm256_loadu_pd (offset + v)));
            __m256d x = _mm256_add_pd (_mm256_mul_pd (c, _mm256_loadu_pd (g.span + v)), _mm256_loadu_pd (g.start[grain] + v));
            x = _mm256_add_pd (_mm256_add_pd (x, _mm256_loadu_pd (g.walk[grain] + v)), one);
            _mm256_storeu_pd (out + v, _mm256_mul_pd (turn, fractionsOf (x)));
        }
        for (int v = quads; v < lanes; ++v)
            out[v] = grainReadPhaseOf (g, r, v);
    }
}

// morphTablePhaseIndicesOf four reads at a time, the last reads one at a time.
QUORIND_FOUR_WIDE_TARGET [[gnu::always_inline]] inline void morphTablePhaseIndicesWide (const double* phases, int n,
                                                                                         int* j, float* g) noexcept
{
    const __m256d indexScale = _mm256_set1_pd ((1.0 / twoPi) * MorphWavetableBank::tableLength);
    const __m256d length = _mm256_set1_pd (MorphWavetableBank::tableLength);
    const __m256d perLength = _mm256_set1_pd (1.0 / MorphWavetableBank::tableLength);
    const __m128i mask = _mm_set1_epi32 (MorphWavetableBank::tableLength - 1);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d u = _mm256_mul_pd (_mm256_loadu_pd (phases + i), indexScale);
        const __m256d whole = floorsOf (u);
        const __m256d index = _mm256_sub_pd (whole, _mm256_mul_pd (length, floorsOf (_mm256_mul_pd (whole, perLength))));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (j + i), _mm_and_si128 (_mm256_cvttpd_epi32 (index), mask));
        _mm_storeu_ps (g + i, _mm256_cvtpd_ps (_mm256_sub_pd (u, whole)));
    }
    morphTablePhaseIndicesOf (phases + i, n - i, j + i, g + i);
}

QUORIND_FOUR_WIDE_TARGET void parabolicSinesWide (const double* phases, float* out, int count) noexcept
{
    parabolicSinesLoop (phases, out, count);
}

// The reads eight at a time, each table value fetched by a gather; the same steps as
// morphTableValueAt in every lane.
QUORIND_FOUR_WIDE_TARGET void readMorphTableValuesWide (const MorphWavetableBank& bank, const float* positions,
                                                   const double* phases, float* out, int count) noexcept
{
    const float* const table = bank.tables[0].data();
    const __m256i mask = _mm256_set1_epi32 (MorphWavetableBank::tableLength - 1);
    const __m256i one = _mm256_set1_epi32 (1);
    constexpr int lengthBits = 8;
    static_assert (MorphWavetableBank::tableLength == 1 << lengthBits, "a table index is a shift");

    MorphTableIndices at;
    for (int start = 0; start < count; start += MorphTableIndices::maxCount)
    {
        const int n = std::min (MorphTableIndices::maxCount, count - start);
        morphTablePositionIndicesOf (positions + start, n, at);
        morphTablePhaseIndicesWide (phases + start, n, at.j, at.g);

        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m256i lo = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (at.lo + i));
            const __m256i hi = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (at.hi + i));
            const __m256i j = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (at.j + i));
            const __m256i next = _mm256_and_si256 (_mm256_add_epi32 (j, one), mask);
            const __m256i loBase = _mm256_slli_epi32 (lo, lengthBits), hiBase = _mm256_slli_epi32 (hi, lengthBits);
            const __m256 loAt = _mm256_i32gather_ps (table, _mm256_add_epi32 (loBase, j), 4);
            const __m256 loNext = _mm256_i32gather_ps (table, _mm256_add_epi32 (loBase, next), 4);
            const __m256 hiAt = _mm256_i32gather_ps (table, _mm256_add_epi32 (hiBase, j), 4);
            const __m256 hiNext = _mm256_i32gather_ps (table, _mm256_add_epi32 (hiBase, next), 4);

            const __m256 g = _mm256_loadu_ps (at.g + i);
            const __m256 vlo = _mm256_add_ps (loAt, _mm256_mul_ps (g, _mm256_sub_ps (loNext, loAt)));
            const __m256 vhi = _mm256_add_ps (hiAt, _mm256_mul_ps (g, _mm256_sub_ps (hiNext, hiAt)));
            const __m256 f = _mm256_sub_ps (_mm256_loadu_ps (at.x + i), _mm256_cvtepi32_ps (lo));
            _mm256_storeu_ps (out + start + i, _mm256_add_ps (vlo, _mm256_mul_ps (f, _mm256_sub_ps (vhi, vlo))));
        }
        for (; i < n; ++i)
            out[start + i] = morphTableValueAt (bank, at, i);
    }
}
#endif

// Below this many lanes the call to a wide form costs more than it saves.
bool runsWide (int lanes) noexcept
{
#if QUORIND_HAS_WIDE_LANES
    return lanes >= 4 && fastmath::wideKernelsChosen();
#else
    (void) lanes;
    return false;
#endif
}
} // namespace

void partialSumsOf (const PartialLanes& partials, int lanes, float* sums) noexcept
{
#if QUORIND_HAS_WIDE_LANES
    if (runsWide (lanes))
        return partialSumsWide (partials, lanes, sums);
#endif
    partialSumsBaseline (partials, lanes, sums);
}

void grainReadPhasesOf (const GrainLanes& grains, int lanes, int reads, double* phases) noexcept
{
#if QUORIND_HAS_WIDE_LANES
    if (runsWide (lanes))
        return grainReadPhasesWide (grains, lanes, reads, phases);
#endif
    grainReadPhasesBaseline (grains, lanes, reads, phases);
}

void parabolicSinesOf (const double* phases, float* out, int count) noexcept
{
#if QUORIND_HAS_WIDE_LANES
    if (runsWide (count))
        return parabolicSinesWide (phases, out, count);
#endif
    parabolicSinesBaseline (phases, out, count);
}

void readMorphTableValues (const MorphWavetableBank& bank, const float* positions, const double* phases, float* out,
                           int count) noexcept
{
#if QUORIND_HAS_WIDE_LANES
    if (runsWide (count))
        return readMorphTableValuesWide (bank, positions, phases, out, count);
#endif
    readMorphTableValuesBaseline (bank, positions, phases, out, count);
}
} // namespace quorind::lanes
