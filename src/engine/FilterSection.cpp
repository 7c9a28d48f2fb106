#include "engine/FilterSection.h"
#include "engine/ColumnGather.h"
#include "engine/EngineMath.h"
#include "engine/TanhOfQuad.h"
#include "engine/WideKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORIND_FILTER_QUADS 1
#include <immintrin.h>
#else
#define QUORIND_FILTER_QUADS 0
#endif

using namespace quorind;

namespace
{
enum Filter1Mode { filter1Off, filter1StateVariable, filter1Ladder, filter1Ripple };
enum Filter3Mode { filter3Off, filter3Clip, filter3LadderTone, filter3Allpass };

constexpr float minimumCutoff = 20.0f;
constexpr float minimumResonance = 0.01f;
constexpr float smoothingStep = 0.0065f;

// The key track's factor on the cutoff: 2^(keyTrack (note - 60) / 12).
float keyTrackFactor (float keyTrack, int note) noexcept
{
    return fastmath::exponential2 (keyTrack * (float) (note - 60) / 12.0f);
}

// How far the LFO 2 and RND 2 move both state-variable cutoffs (exactly 1 without modulation).
float filterModFactor (float env2Rate, const SampleContext& sample) noexcept
{
    return clampValue (1.0f + sample.lfoOutputs[1] * (0.2f + 0.3f * env2Rate) + 0.12f * sample.randomOutputs[1], 0.65f, 1.5f);
}

// ifTrue where condition holds, else ifFalse, chosen by bit masks: a plain conditional
// would form ifTrue only where it is taken, and that branch keeps a loop from vectorising.
inline float picked (bool condition, float ifTrue, float ifFalse) noexcept
{
    const std::uint32_t mask = 0u - (std::uint32_t) condition;
    return bitCast<float> ((bitCast<std::uint32_t> (ifTrue) & mask) | (bitCast<std::uint32_t> (ifFalse) & ~mask));
}

juce::dsp::StateVariableTPTFilterType filter2TypeOf (int mode) noexcept
{
    if (mode == 1)
        return juce::dsp::StateVariableTPTFilterType::lowpass;
    if (mode == 2)
        return juce::dsp::StateVariableTPTFilterType::bandpass;
    return juce::dsp::StateVariableTPTFilterType::highpass;
}

// The most voices one pass of the section takes at once.
constexpr int voiceBatch = 16;

// Four values of each of count voices (at most voiceBatch; rowOf (n) gives voice n's four)
// into columns, value j of voice n at columns[j][n], and back. Moves only; whole groups of
// four voices go through registers with a transpose.
template <typename RowOf>
[[gnu::always_inline]] inline void fourValuesToColumns (int count, RowOf rowOf, float* const* columns) noexcept
{
    int n = 0;
#if defined(__SSE2__)
    for (; n + 4 <= count; n += 4)
    {
        __m128 a = _mm_loadu_ps (rowOf (n)), b = _mm_loadu_ps (rowOf (n + 1));
        __m128 c = _mm_loadu_ps (rowOf (n + 2)), d = _mm_loadu_ps (rowOf (n + 3));
        _MM_TRANSPOSE4_PS (a, b, c, d);
        _mm_storeu_ps (columns[0] + n, a);
        _mm_storeu_ps (columns[1] + n, b);
        _mm_storeu_ps (columns[2] + n, c);
        _mm_storeu_ps (columns[3] + n, d);
    }
#endif
    for (; n < count; ++n)
    {
        const float* const row = rowOf (n);
        for (int j = 0; j < 4; ++j)
            columns[j][n] = row[j];
    }
}

template <typename RowOf>
[[gnu::always_inline]] inline void columnsToFourValues (int count, const float* const* columns, RowOf rowOf) noexcept
{
    int n = 0;
#if defined(__SSE2__)
    for (; n + 4 <= count; n += 4)
    {
        __m128 a = _mm_loadu_ps (columns[0] + n), b = _mm_loadu_ps (columns[1] + n);
        __m128 c = _mm_loadu_ps (columns[2] + n), d = _mm_loadu_ps (columns[3] + n);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        _mm_storeu_ps (rowOf (n), a);
        _mm_storeu_ps (rowOf (n + 1), b);
        _mm_storeu_ps (rowOf (n + 2), c);
        _mm_storeu_ps (rowOf (n + 3), d);
    }
#endif
    for (; n < count; ++n)
    {
        float* const row = rowOf (n);
        for (int j = 0; j < 4; ++j)
            row[j] = columns[j][n];
    }
}

// The ripple of count (at most voiceBatch) voices, in place on their signals: two
// first-order all-passes with a feedback of their difference, mixed onto the input. The
// voices' coefficients and memories are gathered so the filter arithmetic runs over all of
// them in one vectorised loop.
[[gnu::always_inline]] inline void rippleVoices (QuorindVoice* const* voices, float* signals, int count,
                                                 const FilterCallSetup& setup) noexcept
{
    const auto size = (size_t) count;
    std::array<float, voiceBatch> feedback, c1, c2, r0, r1, r2, r3, r4;
    float* const firstFour[] { r0.data(), r1.data(), r2.data(), r3.data() };
    const auto firstFourOf = [voices] (int n) { return voices[n]->rippleStates.data(); };
    fourValuesToColumns (count, firstFourOf, firstFour);
    for (size_t n = 0; n < size; ++n)
    {
        const auto& voice = *voices[n];
        feedback[n] = clampValue (setup.rippleFeedbackBase + 0.06f * voice.velocity, 0.0f, 0.42f);
        const float p = clampValue (0.18f + 0.7f * voice.smoothedCutoff / 20000.0f, 0.06f, 0.94f);
        c1[n] = clampValue (p, -0.98f, 0.98f);
        c2[n] = clampValue (-0.82f * p, -0.98f, 0.98f);
        r4[n] = voice.rippleStates[4];
    }

    const float mix = setup.rippleMix;
    for (size_t n = 0; n < size; ++n)
    {
        const float v = signals[n];
        const float u = v + feedback[n] * r4[n];
        const float y1 = r0[n] + c1[n] * (r1[n] - u);
        r0[n] = u;
        r1[n] = y1;
        const float y2 = r2[n] + c2[n] * (r3[n] - y1);
        r2[n] = y1;
        r3[n] = y2;
        const float e = y2 - u;
        r4[n] += (e - r4[n]) * 0.09f;
        signals[n] = clampValue (v + mix * e, -3.0f, 3.0f);
    }

    columnsToFourValues (count, firstFour, firstFourOf);
    for (size_t n = 0; n < size; ++n)
        voices[n]->rippleStates[4] = r4[n];
}

// A ladder slot's coefficients taken afresh, the rare branch of its cache check.
void recomputeLadderCoefficients (QuorindVoice& voice, size_t s, float f, float q, double sampleRate) noexcept
{
    // An empty cache means the stages were just cleared: their kept tanh start again.
    if (voice.ladderCachedCutoff[s] < 0.0f)
        for (size_t i = 0; i < 4; ++i)
            voice.ladderStageTanh[s][i] = floatTanh (1.04f * voice.ladderStages[s][i]);

    // The countdown brings most voices here with the resonance they hold (it moves only
    // where the smoothed resonance does, unlike the cutoff): the same q gives the same k.
    if (q != voice.ladderCachedResonance[s])
        voice.ladderK[s] = 3.2f * std::pow ((q - 0.01f) / 1.99f, 1.15f);
    voice.ladderCachedCutoff[s] = f;
    voice.ladderCachedResonance[s] = q;
    voice.ladderG[s] = 1.0f - std::exp (-twoPiF * f * 1.08f / (float) sampleRate);
    voice.ladderRefreshCountdown[s] = 8;
}

// The coefficients g and k of ladder slot s for each of count voices, from their cache or,
// past its thresholds or countdown, afresh. Before the stages are read: a cleared slot's
// kept tanh are formed again here.
[[gnu::always_inline]] inline void ladderCoefficientsOfVoices (QuorindVoice* const* voices, const float* cutoffs,
                                                               const float* resonances, int count, size_t s,
                                                               float cutoffCeiling, double sampleRate, float* g,
                                                               float* k) noexcept
{
    for (size_t n = 0; n < (size_t) count; ++n)
    {
        auto& voice = *voices[n];
        const float f = std::max (minimumCutoff, std::min ({ cutoffs[n], 19500.0f, cutoffCeiling }));
        const float q = resonances[n] < 0.01f ? 0.01f : std::min (resonances[n], 2.0f);
        auto& countdown = voice.ladderRefreshCountdown[s];
        if (countdown < 1 || std::abs (voice.ladderCachedCutoff[s] - f) > std::max (0.006f * f, 8.0f)
            || std::abs (voice.ladderCachedResonance[s] - q) > 0.0035f)
            recomputeLadderCoefficients (voice, s, f, q, sampleRate);
        else
            --countdown;

        g[n] = voice.ladderG[s];
        k[n] = voice.ladderK[s];
    }
}

// One sample of ladder slot s for each of count (at most voiceBatch) voices, in place on
// their signals, with the cutoff ceiling already taken. The voices step in lockstep, so
// each tanh of the chain runs over all of them in one vectorised loop. Each stage's
// tanh(1.04 x stage) is kept from the step that set the stage, since the next sample's
// step needs exactly that value again: six tanh a sample instead of nine, in five passes.
[[gnu::always_inline]] inline void ladderVoices (QuorindVoice* const* voices, float* signals, const float* cutoffs,
                                                 const float* resonances, int count, size_t s, float cutoffCeiling,
                                                 double sampleRate) noexcept
{
    const auto size = (size_t) count;
    std::array<float, voiceBatch> g, k, s0, s1, s2, s3, c0, c1, c2, c3;
    std::array<float, 2 * voiceBatch> t;
    float* const stages[] { s0.data(), s1.data(), s2.data(), s3.data() };
    float* const kept[] { c0.data(), c1.data(), c2.data(), c3.data() };
    const auto stagesOf = [voices, s] (int n) { return voices[n]->ladderStages[s].data(); };
    const auto keptOf = [voices, s] (int n) { return voices[n]->ladderStageTanh[s].data(); };

    ladderCoefficientsOfVoices (voices, cutoffs, resonances, count, s, cutoffCeiling, sampleRate, g.data(), k.data());
    fourValuesToColumns (count, stagesOf, stages);
    fourValuesToColumns (count, keptOf, kept);

    for (size_t n = 0; n < size; ++n)
        t[n] = (signals[n] - k[n] * s3[n]) * 1.18f;
    fastmath::hyperbolicTangents (t.data(), count);

    for (size_t n = 0; n < size; ++n)
    {
        s0[n] += g[n] * (t[n] - c0[n]);
        t[n] = 1.04f * s0[n];
    }
    fastmath::hyperbolicTangents (t.data(), count);

    for (size_t n = 0; n < size; ++n)
    {
        c0[n] = t[n];
        s1[n] += g[n] * (c0[n] - c1[n]);
        t[n] = 1.04f * s1[n];
    }
    fastmath::hyperbolicTangents (t.data(), count);

    for (size_t n = 0; n < size; ++n)
    {
        c1[n] = t[n];
        s2[n] += g[n] * (c1[n] - c2[n]);
        t[n] = 1.04f * s2[n];
    }
    fastmath::hyperbolicTangents (t.data(), count);

    // The output and the last stage's kept tanh in one loop.
    for (size_t n = 0; n < size; ++n)
    {
        c2[n] = t[n];
        s3[n] += g[n] * (c2[n] - c3[n]);
        t[n] = 0.96f * s3[n];
        t[size + n] = 1.04f * s3[n];
    }
    fastmath::hyperbolicTangents (t.data(), 2 * count);

    columnsToFourValues (count, stages, stagesOf);
    const float* const keptAfter[] { c0.data(), c1.data(), c2.data(), t.data() + size };
    columnsToFourValues (count, keptAfter, keptOf);
    std::copy (t.begin(), t.begin() + count, signals);
}

// The final drive, taken where the ladder is the last filter: gain and mix of the drive,
// and where the section's output goes.
struct FinalDriveInto
{
    float gain, mix;
    float* outputs;
};

#if QUORIND_FILTER_QUADS
using fastmath::wide::tanhOfQuad;

// ladderVoices with the voices in groups of four held as registers: their stages and kept
// tanh go from the voices' rows into place by a transpose, each pass forms a tanh inline
// for every group, and the results are taken into the next pass as they stand, so no
// pass stores, copies or reloads what the next one reads. Each pass's groups are
// independent, so their chains overlap. The same operations in the same order as
// ladderVoices, so the same bits. signals holds room for a whole last group (lanes past
// count are formed from zeros and not used). Given a final drive, the section's output is
// formed from each group's as soon as it is out, beside the last stage's kept tanh, and
// signals keep the ladder's input.
QUORIND_FOUR_WIDE_TARGET void ladderVoicesInQuads (QuorindVoice* const* voices, float* signals, const float* cutoffs,
                                                   const float* resonances, int count, size_t s, float cutoffCeiling,
                                                   double sampleRate, const FinalDriveInto* drive) noexcept
{
    constexpr int maxQuads = voiceBatch / 4;
    const auto size = (size_t) count;
    const int quads = (count + 3) / 4;
    std::array<float, voiceBatch> g, k;
    ladderCoefficientsOfVoices (voices, cutoffs, resonances, count, s, cutoffCeiling, sampleRate, g.data(), k.data());
    for (size_t n = size; n < (size_t) (4 * quads); ++n)
        g[n] = k[n] = signals[n] = 0.0f;

    // The rows the lanes past count read and write.
    float spareStages[4] {}, spareKept[4] {};
    const auto rowsOf = [&] (int quad, float** stageRows, float** keptRows)
    {
        for (size_t lane = 0; lane < 4; ++lane)
        {
            const auto n = (size_t) (4 * quad) + lane;
            stageRows[lane] = n < size ? voices[n]->ladderStages[s].data() : spareStages;
            keptRows[lane] = n < size ? voices[n]->ladderStageTanh[s].data() : spareKept;
        }
    };

    __m128 s0[maxQuads], s1[maxQuads], s2[maxQuads], s3[maxQuads], c0[maxQuads], c1[maxQuads], c2[maxQuads],
        c3[maxQuads], t[maxQuads], gain[maxQuads];
    for (int i = 0; i < quads; ++i)
    {
        float* stageRows[4];
        float* keptRows[4];
        rowsOf (i, stageRows, keptRows);
        __m128 a = _mm_loadu_ps (stageRows[0]), b = _mm_loadu_ps (stageRows[1]);
        __m128 c = _mm_loadu_ps (stageRows[2]), d = _mm_loadu_ps (stageRows[3]);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        s0[i] = a, s1[i] = b, s2[i] = c, s3[i] = d;
        a = _mm_loadu_ps (keptRows[0]), b = _mm_loadu_ps (keptRows[1]);
        c = _mm_loadu_ps (keptRows[2]), d = _mm_loadu_ps (keptRows[3]);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        c0[i] = a, c1[i] = b, c2[i] = c, c3[i] = d;
        gain[i] = _mm_loadu_ps (g.data() + 4 * i);
        t[i] = _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (signals + 4 * i), _mm_mul_ps (_mm_loadu_ps (k.data() + 4 * i), s3[i])),
                           _mm_set1_ps (1.18f));
    }

    const __m128 stageScale = _mm_set1_ps (1.04f);
    for (int i = 0; i < quads; ++i)
    {
        s0[i] = _mm_add_ps (s0[i], _mm_mul_ps (gain[i], _mm_sub_ps (tanhOfQuad (t[i]), c0[i])));
        t[i] = _mm_mul_ps (stageScale, s0[i]);
    }
    for (int i = 0; i < quads; ++i)
    {
        c0[i] = tanhOfQuad (t[i]);
        s1[i] = _mm_add_ps (s1[i], _mm_mul_ps (gain[i], _mm_sub_ps (c0[i], c1[i])));
        t[i] = _mm_mul_ps (stageScale, s1[i]);
    }
    for (int i = 0; i < quads; ++i)
    {
        c1[i] = tanhOfQuad (t[i]);
        s2[i] = _mm_add_ps (s2[i], _mm_mul_ps (gain[i], _mm_sub_ps (c1[i], c2[i])));
        t[i] = _mm_mul_ps (stageScale, s2[i]);
    }
    for (int i = 0; i < quads; ++i)
    {
        c2[i] = tanhOfQuad (t[i]);
        s3[i] = _mm_add_ps (s3[i], _mm_mul_ps (gain[i], _mm_sub_ps (c2[i], c3[i])));
    }
    // The output and the last stage's kept tanh side by side.
    for (int i = 0; i < quads; ++i)
    {
        const __m128 out = tanhOfQuad (_mm_mul_ps (_mm_set1_ps (0.96f), s3[i]));
        c3[i] = tanhOfQuad (_mm_mul_ps (stageScale, s3[i]));
        if (drive == nullptr)
        {
            _mm_storeu_ps (signals + 4 * i, out);
            continue;
        }
        const __m128 driven = tanhOfQuad (_mm_mul_ps (_mm_set1_ps (drive->gain), out));
        const __m128 result = _mm_add_ps (out, _mm_mul_ps (_mm_sub_ps (driven, out), _mm_set1_ps (drive->mix)));
        if (4 * i + 4 <= count)
        {
            _mm_storeu_ps (drive->outputs + 4 * i, result);
        }
        else
        {
            float lanes[4];
            _mm_storeu_ps (lanes, result);
            for (int lane = 0; 4 * i + lane < count; ++lane)
                drive->outputs[4 * i + lane] = lanes[lane];
        }
    }

    for (int i = 0; i < quads; ++i)
    {
        float* stageRows[4];
        float* keptRows[4];
        rowsOf (i, stageRows, keptRows);
        _MM_TRANSPOSE4_PS (s0[i], s1[i], s2[i], s3[i]);
        _mm_storeu_ps (stageRows[0], s0[i]);
        _mm_storeu_ps (stageRows[1], s1[i]);
        _mm_storeu_ps (stageRows[2], s2[i]);
        _mm_storeu_ps (stageRows[3], s3[i]);
        _MM_TRANSPOSE4_PS (c0[i], c1[i], c2[i], c3[i]);
        _mm_storeu_ps (keptRows[0], c0[i]);
        _mm_storeu_ps (keptRows[1], c1[i]);
        _mm_storeu_ps (keptRows[2], c2[i]);
        _mm_storeu_ps (keptRows[3], c3[i]);
    }
}

