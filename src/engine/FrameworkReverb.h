#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The framework's stereo reverb (juce::Reverb) step for step, with the same parameters,
// smoothing, tunings and float arithmetic in the same order, so its output has the same
// bits. The one difference is how a ring index wraps: by a comparison where the framework
// divides (an integer division for each of its 24 filters every sample was a large part
// of the reverb's time). A test holds it to juce::Reverb bit for bit.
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

    struct CombFilter
    {
        Ring ring;
        float last = 0.0f;

        void setSize (int size)
        {
            ring.setSize (size);
            last = 0;
        }

        void clear() noexcept
        {
            last = 0;
            ring.clear();
        }

        float process (float input, float damp, float feedbackLevel) noexcept
        {
            const float output = ring.current();
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);

            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            ring.current() = temp;
            ring.advance();
            return output;
        }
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

    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;

    Parameters parameters;
    float gain = 0.0f;

    std::array<std::array<CombFilter, numCombs>, numChannels> comb;
    std::array<std::array<AllPassFilter, numAllPasses>, numChannels> allPass;

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
