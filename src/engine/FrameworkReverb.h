#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The framework's stereo reverb (juce::Reverb) step for step, with the same parameters,
// smoothing, tunings and float arithmetic in the same order, so its output has the same
// bits. The differences are in how the steps are laid out: a ring index wraps by a
// comparison where the framework divides (an integer division for each of its 24 filters
// every sample was a large part of the reverb's time), and the sixteen combs step side by
// side, four to a vector. A test holds it to juce::Reverb bit for bit.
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

    // A filter's delay line: its length, and the position read and then written each sample.
    struct Ring
    {
        std::vector<float> samples;
        int size = 0, index = 0;

        // A new length starts at position 0 (allocates); the line is emptied either way.
        void setSize (int newSize);
        void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

        float& current() noexcept { return samples[(size_t) index]; }
        void advance() noexcept { index = index + 1 == size ? 0 : index + 1; }
    };

    // Every comb of both channels as one lane: lane c * numCombs + j is channel c's comb j.
    // Their rings lie one after another in one line, each lane's position counted from the
    // line's start, so that a sample's steps of all the lanes run side by side.
    struct CombLanes
    {
        std::vector<float> samples;
        std::array<int, numCombLanes> start {}, end {}, position {};
        std::array<float, numCombLanes> last {};

        // A lane whose length changes starts at its ring's beginning (allocates); every
        // ring and state is emptied either way.
        void setSizes (const std::array<int, numCombLanes>& sizes);
        void clear() noexcept;
    };

    struct AllPassFilter
    {
        Ring ring;

        float process (float input) noexcept
        {
            const float bufferedValue = ring.current();
            float temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            ring.current() = temp;
            ring.advance();
            return bufferedValue - input;
        }
    };

    static bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
    void updateDamping() noexcept;


    Parameters parameters;
    float gain = 0.0f;

    CombLanes combs;
    std::array<std::array<AllPassFilter, numAllPasses>, numChannels> allPass;

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
