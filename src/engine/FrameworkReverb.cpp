/*
 * Runs a stereo reverb over each block in runs of at most longestRun samples: processStereo cuts
 * the block, and processRun takes each run through the comb terms, the comb sums, the comb step,
 * the all-passes and the dry/wet mix. setSampleRate sizes both RingLanes sets from tunings given
 * at 44100 Hz and sets longestRun to the shortest ring, which processRun relies on. setParameters
 * and updateDamping only set smoother targets and the input gain; the smoothers advance once per
 * sample, in the order combTermsOfRun and mixRun take them. The damped comb states persist in
 * combStates between runs.
 */
#include "engine/FrameworkReverb.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// One sample's step of four combs, each as the framework's comb filter takes it: the damped
// state from the output read, then the value written back.
struct CombSampleTerms
{
    // Each field is one sample's value broadcast to all four lanes, since every comb of a group
    // takes the same sample's terms.
    __m128 undamped, damp, feedback, input;
};

// The new damped state is output x undamped + state x damp, kept in state; the returned value to
// write back is input + state x feedback.
inline __m128 stepFourCombs (__m128 outputs, __m128& state, const CombSampleTerms& terms) noexcept
{
    const __m128 tenth = _mm_set1_ps (0.1f);
    state = _mm_add_ps (_mm_mul_ps (outputs, terms.undamped), _mm_mul_ps (state, terms.damp));
    // Adding and subtracting 0.1 rounds tiny values to exactly zero (1e-30 becomes 0.1, then 0),
    // as JUCE_UNDENORMALISE does in the scalar path.
    state = _mm_sub_ps (_mm_add_ps (state, tenth), tenth);
    __m128 temp = _mm_add_ps (terms.input, _mm_mul_ps (state, terms.feedback));
    return _mm_sub_ps (_mm_add_ps (temp, tenth), tenth);
}
#endif
} // namespace

FrameworkReverb::FrameworkReverb()
{
    // Setting the parameters before the rate lets the smoothers' reset in setSampleRate take these
    // targets as their current values, so the reverb starts without a ramp.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void FrameworkReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    // The width splits the wet gain between the channel's own sum and the crossed one: wetLevel
    // 0.33 and width 1 give wet 0.99, wetGain1 0.99 and wetGain2 0; width 0 gives 0.495 to each.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Frozen, the combs take no new input, and updateDamping sets feedback 1 and damping 0, so
    // what they hold keeps circulating.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    // updateDamping reads the stored parameters, so it must come after the assignment.
    updateDamping();
}

void FrameworkReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);

    static constexpr short combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static constexpr short allPassTunings[] { 556, 441, 341, 225 };
    // Each right-channel lane is 23 samples longer than its left partner at 44100 Hz, which
    // decorrelates the channels.
    const int stereoSpread = 23;
    // The framework's products of rate and tuning, in 64 bits: in int they overflow above
    // 1.3 MHz. A rate past any host's is held where the rings stay a sane size.
    const auto intSampleRate = (std::int64_t) (sampleRate > 1.0 ? std::min (sampleRate, 10.0e6) : 1.0);
    // At 48000 Hz, comb tuning 1116 gives 48000 x 1116 / 44100 = 1214.69, truncated to 1214; a
    // rate of 1 or below is taken as 1.
    const auto scaled = [intSampleRate] (int tuning) { return (int) ((intSampleRate * tuning) / 44100); };

    std::array<int, numCombLanes> combSizes;
    for (size_t i = 0; i < numCombs; ++i)
    {
        combSizes[i] = scaled (combTunings[i]);
        combSizes[numCombs + i] = scaled (combTunings[i] + stereoSpread);
    }
    // Lanes whose length is unchanged keep their position; the rings are emptied either way, so
    // the damped states are zeroed to match.
    combs.setSizes (combSizes);
    combStates.fill (0.0f);

    std::array<int, numAllPassLanes> allPassSizes;
    for (size_t i = 0; i < numAllPasses; ++i)
    {
        allPassSizes[i] = scaled (allPassTunings[i]);
        allPassSizes[numAllPasses + i] = scaled (allPassTunings[i] + stereoSpread);
    }
    allPasses.setSizes (allPassSizes);

    // At 44100 Hz the shortest ring is the 225-sample all-pass, so runs are capped at 64; at 8000
    // Hz it shrinks to 40, and runs follow.
    longestRun = maxRunLength;
    for (const int size : combSizes)
        longestRun = std::min (longestRun, size);
    for (const int size : allPassSizes)
        longestRun = std::min (longestRun, size);
    longestRun = std::max (longestRun, 1);

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void FrameworkReverb::reset() noexcept
{
    // The smoothers and positions are left as they are.
    combs.clear();
    combStates.fill (0.0f);
    allPasses.clear();
}

void FrameworkReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    jassert (left != nullptr && right != nullptr);

    // With 150 samples and longestRun 64 the runs are 64, 64 and 22; a count of zero or less
    // processes nothing.
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, longestRun);
        processRun (left + done, right + done, count);
        done += count;
    }
}

template <std::size_t numLanes>
float* FrameworkReverb::RingLanes<numLanes>::beginRun (std::size_t lane, int count, float* scratch) noexcept
{
    float* const here = samples.data() + position[lane];
    // first counts samples from the position to the lane's end: with length 1116, offset 1100 and
    // count 64, first is 16, so 16 samples from the position and 48 from the lane's start are
    // copied into scratch.
    const int first = end[lane] - position[lane];
    if (count <= first)
        return here;

    std::copy_n (here, first, scratch);
    std::copy_n (samples.data() + start[lane], count - first, scratch + first);
    return scratch;
}

template <std::size_t numLanes>
void FrameworkReverb::RingLanes<numLanes>::endRun (std::size_t lane, int count, const float* run) noexcept
{
    const int first = end[lane] - position[lane];
    // Only here does the run end before the lane's end; when count equals first the run was used
    // in place and the position wraps to start.
    if (count < first)
    {
        position[lane] += count;
        return;
    }

    // A run read in place is already written; only a scratch copy goes back, in its two parts.
    if (run != samples.data() + position[lane])
    {
        std::copy_n (run, first, samples.data() + position[lane]);
        std::copy_n (run + first, count - first, samples.data() + start[lane]);
    }
    position[lane] = start[lane] + count - first;
}

// Each smoother steps on its own, so taking one's run of values before the next's gives
// the values the framework takes sample by sample.
[[gnu::always_inline]] inline void FrameworkReverb::combTermsOfRun (const float* left, const float* right, int count,
                                                                    CombTerms& terms) noexcept
{
    // Both channels are summed and scaled by gain, so every comb of both channels takes the same
    // mono input.
    for (int i = 0; i < count; ++i)
        terms.input[i] = (left[i] + right[i]) * gain;
    for (int i = 0; i < count; ++i)
        terms.damp[i] = damping.getNextValue();
    for (int i = 0; i < count; ++i)
        terms.undamped[i] = 1.0f - terms.damp[i];
    for (int i = 0; i < count; ++i)
        terms.feedbackLevel[i] = feedback.getNextValue();
}

// Each channel's comb outputs summed in the framework's order (from 0, comb by comb),
// before the combs write; a sample's sums stay in registers until all combs are in.
[[gnu::always_inline]] inline void FrameworkReverb::sumCombOutputs (float* const* runs, int count, float* outL,
                                                                    float* outR) noexcept
{
    int sample = 0;
#if defined(__SSE2__)
    // Each vector lane holds one sample, so adding comb by comb keeps each sample's scalar order;
    // the count mod 4 remaining samples go through the loop below.
    for (; sample + 4 <= count; sample += 4)
    {
        __m128 sumL = _mm_setzero_ps(), sumR = _mm_setzero_ps();
        for (std::size_t j = 0; j < (std::size_t) numCombs; ++j)
        {
            sumL = _mm_add_ps (sumL, _mm_loadu_ps (runs[j] + sample));
            sumR = _mm_add_ps (sumR, _mm_loadu_ps (runs[numCombs + j] + sample));
        }
        _mm_storeu_ps (outL + sample, sumL);
        _mm_storeu_ps (outR + sample, sumR);
    }
#endif
    for (; sample < count; ++sample)
    {
        float sumL = 0.0f, sumR = 0.0f;
        for (std::size_t j = 0; j < (std::size_t) numCombs; ++j)
        {
            sumL += runs[j][sample];
            sumR += runs[numCombs + j][sample];
        }
        outL[sample] = sumL;
        outR[sample] = sumR;
    }
}

