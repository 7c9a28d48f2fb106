#pragma once

#include <array>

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
float readMorphTable (const MorphWavetableBank& bank, float position, double phase) noexcept;
