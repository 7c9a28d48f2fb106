#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The framework's stereo reverb (juce::Reverb) step for step, with the same parameters,
// smoothing, tunings and float arithmetic in the same order, so its output has the same
// bits. The differences are in how the steps are laid out: a ring index wraps by a
// comparison where the framework divides, and the samples go in runs no longer than the
// shortest ring, so that within a run no filter reads what it wrote: each ring's run is
// read and written whole, the sixteen combs step side by side, four to a vector, and each
// all-pass and each sum runs over the whole run. A test holds it to juce::Reverb bit for bit.
class FrameworkReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    FrameworkReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters (const Parameters& newParameters) noexcept;

    // Sizes the filters for the rate (allocates when a size changes) and empties them.
    void setSampleRate (double sampleRate);

    // Empties every filter; the ring positions stay.
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;
    static constexpr int numCombLanes = numChannels * numCombs;
    static constexpr int numAllPassLanes = numChannels * numAllPasses;

    // The delay lines of a set of filters, one lane each, one after another in one line:
    // each lane's position is counted from the line's start and is read and then written
    // each sample, so that a sample's reads and writes of every lane run side by side.
    template <std::size_t numLanes>
    struct RingLanes
    {
        std::vector<float> samples;
        std::array<int, numLanes> start {}, end {}, position {};

        // A lane whose length changes starts at its ring's beginning (allocates when the
        // total changes); every ring is emptied either way.
        void setSizes (const std::array<int, numLanes>& sizes);
        void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

        // The lane's next count values (count at most its length) to read and write in
        // place: in the ring itself, or copied into scratch where the ring wraps within them;
        // endRun writes a copy back and moves the position on past them.
        float* beginRun (std::size_t lane, int count, float* scratch) noexcept;
        void endRun (std::size_t lane, int count, const float* run) noexcept;
    };

    // A run of samples no longer than any ring (nor than maxRunLength).
    static constexpr int maxRunLength = 64;
    void processRun (float* left, float* right, int count) noexcept;

    // The phases of a run, in its order: each sample's comb terms, each channel's comb
    // outputs summed, the combs stepped, the all-passes over each channel's sum, and the
    // wet sums mixed with the dry input. CombTerms holds the first phase's values by sample.
    struct CombTerms
    {
        alignas (16) float input[maxRunLength], damp[maxRunLength], undamped[maxRunLength], feedbackLevel[maxRunLength];
    };
    void combTermsOfRun (const float* left, const float* right, int count, CombTerms& terms) noexcept;
    static void sumCombOutputs (float* const* runs, int count, float* outL, float* outR) noexcept;
    void stepCombs (float* const* runs, int count, const CombTerms& terms) noexcept;
    void allPassesOfRun (float* outL, float* outR, int count) noexcept;
    void mixRun (float* left, float* right, const float* outL, const float* outR, int count) noexcept;

    static bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.0f;

    // Lane c * numCombs + j is channel c's comb j, lane c * numAllPasses + j its all-pass j.
    RingLanes<numCombLanes> combs;
    std::array<float, numCombLanes> combStates {};
    RingLanes<numAllPassLanes> allPasses;
    int longestRun = 1; // the shortest ring's length, at most maxRunLength

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