// The sixteen combs side by side, four to a vector, sample by sample: each reads its
// output and writes its new value at the same place (four samples of four lanes turned
// into four lanes of four samples and back).
[[gnu::always_inline]] inline void FrameworkReverb::stepCombs (float* const* runs, int count,
                                                               const CombTerms& terms) noexcept
{
    const float* const undamped = terms.undamped;
    const float* const damp = terms.damp;
    const float* const feedbackLevel = terms.feedbackLevel;
    const float* const input = terms.input;
#if defined(__SSE2__)
    // Group g holds the states of lanes 4g..4g+3: groups 0 and 1 are the left combs, 2 and 3 the
    // right.
    __m128 states[numCombLanes / 4];
    for (std::size_t g = 0; g < (std::size_t) numCombLanes / 4; ++g)
        states[g] = _mm_loadu_ps (combStates.data() + 4 * g);

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        CombSampleTerms sampleTerms[4];
        for (int s = 0; s < 4; ++s)
            sampleTerms[s] = { _mm_set1_ps (undamped[i + s]), _mm_set1_ps (damp[i + s]),
                               _mm_set1_ps (feedbackLevel[i + s]), _mm_set1_ps (input[i + s]) };

        for (std::size_t g = 0; g < (std::size_t) numCombLanes / 4; ++g)
        {
            float* const* const lanes = runs + 4 * g;
            __m128 s0 = _mm_loadu_ps (lanes[0] + i), s1 = _mm_loadu_ps (lanes[1] + i);
            __m128 s2 = _mm_loadu_ps (lanes[2] + i), s3 = _mm_loadu_ps (lanes[3] + i);
            // Before, each vector is four samples of one lane; after, each is one sample across
            // four lanes, stepped in sample order because each step needs the state left by the
            // one before.
            _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
            s0 = stepFourCombs (s0, states[g], sampleTerms[0]);
            s1 = stepFourCombs (s1, states[g], sampleTerms[1]);
            s2 = stepFourCombs (s2, states[g], sampleTerms[2]);
            s3 = stepFourCombs (s3, states[g], sampleTerms[3]);
            _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
            _mm_storeu_ps (lanes[0] + i, s0);
            _mm_storeu_ps (lanes[1] + i, s1);
            _mm_storeu_ps (lanes[2] + i, s2);
            _mm_storeu_ps (lanes[3] + i, s3);
        }
    }
    // The samples past the last full group of four, each gathered from the four lanes.
    for (; i < count; ++i)
    {
        const CombSampleTerms sampleTerms { _mm_set1_ps (undamped[i]), _mm_set1_ps (damp[i]),
                                            _mm_set1_ps (feedbackLevel[i]), _mm_set1_ps (input[i]) };
        for (std::size_t g = 0; g < (std::size_t) numCombLanes / 4; ++g)
        {
            float* const* const lanes = runs + 4 * g;
            alignas (16) float values[4];
            _mm_store_ps (values, stepFourCombs (_mm_setr_ps (lanes[0][i], lanes[1][i], lanes[2][i], lanes[3][i]),
                                                  states[g], sampleTerms));
            for (std::size_t lane = 0; lane < 4; ++lane)
                lanes[lane][i] = values[lane];
        }
    }

    // Stored back so the next run continues from these states.
    for (std::size_t g = 0; g < (std::size_t) numCombLanes / 4; ++g)
        _mm_storeu_ps (combStates.data() + 4 * g, states[g]);
#else
    // Without SSE2, the same arithmetic lane by lane, with the same flush of tiny values.
    for (int i = 0; i < count; ++i)
        for (std::size_t k = 0; k < (std::size_t) numCombLanes; ++k)
        {
            float state = (runs[k][i] * undamped[i]) + (combStates[k] * damp[i]);
            JUCE_UNDENORMALISE (state);
            combStates[k] = state;

            float temp = input[i] + (state * feedbackLevel[i]);
            JUCE_UNDENORMALISE (temp);
            runs[k][i] = temp;
        }
#endif
}