// The pre-drive of count (at most voiceBatch) voices in place on the four-wide path: the tanh
// of each group of four formed inline, and each eight voices' results stored as one
// vector, as the loops after it read them (an eight-wide read of the kernel's stores of four
// waits for them to reach the cache). The same operations in the same order as the loops
// it stands for.
// signals holds room for voiceBatch values.
QUORIND_FOUR_WIDE_TARGET void preDriveInQuads (float* signals, int count, float gain, float norm, float mix) noexcept
{
    static_assert (voiceBatch % 8 == 0);
    for (int n = count; n % 8 != 0; ++n)
        signals[n] = 0.0f;
    const __m128 gains = _mm_set1_ps (gain), norms = _mm_set1_ps (norm), mixes = _mm_set1_ps (mix);
    for (int n = 0; n < count; n += 8)
    {
        const __m128 low = _mm_loadu_ps (signals + n), high = _mm_loadu_ps (signals + n + 4);
        const __m128 tanhLow = tanhOfQuad (_mm_mul_ps (gains, low)), tanhHigh = tanhOfQuad (_mm_mul_ps (gains, high));
        _mm256_storeu_ps (signals + n,
                          _mm256_set_m128 (_mm_add_ps (high, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (tanhHigh, norms), high), mixes)),
                                           _mm_add_ps (low, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (tanhLow, norms), low), mixes))));
    }
}
#endif

