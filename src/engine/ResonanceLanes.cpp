#include "engine/ResonanceLanes.h"

#include "engine/EngineMath.h"
#include "engine/WideKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORIND_HAS_WIDE_LANES 1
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
            sum[v] = floatFromBits ((bitsOfFloat (added) & counts) | (bitsOfFloat (sum[v]) & ~counts));
        }
    }

    for (int v = 0; v < lanes; ++v)
        sums[v] = sum[v] / p.norm[v];
}

[[gnu::always_inline]] inline void grainReadPhasesLoop (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    for (int r = 0; r < reads; ++r)
    {
        const int grain = r & 1;
        const double* const offset = g.offset[r >> 1];
        double* const out = phases + r * lanes;
        for (int v = 0; v < lanes; ++v)
        {
            const double c = fractionOf (g.cycle[grain][v] + offset[v]);
            out[v] = twoPi * fractionOf (c * g.span[v] + g.start[grain][v] + g.walk[grain][v] + 1.0);
        }
    }
}

void partialSumsBaseline (const PartialLanes& p, int lanes, float* sums) noexcept { partialSumsLoop (p, lanes, sums); }

void grainReadPhasesBaseline (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    grainReadPhasesLoop (g, lanes, reads, phases);
}

void readMorphTableValuesBaseline (const MorphWavetableBank& bank, const float* positions, const double* phases,
                                   float* out, int count) noexcept
{
    readMorphTablesLoop (bank, positions, phases, out, count);
}

#if QUORIND_HAS_WIDE_LANES
#define QUORIND_WIDE_TARGET [[gnu::target ("avx2")]]

QUORIND_WIDE_TARGET void partialSumsWide (const PartialLanes& p, int lanes, float* sums) noexcept
{
    partialSumsLoop (p, lanes, sums);
}

QUORIND_WIDE_TARGET void grainReadPhasesWide (const GrainLanes& g, int lanes, int reads, double* phases) noexcept
{
    grainReadPhasesLoop (g, lanes, reads, phases);
}

QUORIND_WIDE_TARGET void readMorphTableValuesWide (const MorphWavetableBank& bank, const float* positions,
                                                   const double* phases, float* out, int count) noexcept
{
    readMorphTablesLoop (bank, positions, phases, out, count);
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
