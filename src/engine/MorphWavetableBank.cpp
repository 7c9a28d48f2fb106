/*
 * Builds the morph bank's four tables by sampling, at 256 even phases over one cycle, a fixed mix
 * of sines, harmonic stacks and triangles chosen by table number, then scaling each table so its
 * largest magnitude is 1. getMorphWavetableBank builds one bank in a function-local static on the
 * first call and returns that same instance afterwards.
 */
#include "engine/MorphWavetableBank.h"
#include "engine/EngineMath.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
float sampleOfTable (int table, double p) noexcept
{
    switch (table)
    {
        case 0:
            return 0.84f * sineOf (p) + 0.18f * sineOf (2.0 * p) + 0.08f * sineOf (3.0 * p);
        case 1:
            return 0.82f * harmonicStack (p) + 0.22f * triangleOfCycles ((2.0 * p + 0.35) / twoPi);
        case 2:
            return 0.58f * std::tanh (1.7f * (sineOf (p) - 0.42f * sineOf (p + 1.0681415796279907)))
                 + 0.12f * sineOf (3.0 * p + 0.6) + 0.3f * harmonicStack (0.5 * p + 0.2);
        default:
            return std::tanh (0.32f * sineOf (p) + 0.14f * sineOf (5.0 * p) + 0.28f * harmonicStack (2.0 * p)
                              + 0.1f * triangleOfCycles ((7.0 * p + 0.7) / twoPi));
    }
}
} // namespace

const MorphWavetableBank& getMorphWavetableBank()
{
    static const MorphWavetableBank bank = []
    {
        MorphWavetableBank built;
        makeMorphWavetableBank (built);
        return built;
    }();

    return bank;
}

void makeMorphWavetableBank (MorphWavetableBank& bank)
{
    for (int t = 0; t < MorphWavetableBank::numTables; ++t)
    {
        auto& table = bank.tables[(size_t) t];
        // Starting the peak at 0.001 caps the scale at 1000, so even a table that came out all
        // zero is never divided by zero.
        float peak = 0.001f;

        for (int i = 0; i < MorphWavetableBank::tableLength; ++i)
        {
            // p stops one step short of 2 pi (i = 255 gives 2 pi x 255/256), so each table holds
            // one cycle with no repeated end sample.
            const double p = twoPi * i / MorphWavetableBank::tableLength;
            table[(size_t) i] = sampleOfTable (t, p);
            peak = std::max (peak, std::abs (table[(size_t) i]));
        }

        const float scale = 1.0f / peak;
        for (auto& sample : table)
            sample *= scale;
    }
}
