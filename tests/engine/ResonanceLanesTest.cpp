/*
 * Checks that each lane kernel (partial sums, grain read phases, morph table reads, parabolic
 * sines) gives the same bits as a plain per-lane calculation. Each test runs on the baseline path
 * and, where the processor has it, on the wide path. Each test holds a KernelChoiceGuard while it
 * switches paths with chooseWideKernels. Inputs come from a fixed pseudo-random sequence plus
 * chosen edge values, and results are compared by memcmp, so the kernels must match the
 * reference's exact order of float operations.
 */
#include "engine/ResonanceLanes.h"
#include "engine/EngineMath.h"
#include "engine/WideKernels.h"
#include "support/KernelChoiceGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace lanes = quorind::lanes;
namespace fastmath = quorind::fastmath;

namespace
{
// The baseline path, and the wide one where the processor has it.
std::vector<bool> paths()
{
    // The baseline path always runs first; the wide one is added only when wideKernelsAvailable
    // reports it.
    if (fastmath::wideKernelsAvailable())
        return { false, true };
    return { false };
}

// Comparing bytes rather than with == makes a NaN equal to the same NaN and tells -0 from +0, so
// both kinds of mismatch fail.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// A fixed sequence in -1..1.
struct Draws
{
    std::uint32_t state = 12345u;
    double next()
    {
        // A linear congruential step: the unsigned multiply and add wrap modulo 2^32, so the
        // sequence is the same on every run.
        state = state * 1664525u + 1013904223u;
        // state / 2^31 lies in [0, 2), so the result is in [-1, 1); for example, state 2^31 gives
        // 0.0.
        return (double) state / 2147483648.0 - 1.0;
    }
};

TEST (ResonanceLanes, PartialSumsAreEachVoicesOwnSumInOrder)
{
    KernelChoiceGuard guard;
    Draws draws;
    for (const bool wide : paths())
    {
        fastmath::chooseWideKernels (wide);
        for (const int count : { 1, 3, 4, 9, 16 })
        {
            lanes::PartialLanes p;
            for (int v = 0; v < count; ++v)
            {
                p.first[v] = (float) draws.next();
                p.second[v] = (float) draws.next();
                p.twiceCosine[v] = 2.0f * (float) draws.next();
                p.sway[v] = 0.3f * (float) draws.next();
                p.norm[v] = 1.0f + (float) std::abs (draws.next());
                // The modulo yields 0..maxPartials-2, so each lane has between 2 and maxPartials
                // partials and series[0] and series[1] are always counted.
                p.count[v] = 2 + (v * 7 + count) % (lanes::maxPartials - 1);
                for (int k = 0; k < lanes::maxPartials; ++k)
                {
                    // Partials past the count are poison: none of them may reach the sum.
                    const bool counts = k < p.count[v];
                    // Past the count, the weights are NaN and the sines infinite, so any
                    // arithmetic the kernel did with them (even times zero) would turn the sum to
                    // NaN.
                    p.weights[k][v] = counts ? 1.0f / (float) (k + 1) : std::numeric_limits<float>::quiet_NaN();
                    p.swaySines[k][v] = counts ? (float) draws.next() : std::numeric_limits<float>::infinity();
                }
            }

            float sums[lanes::maxLanes];
            lanes::partialSumsOf (p, count, sums);

            for (int v = 0; v < count; ++v)
            {
                float series[lanes::maxPartials];
                series[0] = p.first[v];
                series[1] = p.second[v];
                for (int k = 2; k < p.count[v]; ++k)
                    series[k] = p.twiceCosine[v] * series[k - 1] - series[k - 2];
                float sum = 0.0f;
                for (int k = 0; k < p.count[v]; ++k)
                    sum += series[k] * p.weights[k][v] * (1.0f + p.sway[v] * p.swaySines[k][v]);
                const float expected = sum / p.norm[v];
                EXPECT_TRUE (sameBits (sums[v], expected))
                    << (wide ? "wide" : "baseline") << ", " << count << " lanes, lane " << v << ": " << sums[v] << " vs "
                    << expected;
            }
        }
    }
}

TEST (ResonanceLanes, GrainReadPhasesFollowEachVoicesFormula)
{
    KernelChoiceGuard guard;
    Draws draws;
    for (const bool wide : paths())
    {
        fastmath::chooseWideKernels (wide);
        for (const int count : { 1, 2, 5, 16 })
        {
            lanes::GrainLanes g;
            for (int v = 0; v < count; ++v)
            {
                for (int grain = 0; grain < 2; ++grain)
                {
                    g.cycle[grain][v] = std::abs (draws.next());
                    // Start values are rounded through float, so each one is a value a float holds
                    // exactly.
                    g.start[grain][v] = (double) (float) (0.5 + 0.5 * draws.next());
                    // The walks of the two grains take opposite signs from the same kind of draw.
                    g.walk[grain][v] = (grain == 0 ? 1.0 : -1.0) * 0.05 * draws.next();
                }
                const double offset = 0.03 * std::abs (draws.next());
                // Read r takes grain r & 1 and offset r >> 1: reads 0 and 1 use offset 0, reads 2
                // and 3 use +offset, and reads 4 and 5 use -offset. So only six reads reach all
                // three offsets.
                g.offset[0][v] = 0.0;
                g.offset[1][v] = offset;
                g.offset[2][v] = -offset;
                g.span[v] = 0.04 + 0.24 * std::abs (draws.next());
            }
            // A cycle position at the wrap and one just below it.
            g.cycle[0][0] = 0.0;
            // The largest double below 1.0, so the fraction stays just under the wrap.
            g.cycle[1][0] = std::nextafter (1.0, 0.0);
            // Sums on the edges of a whole part, where a floor by rounding could part from
            // floorOf: -0, whole numbers at and below zero, a half below zero.
            if (count >= 4)
            {
                g.cycle[0][1] = -0.0;
                g.offset[0][1] = -0.0;
                g.cycle[0][2] = -1.0;
                g.start[0][2] = -1.0;
                g.walk[0][2] = 0.0;
                g.cycle[0][3] = -0.5;
            }

            for (const int reads : { 2, 6 })
            {
                // Phases come back read-major: read r of lane v is at r * count + v.
                double phases[6 * lanes::maxLanes];
                lanes::grainReadPhasesOf (g, count, reads, phases);
                for (int r = 0; r < reads; ++r)
                    for (int v = 0; v < count; ++v)
                    {
                        const double c = lanes::fractionOf (g.cycle[r & 1][v] + g.offset[r >> 1][v]);
                        // The reference wraps twice: first the cycle plus offset, then that times
                        // span plus start, walk and 1, before scaling by twoPi.
                        const double expected = quorind::twoPi
                                              * lanes::fractionOf (c * g.span[v] + g.start[r & 1][v] + g.walk[r & 1][v] + 1.0);
                        EXPECT_TRUE (sameBits (phases[r * count + v], expected))
                            << (wide ? "wide" : "baseline") << ", read " << r << ", lane " << v;
                    }
            }
        }
    }
}

TEST (ResonanceLanes, TableReadsOfAnyCountMatchSingleReads)
{
    KernelChoiceGuard guard;
    const auto& bank = getMorphWavetableBank();

    // More reads than one pass of the loop takes, over every table, phases of both signs
    // and far from zero (whole parts past 2^31), and the positions clamped on either side.
    std::vector<float> positions;
    std::vector<double> phases;
    Draws draws;
    for (int i = 0; i < 301; ++i)
    {
        // 0.5 + 0.7 * [-1, 1) gives positions in [-0.2, 1.2), so some of them clamp on each side.
        positions.push_back ((float) (0.5 + 0.7 * draws.next()));
        // Phases in [-30, 30) cover several periods of both signs.
        phases.push_back (30.0 * draws.next());
    }
    // Each of the 8 edge phases is paired with each of the 6 edge positions, giving 48 extra
    // reads.
    for (const double phase : { 0.0, -0.0, quorind::twoPi, std::nextafter (quorind::twoPi, 0.0), 1.0e10, -1.0e10, 3.0e13,
                                -3.0e13 })
        for (const float position : { 0.0f, -0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0e30f })
        {
            positions.push_back (position);
            phases.push_back (phase);
        }

    for (const bool wide : paths())
    {
        fastmath::chooseWideKernels (wide);
        std::vector<float> reads (positions.size());
        // The batched read covers all entries in one call; readMorphTable is the per-entry
        // reference.
        lanes::readMorphTableValues (bank, positions.data(), phases.data(), reads.data(), (int) reads.size());
        for (std::size_t i = 0; i < reads.size(); ++i)
        {
            const float single = readMorphTable (bank, positions[i], phases[i]);
            EXPECT_TRUE (sameBits (reads[i], single))
                << (wide ? "wide" : "baseline") << ", position " << positions[i] << ", phase " << phases[i];
        }
    }
}

// Phases and positions no sound should give (a value that slipped past the bridge): every
// read still falls inside the bank, on either path. Under the sanitizers a stray read fails
// here; without them the indices are checked where they are formed.
TEST (ResonanceLanes, TableReadsOfStrayValuesStayInsideTheBank)
{
    KernelChoiceGuard guard;
    const auto& bank = getMorphWavetableBank();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    std::vector<float> positions;
    std::vector<double> phases;
    for (const double phase : { nan, (double) inf, (double) -inf, 1.0e300, -1.0e300, 1.0e20, -3.0e17, 0.5 })
        for (const float position : { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e30f, -1.0e30f, 0.5f })
        {
            positions.push_back (position);
            phases.push_back (phase);
        }

    MorphTableIndices at;
    // The index record holds at most maxCount entries, so the range check covers only that many,
    // while the reads below take every pair.
    const int n = std::min ((int) positions.size(), MorphTableIndices::maxCount);
    // Each entry must give lo and hi inside the table count and j inside the table length, even
    // for NaN, infinite or huge inputs.
    morphTableIndicesOf (positions.data(), phases.data(), n, at);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_TRUE (at.lo[i] >= 0 && at.lo[i] < MorphWavetableBank::numTables) << at.lo[i];
        EXPECT_TRUE (at.hi[i] >= 0 && at.hi[i] < MorphWavetableBank::numTables) << at.hi[i];
        EXPECT_TRUE (at.j[i] >= 0 && at.j[i] < MorphWavetableBank::tableLength)
            << "phase " << phases[(size_t) i] << ": index " << at.j[i];
    }

