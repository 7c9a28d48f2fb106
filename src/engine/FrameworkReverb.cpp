#include "engine/FrameworkReverb.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// One sample's step of a run of combs, each as the framework's comb filter takes it:
// the damped state from the output read, then the value written back.
template <std::size_t count>
void stepCombs (const float* outputs, float* last, float* written, float input, float damp, float feedbackLevel) noexcept
{
    const float undamped = 1.0f - damp;
#if defined(__SSE2__)
    static_assert (count % 4 == 0);
    const __m128 undampedV = _mm_set1_ps (undamped), dampV = _mm_set1_ps (damp);
    const __m128 feedbackV = _mm_set1_ps (feedbackLevel), inputV = _mm_set1_ps (input);
    const __m128 tenth = _mm_set1_ps (0.1f);
    for (std::size_t k = 0; k < count; k += 4)
    {
        __m128 state = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (outputs + k), undampedV), _mm_mul_ps (_mm_loadu_ps (last + k), dampV));
        state = _mm_sub_ps (_mm_add_ps (state, tenth), tenth);
        _mm_storeu_ps (last + k, state);

        __m128 temp = _mm_add_ps (inputV, _mm_mul_ps (state, feedbackV));
        temp = _mm_sub_ps (_mm_add_ps (temp, tenth), tenth);
        _mm_storeu_ps (written + k, temp);
    }
#else
    for (std::size_t k = 0; k < count; ++k)
    {
        float state = (outputs[k] * undamped) + (last[k] * damp);
        JUCE_UNDENORMALISE (state);
        last[k] = state;

        float temp = input + (state * feedbackLevel);
        JUCE_UNDENORMALISE (temp);
        written[k] = temp;
    }
#endif
}

// Each position one step on, back to its ring's start at the ring's end.
template <std::size_t count>
void advancePositions (int* positions, const int* starts, const int* ends) noexcept
{
#if defined(__SSE2__)
    static_assert (count % 4 == 0);
    const __m128i one = _mm_set1_epi32 (1);
    for (std::size_t k = 0; k < count; k += 4)
    {
        auto* lanes = reinterpret_cast<__m128i*> (positions + k);
        const __m128i next = _mm_add_epi32 (_mm_loadu_si128 (lanes), one);
        const __m128i wraps = _mm_cmpeq_epi32 (next, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (ends + k)));
        const __m128i start = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (starts + k));
        _mm_storeu_si128 (lanes, _mm_or_si128 (_mm_and_si128 (wraps, start), _mm_andnot_si128 (wraps, next)));
    }
#else
    for (std::size_t k = 0; k < count; ++k)
        positions[k] = positions[k] + 1 == ends[k] ? starts[k] : positions[k] + 1;
#endif
}
} // namespace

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

    std::array<int, numCombLanes> combSizes;
    for (size_t i = 0; i < numCombs; ++i)
    {
        combSizes[i] = (intSampleRate * combTunings[i]) / 44100;
        combSizes[numCombs + i] = (intSampleRate * (combTunings[i] + stereoSpread)) / 44100;
    }
    combs.setSizes (combSizes);
    combStates.fill (0.0f);

    std::array<int, numAllPassLanes> allPassSizes;
    for (size_t i = 0; i < numAllPasses; ++i)
    {
        allPassSizes[i] = (intSampleRate * allPassTunings[i]) / 44100;
        allPassSizes[numAllPasses + i] = (intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100;
    }
    allPasses.setSizes (allPassSizes);

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void FrameworkReverb::reset() noexcept
{
    combs.clear();
    combStates.fill (0.0f);
    allPasses.clear();
}

void FrameworkReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    jassert (left != nullptr && right != nullptr);

    float* const line = combs.samples.data();
    float* const allPassLine = allPasses.samples.data();
    auto last = combStates;

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        std::array<float, numCombLanes> outputs, written;
        for (size_t k = 0; k < (size_t) numCombLanes; ++k)
            outputs[k] = line[combs.position[k]];

        stepCombs<numCombLanes> (outputs.data(), last.data(), written.data(), input, damp, feedbackLevel);

        for (size_t k = 0; k < (size_t) numCombLanes; ++k)
            line[combs.position[k]] = written[k];
        advancePositions<numCombLanes> (combs.position.data(), combs.start.data(), combs.end.data());

        float outL = 0, outR = 0;
        for (size_t j = 0; j < numCombs; ++j) // the combs' sum in the framework's order
        {
            outL += outputs[j];
            outR += outputs[numCombs + j];
        }

        // The all-passes in series; each reads its own ring, so all the reads come first.
        std::array<float, numAllPassLanes> buffered, allPassWritten;
        for (size_t k = 0; k < (size_t) numAllPassLanes; ++k)
            buffered[k] = allPassLine[allPasses.position[k]];

        for (size_t j = 0; j < numAllPasses; ++j)
        {
            float tempL = outL + (buffered[j] * 0.5f);
            JUCE_UNDENORMALISE (tempL);
            allPassWritten[j] = tempL;
            outL = buffered[j] - outL;

            float tempR = outR + (buffered[numAllPasses + j] * 0.5f);
            JUCE_UNDENORMALISE (tempR);
            allPassWritten[numAllPasses + j] = tempR;
            outR = buffered[numAllPasses + j] - outR;
        }

        for (size_t k = 0; k < (size_t) numAllPassLanes; ++k)
            allPassLine[allPasses.position[k]] = allPassWritten[k];
        advancePositions<numAllPassLanes> (allPasses.position.data(), allPasses.start.data(), allPasses.end.data());

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }

    combStates = last;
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

template <std::size_t numLanes>
void FrameworkReverb::RingLanes<numLanes>::setSizes (const std::array<int, numLanes>& sizes)
{
    std::array<int, numLanes> newStart;
    int total = 0;
    for (size_t k = 0; k < numLanes; ++k)
    {
        newStart[k] = total;
        total += std::max (sizes[k], 0);
    }

    for (size_t k = 0; k < numLanes; ++k)
    {
        const int index = sizes[k] == end[k] - start[k] ? position[k] - start[k] : 0;
        start[k] = newStart[k];
        end[k] = newStart[k] + sizes[k];
        position[k] = start[k] + index;
    }

    if ((size_t) total != samples.size())
        samples.assign ((size_t) total, 0.0f);
    clear();
}