// One sample of ladder slot s for the voices of one pass, in quads on the four-wide path.
// Returns whether it took the final drive too (given one, the four-wide path does).
template <bool inQuads>
[[gnu::always_inline]] inline bool ladderOfPass (QuorindVoice* const* voices, float* signals, const float* cutoffs,
                                                 const float* resonances, int count, size_t s, float cutoffCeiling,
                                                 double sampleRate, const FinalDriveInto* drive) noexcept
{
#if QUORIND_FILTER_QUADS
    if constexpr (inQuads)
    {
        ladderVoicesInQuads (voices, signals, cutoffs, resonances, count, s, cutoffCeiling, sampleRate, drive);
        return drive != nullptr;
    }
#endif
    ladderVoices (voices, signals, cutoffs, resonances, count, s, cutoffCeiling, sampleRate);
    return false;
}

// What a batch's filters fill for the calls they make: a tanh's arguments, the cutoffs and
// resonances a stage is tuned to, and the voices' state variable stages.
struct FilterBatchScratch
{
    std::array<float, voiceBatch> t, cutoffs, resonances;
    std::array<StateVariableStage*, voiceBatch> stages;
};

// The pre-filter sums of count voices into the column v. The sums were just stored one
// voice at a time: taken value by value, each kept apart in a register so the compiler
// cannot merge the reads back into one wide read.
[[gnu::always_inline]] inline void gatherPreFilterSums (const float* preFilterSums, int count, float* v) noexcept
{
    const auto sumOf = [preFilterSums] (int n)
    {
        float sum = preFilterSums[n];
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
        asm ("" : "+x"(sum));
#endif
        return sum;
    };
    gatherIntoColumn (count, sumOf, v);
}

