#pragma once

#include "engine/EffectControls.h"
#include "engine/EffectHelpers.h"
#include "engine/WrittenSpan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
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

    // The two modulation phases' steps: the first at the glided rate, held to 0.01..1.2 Hz,
    // the second at that rate times `secondRatio`.
    static std::array<double, 2> phaseSteps (float glidedRate, float secondRatio, double sampleRate) noexcept
    {
        const float rate = glidedRate < 0.01f ? 0.01f : std::min (glidedRate, 1.2f);
        return { quorind::effectPhaseStep (rate, sampleRate), quorind::effectPhaseStep (rate * secondRatio, sampleRate) };
    }

    static void advancePhases (double& p1, double& p2, const std::array<double, 2>& steps) noexcept
    {
        p1 = quorind::advancePhase (p1, steps[0]);
        p2 = quorind::advancePhase (p2, steps[1]);
    }

    // A block of +0 inputs while the lines hold only zeros and the stage's filters are at
    // +0: every tap, filter and blend would give +0 and every write rewrite a zero, so only
    // the stage's glided values and the phases move, sample by sample as on the full path,
    // and the write index w steps over the block. `glide (state)` moves the values one
    // sample; `steps (state)` gives the phase steps for them. A glide that leaves every
    // value bit for bit as it was leaves it so for good: the steps are then taken once.
    template <typename State, typename Glide, typename Steps>
    void stepSilentBlock (State& state, int numSamples, double& p1, double& p2, int& w, Glide&& glide,
                          Steps&& steps) const noexcept
    {
        static_assert (std::is_trivially_copyable_v<State>, "glided values are compared byte for byte");

        auto glided = state;
        glide (glided);

        if (std::memcmp (&glided, &state, sizeof (State)) == 0)
        {
            const auto settledSteps = steps (state);
            for (int i = 0; i < numSamples; ++i)
                advancePhases (p1, p2, settledSteps);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                glide (state);
                advancePhases (p1, p2, steps (state));
            }
        }

        w = (int) (((long long) w + numSamples) % length());
    }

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
