#include "engine/FrameworkReverb.h"

FrameworkReverb::FrameworkReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void FrameworkReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void FrameworkReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);

    static constexpr short combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static constexpr short allPassTunings[] { 556, 441, 341, 225 };
    const int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;

    for (size_t i = 0; i < numCombs; ++i)
    {
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (size_t i = 0; i < numAllPasses; ++i)
    {
        allPass[0][i].ring.setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPass[1][i].ring.setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void FrameworkReverb::reset() noexcept
{
    for (size_t j = 0; j < numChannels; ++j)
    {
        for (auto& filter : comb[j])
            filter.clear();

        for (auto& filter : allPass[j])
            filter.ring.clear();
    }
}

void FrameworkReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    jassert (left != nullptr && right != nullptr);

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (size_t j = 0; j < numCombs; ++j) // the combs side by side
        {
            outL += comb[0][j].process (input, damp, feedbackLevel);
            outR += comb[1][j].process (input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j) // the all-passes in series
        {
            outL = allPass[0][j].process (outL);
            outR = allPass[1][j].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

void FrameworkReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void FrameworkReverb::Ring::setSize (int newSize)
{
    if (newSize != size)
    {
        index = 0;
        samples.assign ((size_t) std::max (newSize, 0), 0.0f);
        size = newSize;
    }

    clear();
}