// The pre-drive in place on the signals v, in quads on the four-wide path; t is scratch.
template <bool inQuads>
[[gnu::always_inline]] inline void preDriveOfBatch (float* v, float* t, int count, const FilterCallSetup& setup) noexcept
{
#if QUORIND_FILTER_QUADS
    if constexpr (inQuads)
        preDriveInQuads (v, count, setup.preDriveGain, setup.preDriveNorm, setup.preDriveMix);
    else
#endif
    {
        const auto size = (size_t) count;
        for (size_t n = 0; n < size; ++n)
            t[n] = setup.preDriveGain * v[n];
        fastmath::hyperbolicTangents (t, count);
        for (size_t n = 0; n < size; ++n)
            v[n] = v[n] + (t[n] * setup.preDriveNorm - v[n]) * setup.preDriveMix;
    }
}

// Filter 1 in place on the signals v: state variable, ladder (slot 0) or ripple.
template <bool inQuads>
[[gnu::always_inline]] inline void firstFilterOfBatch (QuorindVoice* const* voices, float* v, int count,
                                                       const FilterCallSetup& setup, double sampleRate,
                                                       FilterBatchScratch& scratch) noexcept
{
    const auto size = (size_t) count;
    switch (setup.filter1Mode)
    {
        case filter1StateVariable:
            for (size_t n = 0; n < size; ++n)
                scratch.stages[n] = &voices[n]->filter1;
            StateVariableStage::processStages (scratch.stages.data(), v, v, count);
            break;
        case filter1Ladder:
            for (size_t n = 0; n < size; ++n)
            {
                scratch.cutoffs[n] = voices[n]->smoothedCutoff;
                scratch.resonances[n] = 0.85f * voices[n]->smoothedResonance;
            }
            ladderOfPass<inQuads> (voices, v, scratch.cutoffs.data(), scratch.resonances.data(), count, 0,
                                   setup.cutoffCeiling, sampleRate, nullptr);
            break;
        case filter1Ripple:
            rippleVoices (voices, v, count, setup);
            break;
        default:
            break;
    }
}

