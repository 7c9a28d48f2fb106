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
    class CombFilter
    {
    public:
        void setSize (int size);
        void clear() noexcept;

        float process (float input, float damp, float feedbackLevel) noexcept
        {
            const float output = buffer[(size_t) index];
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);

            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            buffer[(size_t) index] = temp;
            index = index + 1 == size ? 0 : index + 1;
            return output;
        }

    private:
        std::vector<float> buffer;
        int size = 0, index = 0;
        float last = 0.0f;
    };

    class AllPassFilter
    {
    public:
        void setSize (int size);
        void clear() noexcept;

        float process (float input) noexcept
        {
            const float bufferedValue = buffer[(size_t) index];
            float temp = input + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE (temp);
            buffer[(size_t) index] = temp;
            index = index + 1 == size ? 0 : index + 1;
            return bufferedValue - input;
        }

    private:
        std::vector<float> buffer;
        int size = 0, index = 0;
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
