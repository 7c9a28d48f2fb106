#pragma once

#include "engine/EffectControls.h"
#include "engine/WrittenSpan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <vector>

// The piece the ensemble and the dimension share: two delay lines written with a little of
// the other channel crossed in, a write index, and the two phases of the taps' modulation.
// The owning stage reads its taps and shapes its wet signal itself.
class ModulatedStereoDelay
{
public:
    // Sizes the lines for `seconds` of delay plus a margin, and at least four of the largest
    // blocks: refills them with zeros when their length changes, starting the write index
    // over; lines of the right length keep their contents.
    void prepare (double sampleRate, int maximumBlockSize, double seconds);

    // Emptied but not freed, write index and phases to 0: the owning stage skips itself
    // until the next preparation.
    void release() noexcept;

    // Write index to the start and the phases to {0, secondPhase}; the lines keep their
    // contents.
    void reset (double secondPhase) noexcept;

    // Zeroes both lines, touching only what was written since the last clear.
    void clear() noexcept;

    // After a block's writes: `samplesWritten` from the write index on, which moves to
    // `nextWriteIndex`; `zerosWritten` when every one of them was written from +0 inputs.
    void finishWrites (int nextWriteIndex, int samplesWritten, bool zerosWritten) noexcept;

    // Both lines hold +0 throughout: every position was zeroed, or written from +0 inputs
    // since anything else was written. Taps read from them then give +0.
    bool holdsOnlyZeros() const noexcept { return zeroRun >= length(); }

    // The shared start of a block: false when the lines are unusable (released, or of two
    // lengths) or when neither the wet target nor the smoothed wet level is audible.
    bool mayProcess (float wetTarget, float wetMix) const noexcept;

    // After a block: a stage that faded out once its run decision failed empties its lines.
    // Returns whether it did, so the stage clears its own filters too.
    bool clearWhenFaded (bool runs, float wetMix) noexcept;

    int length() const noexcept { return (int) lines[0].size(); }

    // Writes one input pair at w with `cross` of the other channel, then steps w.
    static void writeCrossed (float* left, float* right, int& w, int length, float xL, float xR, float cross) noexcept
    {
        left[w] = (1.0f - cross) * xL + cross * xR;
        right[w] = (1.0f - cross) * xR + cross * xL;
        w = w + 1 < length ? w + 1 : 0;
    }

    std::array<std::vector<float>, 2> lines;
    int writeIndex = 0;
    std::array<double, 2> phases {};

private:
    WrittenSpan written;
    int zeroRun = 0; // positions known to hold +0, the last ones written (or all, at length())
};