// Filter 2 in place on the signals v, its state variable stages retuned on refresh samples
// from the second envelope and the smoothed cutoff and resonance.
[[gnu::always_inline]] inline void secondFilterOfBatch (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                        float* v, int count, const FilterCallSetup& setup,
                                                        const SampleContext& sample, FilterBatchScratch& scratch) noexcept
{
    if (setup.filter2Mode < 1)
        return;
    const auto size = (size_t) count;
    const auto filter2Type = filter2TypeOf (setup.filter2Mode);
    for (size_t n = 0; n < size; ++n)
        scratch.stages[n] = &voices[n]->filter2;
    if (sample.refresh)
    {
        for (size_t n = 0; n < size; ++n)
        {
            auto& voice = *voices[n];
            const float cutoff = clampValue (filterModFactor (controls[n]->env2Rate, sample)
                                                 * (0.52f + voice.env2Value * (0.75f + 1.55f * controls[n]->env2Amount))
                                                 * voice.smoothedCutoff * setup.filter2CutoffScale,
                                             30.0f, 20000.0f);
            if (voice.filter2.getType() != filter2Type)
                voice.filter2.setType (filter2Type);
            scratch.cutoffs[n] = std::min (cutoff, setup.cutoffCeiling);
            scratch.resonances[n] = clampValue (0.86f * voice.smoothedResonance, minimumResonance, setup.resonanceMax);
        }
        StateVariableStage::retuneStages (scratch.stages.data(), scratch.cutoffs.data(), scratch.resonances.data(),
                                          count);
    }
    StateVariableStage::processStages (scratch.stages.data(), v, v, count);
}

// Filter 3 in place on the signals v: clip, ladder tone (slot 1) or all-pass. Returns
// whether the ladder tone took the final drive too, into filteredSignals.
template <bool inQuads>
[[gnu::always_inline]] inline bool thirdFilterOfBatch (QuorindVoice* const* voices, float* v, float* filteredSignals,
                                                       int count, const FilterCallSetup& setup,
                                                       const FilterSampleSetup& sampleSetup, double sampleRate,
                                                       FilterBatchScratch& scratch) noexcept
{
    const auto size = (size_t) count;
    auto& t = scratch.t;
    switch (setup.filter3Mode)
    {
        case filter3Clip:
            for (size_t n = 0; n < size; ++n)
                t[n] = 1.18f * v[n];
            fastmath::hyperbolicTangents (t.data(), count);
            for (size_t n = 0; n < size; ++n)
                v[n] = 0.94f * t[n];
            return false;
        case filter3LadderTone:
        {
            for (size_t n = 0; n < size; ++n)
            {
                scratch.cutoffs[n] = 0.78f * voices[n]->smoothedCutoff;
                scratch.resonances[n] = 0.66f * voices[n]->smoothedResonance;
            }
            const FinalDriveInto drive { setup.finalDriveGain, setup.finalDriveMix, filteredSignals };
            return ladderOfPass<inQuads> (voices, v, scratch.cutoffs.data(), scratch.resonances.data(), count, 1,
                                          setup.cutoffCeiling, sampleRate, &drive);
        }
        case filter3Allpass:
            for (size_t n = 0; n < size; ++n)
            {
                auto& r = voices[n]->rippleStates;
                const float y = r[0] + sampleSetup.allpassCoefficient * (r[1] - v[n]);
                r[0] = v[n];
                r[1] = y;
                v[n] = y;
            }
            return false;
        default:
            return false;
    }
}

