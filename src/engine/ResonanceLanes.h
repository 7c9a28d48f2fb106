#pragma once

#include "engine/MorphWavetableBank.h"
#include "engine/WaveShapes.h"

// Parts of the resonance layers laid out across the voices of one sample, a voice a lane,
// so that each loop takes every voice at once. Each lane does its voice's own operations
// in their order; only more lanes run at a time. The four- and eight-wide forms (AVX2)
// run when the array kernels of FastMath.h run wide, and give the same bits.
namespace quorind::lanes
{
inline constexpr int maxLanes = 16;
inline constexpr int maxPartials = 10;

// frac(x) for |x| well below 2^51, without a branch.
inline double fractionOf (double x) noexcept { return x - floorOf (x); }

// The harmonic partials of each lane: partial k (from 0) is the sine series
// first, second, 2 cos(step) s(k-1) - s(k-2), ... weighted by weights[k] and swayed by
// 1 + sway swaySines[k]; the first count of them summed in order.
struct PartialLanes
{
    float first[maxLanes], second[maxLanes];
    float twiceCosine[maxLanes];
    float sway[maxLanes];
    float norm[maxLanes];   // the sum's divisor
    int count[maxLanes];    // 2 .. maxPartials
    float weights[maxPartials][maxLanes];
    float swaySines[maxPartials][maxLanes];
};

// sums[v] = (partial sum of lane v) / norm[v].
void partialSumsOf (const PartialLanes& partials, int lanes, float* sums) noexcept;

// The two grains of each lane, each read at its cycle position moved by offset[0..2].
struct GrainLanes
{
    double cycle[2][maxLanes];
    double start[2][maxLanes];
    double walk[2][maxLanes];
    double offset[3][maxLanes];
    double span[maxLanes];
};

// Table phase of read r of lane v (grain r & 1, offset r >> 1) into phases[r * lanes + v],
// for r below reads (at most 6).
void grainReadPhasesOf (const GrainLanes& grains, int lanes, int reads, double* phases) noexcept;

// fastSine of count phases, the same bits: phases within the range fastSine wraps with one
// comparison or one subtraction go several at a time, any other through fastSine itself.
void parabolicSinesOf (const double* phases, float* out, int count) noexcept;

// count morph table reads, each the bits of readMorphTable.
void readMorphTableValues (const MorphWavetableBank& bank, const float* positions, const double* phases, float* out,
                           int count) noexcept;
} // namespace quorind::lanes