    for (const bool wide : paths())
    {
        fastmath::chooseWideKernels (wide);
        std::vector<float> reads (positions.size());
        // Here the batch runs over all 48 pairs, whatever maxCount is.
        lanes::readMorphTableValues (bank, positions.data(), phases.data(), reads.data(), (int) reads.size());
        for (std::size_t i = 0; i < reads.size(); ++i)
            (void) readMorphTable (bank, positions[i], phases[i]);
    }
}
} // namespace

TEST (ResonanceLanes, ParabolicSinesMatchFastSineOnEveryRange)
{
    KernelChoiceGuard guard;
    Draws draws;
    // Phases the shift by pi leaves within one period either side of 0, in the period above
    // it (both wrapped without a branch), and on and past every edge, which take fastSine's
    // own wraps; each set runs alone and with one far phase among ordinary ones.
    std::vector<double> ordinary;
    // Ordinary phases are 37 draws in [-9, 9).
    for (int i = 0; i < 37; ++i)
        ordinary.push_back (9.0 * draws.next());
    // The period is the float 2π widened to double, so it differs slightly from the double twoPi;
    // the edges are built on this float period.
    constexpr double period = (double) quorind::twoPiF;
    const double pi = quorind::pi;
    std::vector<double> edges { -period - pi, std::nextafter (-period - pi, 0.0), period - pi,
                                std::nextafter (period - pi, 0.0), 2.0 * period - pi,
                                std::nextafter (2.0 * period - pi, 0.0), -0.0, -pi, 40.0, -40.0, 1.0e9, -1.0e9, 1.0e20,
                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    // The sets are the ordinary phases, the edges alone, and then one copy of the ordinary phases
    // per edge with entry 17 replaced: 2 + 15 = 17 sets in all.
    std::vector<std::vector<double>> sets { ordinary, edges };
    for (const double far : edges)
    {
        auto mixed = ordinary;
        mixed[17] = far;
        sets.push_back (mixed);
    }

    for (const bool wide : paths())
    {
        fastmath::chooseWideKernels (wide);
        for (const auto& phases : sets)
            for (const int count : { 1, 3, (int) phases.size() })
            {
                std::vector<float> sines ((size_t) count);
                lanes::parabolicSinesOf (phases.data(), sines.data(), count);
                for (int i = 0; i < count; ++i)
                    EXPECT_TRUE (sameBits (sines[(size_t) i], quorind::fastSine (phases[(size_t) i])))
                        << (wide ? "wide" : "baseline") << ", phase " << phases[(size_t) i];
            }
    }
}