// The final drive of the signals v into filteredSignals; t is scratch.
[[gnu::always_inline]] inline void finalDriveOfBatch (const float* v, float* t, int count, const FilterCallSetup& setup,
                                                      float* filteredSignals) noexcept
{
    const auto size = (size_t) count;
    for (size_t n = 0; n < size; ++n)
        t[n] = setup.finalDriveGain * v[n];
    fastmath::hyperbolicTangents (t, count);
    for (size_t n = 0; n < size; ++n)
        filteredSignals[n] = v[n] + (t[n] - v[n]) * setup.finalDriveMix;
}

// The section for count (at most voiceBatch) voices, stage by stage over all of them.
template <bool inQuads>
[[gnu::always_inline]] inline void filterVoiceBatch (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                     const float* preFilterSums, float* filteredSignals, int count,
                                                     const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                                     const RenderCallContext& call, const SampleContext& sample) noexcept
{
    std::array<float, voiceBatch> v;
    FilterBatchScratch scratch;
    gatherPreFilterSums (preFilterSums, count, v.data());
    if (setup.preDriveMix > 0.0001f)
        preDriveOfBatch<inQuads> (v.data(), scratch.t.data(), count, setup);
    if (setup.bypass)
    {
        std::copy (v.begin(), v.begin() + count, filteredSignals);
        return;
    }

    firstFilterOfBatch<inQuads> (voices, v.data(), count, setup, call.sampleRate, scratch);
    secondFilterOfBatch (voices, controls, v.data(), count, setup, sample, scratch);
    if (thirdFilterOfBatch<inQuads> (voices, v.data(), filteredSignals, count, setup, sampleSetup, call.sampleRate,
                                     scratch))
        return;
    finalDriveOfBatch (v.data(), scratch.t.data(), count, setup, filteredSignals);
}

template <bool inQuads>
[[gnu::always_inline]] inline void filterVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                 const float* preFilterSums, float* filteredSignals, int count,
                                                 const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                                 const RenderCallContext& call, const SampleContext& sample) noexcept
{
    for (int start = 0; start < count; start += voiceBatch)
        filterVoiceBatch<inQuads> (voices + start, controls + start, preFilterSums + start, filteredSignals + start,
                          std::min (voiceBatch, count - start), setup, sampleSetup, call, sample);
}