// The all-passes in series, each over the whole run.
[[gnu::always_inline]] inline void FrameworkReverb::allPassesOfRun (float* outL, float* outR, int count) noexcept
{
    // One scratch buffer serves every lane, since each lane's endRun copies it back before the
    // next lane's beginRun.
    float allPassWrapped[maxRunLength];
    const auto allPass = [&] (std::size_t lane, float* out)
    {
        float* const run = allPasses.beginRun (lane, count, allPassWrapped);
        for (int n = 0; n < count; ++n)
        {
            // An all-pass with feedback 0.5: the ring takes input + buffered x 0.5, and the output
            // is buffered minus input.
            const float buffered = run[n];
            float temp = out[n] + (buffered * 0.5f);
            JUCE_UNDENORMALISE (temp);
            run[n] = temp;
            out[n] = buffered - out[n];
        }
        allPasses.endRun (lane, count, run);
    };
    // For each stage j, the left lane and then the right; each channel's four all-passes run in
    // series from 0 up.
    for (std::size_t j = 0; j < (std::size_t) numAllPasses; ++j)
    {
        allPass (j, outL);
        allPass (numAllPasses + j, outR);
    }
}

// Each channel's wet sums, crossed by the width, over its dry input; the gains' runs taken
// one smoother after the other, as for the comb terms.
[[gnu::always_inline]] inline void FrameworkReverb::mixRun (float* left, float* right, const float* outL,
                                                            const float* outR, int count) noexcept
{
    alignas (16) float dry[maxRunLength], wet1[maxRunLength], wet2[maxRunLength];
    for (int n = 0; n < count; ++n)
        dry[n] = dryGain.getNextValue();
    for (int n = 0; n < count; ++n)
        wet1[n] = wetGain1.getNextValue();
    for (int n = 0; n < count; ++n)
        wet2[n] = wetGain2.getNextValue();

    for (int n = 0; n < count; ++n)
    {
        // With width 1, wetGain2 is 0 and the channels stay apart; lower widths cross each wet sum
        // into the other channel.
        left[n] = outL[n] * wet1[n] + outR[n] * wet2[n] + left[n] * dry[n];
        right[n] = outR[n] * wet1[n] + outL[n] * wet2[n] + right[n] * dry[n];
    }
}

// A run is never longer than any ring, so no filter reads within it what it wrote within it:
// each step of the framework's per-sample loop runs over the whole run on the rings in
// place (on a copy where a ring wraps within the run), per sample the same operations in
// the same order.
void FrameworkReverb::processRun (float* left, float* right, int count) noexcept
{
    // The comb outputs are summed before stepCombs overwrites the runs, so each sum uses the
    // values written one ring length ago.
    CombTerms terms;
    combTermsOfRun (left, right, count, terms);

    // A scratch row for each lane, since all sixteen runs stay open together until the combs are
    // stepped.
    float wrapped[numCombLanes][maxRunLength];
    float* runs[numCombLanes];
    for (std::size_t k = 0; k < (std::size_t) numCombLanes; ++k)
        runs[k] = combs.beginRun (k, count, wrapped[k]);

    alignas (16) float outL[maxRunLength], outR[maxRunLength];
    sumCombOutputs (runs, count, outL, outR);
    stepCombs (runs, count, terms);
    // Writes any scratch copies back and moves each lane on by count.
    for (std::size_t k = 0; k < (std::size_t) numCombLanes; ++k)
        combs.endRun (k, count, runs[k]);

    allPassesOfRun (outL, outR, count);
    mixRun (left, right, outL, outR, count);
}

void FrameworkReverb::updateDamping() noexcept
{
    // roomSize 0.5 gives feedback 0.5 x 0.28 + 0.7 = 0.84, and roomSize 0 to 1 spans 0.7 to 0.98;
    // damping 0.5 gives 0.2.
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
    // Lanes lie one after another in samples; at 44100 Hz comb lane 0 takes 0..1115 and lane 1
    // starts at 1116.
    std::array<int, numLanes> newStart;
    int total = 0;
    for (size_t k = 0; k < numLanes; ++k)
    {
        newStart[k] = total;
        total += std::max (sizes[k], 0);
    }

    for (size_t k = 0; k < numLanes; ++k)
    {
        // A lane of unchanged length keeps its offset into its ring; any other starts at offset 0,
        // as every lane does on the first sizing, when start and end are both 0.
        const int index = sizes[k] == end[k] - start[k] ? position[k] - start[k] : 0;
        start[k] = newStart[k];
        end[k] = newStart[k] + sizes[k];
        position[k] = start[k] + index;
    }

    // Reallocates only when the total changes; clear zeroes the contents in both cases.
    if ((size_t) total != samples.size())
        samples.assign ((size_t) total, 0.0f);
    clear();
}