// refreshFilterTargets for count (at most voiceBatch) voices: their values gathered, the
// targets and smoothing formed across them, each voice's arithmetic as it stands alone.
[[gnu::always_inline]] inline void refreshTargetsOfBatch (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                          int count, const FilterCallSetup& setup,
                                                          const FilterSampleSetup& sampleSetup,
                                                          const RenderCallContext& call, const SampleContext& sample) noexcept
{
    const auto size = (size_t) count;
    std::array<float, voiceBatch> env2Rate, modFactor, keyFactor, env2Value, filterEnvAmount, spreadOffset, brightness, env2Amount,
        tone, air, velocityAmount, velocity, motion, follower, smoothedCutoff, smoothedResonance;
    for (size_t n = 0; n < size; ++n)
    {
        const auto& voice = *voices[n];
        const auto& own = *controls[n];
        const bool keyInTable = setup.keyTrackFactorsFormed && voice.note >= 0 && voice.note < FilterCallSetup::numKeys;
        keyFactor[n] = keyInTable ? setup.keyTrackFactors[voice.note] : keyTrackFactor (setup.keyTrack, voice.note);
        env2Rate[n] = own.env2Rate;
        env2Value[n] = voice.env2Value;
        filterEnvAmount[n] = own.filterEnvAmount;
        spreadOffset[n] = voice.spreadOffset;
        brightness[n] = voice.brightnessFollower;
        env2Amount[n] = own.env2Amount;
        tone[n] = own.tone;
        air[n] = own.air;
        velocityAmount[n] = voice.filterVelocityAmount;
        velocity[n] = voice.velocity;
        motion[n] = voice.motionWalk;
        follower[n] = voice.env3Follower;
        smoothedCutoff[n] = voice.smoothedCutoff;
        smoothedResonance[n] = voice.smoothedResonance;
    }

    // The clamps inside the cutoff's products each in a loop of their own: the compiler
    // carries a product into a clamp's branches, and then a loop does not vectorise.
    for (size_t n = 0; n < size; ++n)
        modFactor[n] = filterModFactor (env2Rate[n], sample);
    for (size_t n = 0; n < size; ++n)
        motion[n] = clampValue (0.08f * motion[n] * setup.slowDriftDepth + sampleSetup.motionLfoTerm + sampleSetup.motionTerm,
                                -0.55f, 0.85f);
    for (size_t n = 0; n < size; ++n)
        follower[n] = clamp01 (follower[n]);

    const float a = call.frame.aether;
    const float baseCutoff = setup.baseCutoff, resonanceTarget = sampleSetup.resonanceTarget;
    const float resonanceMax = setup.resonanceMax;
    for (size_t n = 0; n < size; ++n)
    {
        float cutoff = baseCutoff * modFactor[n] * keyFactor[n] * (1.0f + 4.0f * env2Value[n] * filterEnvAmount[n])
                     * (1.0f + spreadOffset[n])
                     * (1.0f + brightness[n] * env2Amount[n] * (0.18f + 0.18f * tone[n] + 0.08f * air[n]));

        cutoff = picked (velocityAmount[n] > 0.0f, cutoff * (1.0f + 3.0f * velocity[n] * velocityAmount[n]), cutoff);

        cutoff = cutoff * (1.0f + 0.3f * velocity[n] * a);

        cutoff = cutoff * (1.0f + 0.06f * follower[n] + sample.randomOutputs[0]) * (1.0f + motion[n]);

        const float cutoffTarget = clampValue (cutoff, minimumCutoff, 20000.0f);
        smoothedCutoff[n] = clampValue (smoothedCutoff[n] + (cutoffTarget - smoothedCutoff[n]) * smoothingStep,
                                        minimumCutoff, 20000.0f);
        smoothedResonance[n] = clampValue (smoothedResonance[n] + (resonanceTarget - smoothedResonance[n]) * smoothingStep,
                                           minimumResonance, resonanceMax);
    }

    for (size_t n = 0; n < size; ++n)
    {
        voices[n]->smoothedCutoff = smoothedCutoff[n];
        voices[n]->smoothedResonance = smoothedResonance[n];
    }

    // Only an SVF first stage reads filter1; it is re-tuned on every refresh sample (sample 0
    // of each call among them) before it processes anything.
    if (setup.filter1Mode == filter1StateVariable)
    {
        std::array<StateVariableStage*, voiceBatch> stages;
        std::array<float, voiceBatch> cutoffs;
        for (size_t n = 0; n < size; ++n)
        {
            stages[n] = &voices[n]->filter1;
            cutoffs[n] = std::max (minimumCutoff, std::min (smoothedCutoff[n], setup.cutoffCeiling));
        }
        StateVariableStage::retuneStages (stages.data(), cutoffs.data(), smoothedResonance.data(), count);
    }
}

[[gnu::always_inline]] inline void refreshTargetsOfVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                           int count, const FilterCallSetup& setup,
                                                           const FilterSampleSetup& sampleSetup,
                                                           const RenderCallContext& call, const SampleContext& sample) noexcept
{
    for (int start = 0; start < count; start += voiceBatch)
        refreshTargetsOfBatch (voices + start, controls + start, std::min (voiceBatch, count - start), setup, sampleSetup,
                               call, sample);
}

void refreshTargetsBaseline (QuorindVoice* const* voices, const VoiceControls* const* controls, int count,
                             const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                             const RenderCallContext& call, const SampleContext& sample) noexcept
{
    refreshTargetsOfVoices (voices, controls, count, setup, sampleSetup, call, sample);
}

QUORIND_FOUR_WIDE_TARGET void refreshTargetsFourWide (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                      int count, const FilterCallSetup& setup,
                                                      const FilterSampleSetup& sampleSetup,
                                                      const RenderCallContext& call, const SampleContext& sample) noexcept
{
    refreshTargetsOfVoices (voices, controls, count, setup, sampleSetup, call, sample);
}

void filterVoicesBaseline (QuorindVoice* const* voices, const VoiceControls* const* controls, const float* preFilterSums,
                           float* filteredSignals, int count, const FilterCallSetup& setup,
                           const FilterSampleSetup& sampleSetup, const RenderCallContext& call,
                           const SampleContext& sample) noexcept
{
    filterVoices<false> (voices, controls, preFilterSums, filteredSignals, count, setup, sampleSetup, call, sample);
}

// The same loops eight floats a vector across the voices, the pre-drive and ladders in quads.
QUORIND_FOUR_WIDE_TARGET void filterVoicesFourWide (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                    const float* preFilterSums, float* filteredSignals, int count,
                                                    const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                                    const RenderCallContext& call, const SampleContext& sample) noexcept
{
    filterVoices<true> (voices, controls, preFilterSums, filteredSignals, count, setup, sampleSetup, call, sample);
}
} // namespace

float filterCutoffCeiling (double sampleRate) noexcept
{
    return (float) std::min (20000.0, 0.45 * sampleRate);
}

float limitFilterCutoff (float cutoffHz, double sampleRate) noexcept
{
    return std::max (minimumCutoff, std::min (cutoffHz, filterCutoffCeiling (sampleRate)));
}

FilterCallSetup prepareFilterCall (const RenderCallContext& call) noexcept
{
    const auto& sound = call.sound;
    const auto& frame = call.frame;
    const float d = frame.preDrive;
    const float a = frame.aether;
    FilterCallSetup setup;

    setup.cutoffMacroFactor = std::exp2 (0.72f * frame.toneBipolar + 0.34f * a + 0.38f * frame.airBipolar
                                         - 0.42f * frame.warmthBipolar);
    setup.baseCutoff = sound.cutoff * setup.cutoffMacroFactor;
    setup.keyTrack = clamp01 (sound.filterKeyTrack);
    setup.slowDriftDepth = clamp01 (sound.slowDriftAmount);
    setup.motionLfoDepth = clamp01 (sound.internalMotion1);
    setup.resonanceMax = sound.filterModel == 0 ? 2.35f : 1.65f;
    setup.resonanceDriveFactor = 1.0f - 0.139999986f * std::min (d, 1.0f);
    setup.cutoffCeiling = filterCutoffCeiling (call.sampleRate);

    setup.preDriveMix = 0.65f * d;
    setup.preDriveGain = 1.0f + 1.1500001f * d;
    setup.preDriveNorm = 1.0f / floatTanh (setup.preDriveGain);
    setup.finalDriveGain = 0.85f + 0.6f * d;
    setup.finalDriveMix = 0.15f + 0.4f * d;

    setup.rippleFeedbackBase = 0.14f + 0.3f * a;
    setup.rippleMix = clamp01 (0.1f + 0.24f * a);
    setup.filter2CutoffScale = 0.8f + 0.3f * a;

    setup.filter1Mode = clampValue (sound.filter1Mode, 0, 3);
    setup.filter2Mode = sound.filter2Mode < 1 ? 0 : std::min (sound.filter2Mode, 3);
    setup.filter3Mode = clampValue (sound.filter3Mode, 0, 3);
    setup.bypass = sound.filterBypass;

    if (! call.reducedQuality)
    {
        for (int key = 0; key < FilterCallSetup::numKeys; ++key)
            setup.keyTrackFactors[key] = keyTrackFactor (setup.keyTrack, key);
        setup.keyTrackFactorsFormed = true;
    }
    return setup;
}

FilterSampleSetup prepareFilterSample (const FilterCallSetup& callSetup, const RenderCallContext& call,
                                       const SampleContext& sample) noexcept
{
    const auto& frame = call.frame;
    FilterSampleSetup setup;
    setup.allpassCoefficient = clampValue (0.42f + 0.1f * sample.lfoOutputs[2], -0.98f, 0.98f);
    setup.resonanceScale = 1.0f + 0.03f * frame.motionBipolar + 0.03f * sample.driftOffset;
    setup.motionTerm = sample.driftOffset * (0.18f + 0.24f * frame.motion);
    setup.motionLfoTerm = 0.09f * sample.lfoOutputs[2] * callSetup.motionLfoDepth;

    // The resonance target reads nothing of a voice: taken once here, not per voice, and
    // only where the voices' refresh reads it.
    if (sample.refresh)
    {
        const float r = clamp01 ((call.sound.resonance * setup.resonanceScale - 0.01f) / 1.99f);
        const float q = clamp01 (0.56f * r + 0.44f * std::sqrt (r));
        const float resonance = q * callSetup.resonanceDriveFactor * (callSetup.resonanceMax - 0.01f) + 0.01f;
        setup.resonanceTarget = clampValue (resonance, minimumResonance, callSetup.resonanceMax);
    }
    return setup;
}

void refreshFilterTargetsOfVoices (QuorindVoice* const* voices, const VoiceControls* const* controls, int count,
                                   const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                   const RenderCallContext& call, const SampleContext& sample) noexcept
{
    if (fastmath::wideKernelsChosen())
        refreshTargetsFourWide (voices, controls, count, setup, sampleSetup, call, sample);
    else
        refreshTargetsBaseline (voices, controls, count, setup, sampleSetup, call, sample);
}

void refreshFilterTargets (QuorindVoice& voice, const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                           const VoiceControls& controls, const RenderCallContext& call,
                           const SampleContext& sample) noexcept
{
    QuorindVoice* const voices[] { &voice };
    const VoiceControls* const voiceControls[] { &controls };
    refreshTargetsOfBatch (voices, voiceControls, 1, setup, sampleSetup, call, sample);
}

void processFilterSectionVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                 const float* preFilterSums, float* filteredSignals, int count,
                                 const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                 const RenderCallContext& call, const SampleContext& sample) noexcept
{
    if (fastmath::wideKernelsChosen())
        filterVoicesFourWide (voices, controls, preFilterSums, filteredSignals, count, setup, sampleSetup, call, sample);
    else
        filterVoicesBaseline (voices, controls, preFilterSums, filteredSignals, count, setup, sampleSetup, call, sample);
}

float processFilterSection (QuorindVoice& voice, float preFilterSum, const FilterCallSetup& setup,
                            const FilterSampleSetup& sampleSetup, const VoiceControls& controls,
                            const RenderCallContext& call, const SampleContext& sample) noexcept
{
    QuorindVoice* const voices[] { &voice };
    const VoiceControls* const voiceControls[] { &controls };
    float filteredSignal = 0.0f;
    filterVoiceBatch<false> (voices, voiceControls, &preFilterSum, &filteredSignal, 1, setup, sampleSetup, call, sample);
    return filteredSignal;
}

float processLegacyLadderSample (QuorindVoice& voice, float input, float cutoffHz, float resonance, int slot,
                                 double sampleRate) noexcept
{
    QuorindVoice* const voices[] { &voice };
    float signal = input;
    ladderVoices (voices, &signal, &cutoffHz, &resonance, 1, (size_t) slot, filterCutoffCeiling (sampleRate), sampleRate);
    return signal;
}
