#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/PerformanceProfile.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace quorind;

namespace
{
constexpr int maxCount = QuorindVoice::maxUnisonVoices;

// The unison count every law and oscillator plays: the call's count, or the sound's
// while no call has fixed one.
int unisonCountOf (int effectiveUnisonVoices, int unisonVoices) noexcept
{
    return clampValue (effectiveUnisonVoices > 0 ? effectiveUnisonVoices : unisonVoices, 1, maxCount);
}

// Position of unison slot i across the stack: -1 for the first, +1 for the last.
double unisonPosition (int i, int count) noexcept
{
    return count > 1 ? 2.0 * i / (count - 1) - 1.0 : 0.0;
}

// waveType -> waveByType shape; wave 4 (Pulse) has its own smoothed-width reed.
constexpr int shapeOfWave[] { 0, 3, 2, 1 };
constexpr int pulseWave = 4;
} // namespace

int computeEffectiveUnisonVoices (int unisonVoices, int performanceMode, int activeVoiceCount) noexcept
{
    const auto& profile = performanceProfile (performanceMode);
    const int limit = activeVoiceCount == 1 ? profile.unisonAlone : profile.unisonBusy;
    if (limit == 0)
        return clampValue (unisonVoices, 1, 16);
    return limit == 1 ? 1 : std::min (unisonVoices, limit);
}

void updateVoicePhaseDelta (QuorindVoice& voice, const PresetData& sound, double sampleRate,
                            int effectiveUnisonVoices) noexcept
{
    const int count = unisonCountOf (effectiveUnisonVoices, sound.unisonVoices);
    const float base = (float) sound.osc1Coarse + sound.osc1Fine / 100.0f + voice.pitchOffsetCents / 100.0f;

    // Oscillator 2 sits relative to oscillator 1's coarse value only, so osc1Fine moves both.
    const float interval = (float) sound.osc2Coarse + sound.osc2Fine / 100.0f - (float) sound.osc1Coarse;
    const double ratio2 = std::exp2 ((double) interval / 12.0);

    for (int i = 0; i < count; ++i)
    {
        const auto detune = (float) (unisonPosition (i, count) * (double) sound.unisonSpread / 100.0);
        const float semitones = base + detune;
        const double r = std::exp2 ((double) semitones / 12.0);
        voice.osc1UnisonIncrements[(size_t) i] = voice.currentFrequency * r * twoPi / sampleRate;
        voice.osc2UnisonIncrements[(size_t) i] = voice.currentFrequency * r * ratio2 * twoPi / sampleRate;
    }

    for (int i = count; i < QuorindVoice::maxUnisonVoices; ++i)
    {
        voice.osc1UnisonIncrements[(size_t) i] = 0.0;
        voice.osc2UnisonIncrements[(size_t) i] = 0.0;
    }
}

namespace
{
using namespace waveShapes;

[[gnu::always_inline]] inline void sinesAndCosinesOf (const double* phases, int count, float* sines, float* cosines) noexcept
{
    fastmath::sinesAndCosines (phases, sines, cosines, count);
}

[[gnu::always_inline]] inline void reedArgumentsOf (const float* sines, const float* cosines, int count, const WaveShapeInputs& inputs,
                      float* out) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = reedArgumentOf (sines[i], cosines[i], inputs);
}

[[gnu::always_inline]] inline void waveShapeLoops (const double* phases, int count, const WaveShapeInputs& inputs,
                                                   float* out) noexcept
{
    count = std::min (count, maxWaveShapeCount);
    float sines[maxWaveShapeCount], cosines[maxWaveShapeCount];

    switch (inputs.shape)
    {
        case 0:
        {
            sinesAndCosinesOf (phases, count, sines, cosines);
            reedArgumentsOf (sines, cosines, count, inputs, out);
            fastmath::hyperbolicTangents (out, count);
            for (int i = 0; i < count; ++i)
                out[i] = blendedWaveOf (phases[i], sines[i], cosines[i], out[i], inputs);
            fastmath::hyperbolicTangents (out, count);
            break;
        }
        case 1:
            sinesAndCosinesOf (phases, count, sines, cosines);
            for (int i = 0; i < count; ++i)
                out[i] = inputs.gain * harmonicStackOf (sines[i], cosines[i]);
            break;
        case 2:
            for (int i = 0; i < count; ++i)
                out[i] = inputs.gain * triangleOfCycles (phases[i] / twoPi);
            break;
        case 3:
            sinesAndCosinesOf (phases, count, sines, cosines);
            reedArgumentsOf (sines, cosines, count, inputs, out);
            fastmath::hyperbolicTangents (out, count);
            for (int i = 0; i < count; ++i)
                out[i] *= inputs.gain;
            break;
        default:
            // Sub-octave blend: the stack an octave down, sin p from its own angle.
            for (int i = 0; i < count; ++i)
                out[i] = subOctaveBlendOf (phases[i]);
            fastmath::hyperbolicTangents (out, count);
            break;
    }
}

// The wave shapes whose values go through a tanh of an argument formed from the phase's
// sines (shape 0 through a second one after it).
bool takesTanhOfArgument (int shape) noexcept
{
    return shape == 0 || shape == 3 || shape == 4;
}

// The wave shapes formed from the sine and cosine of the phase itself (the sub-octave
// blend takes its own sines in its loop, where they vectorise beside the rest).
bool takesSineAndCosine (int shape) noexcept
{
    return shape == 0 || shape == 1 || shape == 3;
}

// A stack's values as far as its first tanh (shapes 0, 3 and 4) or to the end (1 and 2),
// with the operations waveShapeLoops uses; with first inputs, each phase's shape is the
// inputs with its own first input.
[[gnu::always_inline]] inline void valuesBeforeTanh (const double* phases, const float* sines, const float* cosines,
                                                     const WaveShapeInputs& inputs, const float* firstInputs, int count,
                                                     float* out) noexcept
{
    switch (inputs.shape)
    {
        case 0:
        case 3:
            reedArgumentsOf (sines, cosines, count, inputs, out);
            break;
        case 1:
            if (firstInputs == nullptr)
            {
                for (int i = 0; i < count; ++i)
                    out[i] = inputs.gain * harmonicStackOf (sines[i], cosines[i]);
            }
            else
            {
                float gains[maxCount];
                for (int i = 0; i < count; ++i)
                    gains[i] = withFirstShapeInput (inputs, firstInputs[i]).gain;
                for (int i = 0; i < count; ++i)
                    out[i] = gains[i] * harmonicStackOf (sines[i], cosines[i]);
            }
            break;
        case 2:
            for (int i = 0; i < count; ++i)
                out[i] = inputs.gain * triangleOfCycles (phases[i] / twoPi);
            break;
        default:
            for (int i = 0; i < count; ++i)
                out[i] = subOctaveBlendOf (phases[i]);
            break;
    }
}

// After the first tanh: shape 3's gain, shape 0's blend (whose second tanh follows).
[[gnu::always_inline]] inline void valuesAfterTanh (const double* phases, const float* sines, const float* cosines,
                                                    const WaveShapeInputs& inputs, const float* firstInputs, int count,
                                                    float* out) noexcept
{
    if (inputs.shape == 3)
    {
        for (int i = 0; i < count; ++i)
            out[i] *= inputs.gain;
    }
    else if (inputs.shape == 0 && firstInputs == nullptr)
    {
        for (int i = 0; i < count; ++i)
            out[i] = blendedWaveOf (phases[i], sines[i], cosines[i], out[i], inputs);
    }
    else if (inputs.shape == 0)
    {
        // The first input moves only the sine's and the harmonics' weights of this shape.
        float sineWeights[maxCount], harmonicWeights[maxCount];
        for (int i = 0; i < count; ++i)
        {
            const auto own = withFirstShapeInput (inputs, firstInputs[i]);
            sineWeights[i] = own.sineWeight;
            harmonicWeights[i] = own.harmonicWeight;
        }
        for (int i = 0; i < count; ++i)
        {
            auto own = inputs;
            own.sineWeight = sineWeights[i];
            own.harmonicWeight = harmonicWeights[i];
            out[i] = blendedWaveOf (phases[i], sines[i], cosines[i], out[i], own);
        }
    }
}

// waveShapesOfStackPair's loops: the first stack's values in out[0 .. count - 1], the
// second's after them.
[[gnu::always_inline]] inline void stackPairLoops (const double* firstPhases, const WaveShapeInputs& firstShape,
                                                   const double* secondPhases, const WaveShapeInputs& secondShape,
                                                   const float* firstInputs, int count, float* out) noexcept
{
    constexpr int most = 2 * maxCount;
    count = std::min (count, maxCount);
    if (count <= 0)
        return;

    // One kernel call for the sines and cosines of the stacks that take them, on their
    // phases where they lie when one stack does.
    const bool firstTakesSines = takesSineAndCosine (firstShape.shape);
    const bool secondTakesSines = takesSineAndCosine (secondShape.shape);
    double bothPhases[most];
    const double* angles = firstTakesSines ? firstPhases : secondPhases;
    if (firstTakesSines && secondTakesSines)
    {
        for (int i = 0; i < count; ++i)
        {
            bothPhases[i] = firstPhases[i];
            bothPhases[count + i] = secondPhases[i];
        }
        angles = bothPhases;
    }
    float sines[most], cosines[most];
    sinesAndCosinesOf (angles, ((firstTakesSines ? 1 : 0) + (secondTakesSines ? 1 : 0)) * count, sines, cosines);
    const int secondSinesAt = firstTakesSines ? count : 0;
    const float* const secondSines = sines + secondSinesAt;
    const float* const secondCosines = cosines + secondSinesAt;

    float* const secondOut = out + count;
    valuesBeforeTanh (firstPhases, sines, cosines, firstShape, nullptr, count, out);
    valuesBeforeTanh (secondPhases, secondSines, secondCosines, secondShape, firstInputs, count, secondOut);

    // One call for the stacks' first tanh, one for shape 0's second; the stacks' values lie
    // side by side, so a call takes either or both.
    const auto tanhOfStacks = [out, count] (bool first, bool second)
    {
        if (first || second)
            fastmath::hyperbolicTangents (out + (first ? 0 : count), (first && second ? 2 : 1) * count);
    };
    tanhOfStacks (takesTanhOfArgument (firstShape.shape), takesTanhOfArgument (secondShape.shape));
    valuesAfterTanh (firstPhases, sines, cosines, firstShape, nullptr, count, out);
    valuesAfterTanh (secondPhases, secondSines, secondCosines, secondShape, firstInputs, count, secondOut);
    tanhOfStacks (firstShape.shape == 0, secondShape.shape == 0);
}
} // namespace

// The shapes' loops as they stand and four lanes of doubles wide.
namespace
{
void stackPairBaseline (const double* phases, const WaveShapeInputs& inputs, const double* secondPhases,
                        const WaveShapeInputs& secondInputs, const float* firstInputs, int count, float* out) noexcept
{
    stackPairLoops (phases, inputs, secondPhases, secondInputs, firstInputs, count, out);
}

QUORIND_FOUR_WIDE_TARGET void stackPairFourWide (const double* phases, const WaveShapeInputs& inputs,
                                                 const double* secondPhases, const WaveShapeInputs& secondInputs,
                                                 const float* firstInputs, int count, float* out) noexcept
{
    stackPairLoops (phases, inputs, secondPhases, secondInputs, firstInputs, count, out);
}

void waveShapesOfBaseline (const double* phases, int count, const WaveShapeInputs& inputs, float* out) noexcept
{
    waveShapeLoops (phases, count, inputs, out);
}

QUORIND_FOUR_WIDE_TARGET void waveShapesOfFourWide (const double* phases, int count, const WaveShapeInputs& inputs,
                                                    float* out) noexcept
{
    waveShapeLoops (phases, count, inputs, out);
}
} // namespace

void waveShapesOf (const double* phases, int count, const WaveShapeInputs& inputs, float* out) noexcept
{
    if (fastmath::wideKernelsChosen())
        waveShapesOfFourWide (phases, count, inputs, out);
    else
        waveShapesOfBaseline (phases, count, inputs, out);
}

void waveShapesOfStackPair (const double* phases, const WaveShapeInputs& inputs, const double* secondPhases,
                            const WaveShapeInputs& secondInputs, const float* firstInputs, int count,
                            float* out) noexcept
{
    if (fastmath::wideKernelsChosen())
        stackPairFourWide (phases, inputs, secondPhases, secondInputs, firstInputs, count, out);
    else
        stackPairBaseline (phases, inputs, secondPhases, secondInputs, firstInputs, count, out);
}

CoreOscillatorCallSetup prepareCoreOscillatorCall (const RenderCallContext& call) noexcept
{
    const auto& sound = call.sound;
    const auto& frame = call.frame;
    CoreOscillatorCallSetup setup;

    setup.count = unisonCountOf (call.effectiveUnisonVoices, sound.unisonVoices);
    setup.rootOfCount = std::sqrt ((float) setup.count);
    setup.mix = clamp01 (frame.coreOscMix);

    const int waves[2] { sound.waveType, sound.osc2WaveType };
    for (size_t k = 0; k < 2; ++k)
    {
        auto& oscillator = setup.oscillators[k];
        oscillator.wave = clampValue (waves[k], 0, pulseWave);
        if (oscillator.wave != pulseWave)
            oscillator.shape = makeWaveShapeInputs (shapeOfWave[oscillator.wave], frame.waveBrightness, frame.waveWarmth,
                                                    frame.aether);
    }
    // Oscillator 1 falls silent at the top of the blend, oscillator 2 at its foot; a silent
    // oscillator's phases stand.
    setup.oscillators[0].runs = setup.mix < 0.995f;
    setup.oscillators[1].runs = setup.mix > 0.005f;

    setup.pulseTarget = clampValue (sound.pulseWidth, 0.05f, 0.95f);
    setup.pulseGain = 0.62f + 0.12f * frame.waveBrightness + 0.12f * frame.aether;

    // Law B. The macro spread is read in hundredths of a cent here: a twelfth of law A's spread.
    setup.tuning = (float) sound.osc1Coarse + sound.osc1Fine / 100.0f;
    const float spread = clampValue (frame.unisonSpreadCents, 0.0f, 42.0f);
    for (int i = 0; i < setup.count; ++i)
        setup.detunes[(size_t) i] = (float) (unisonPosition (i, setup.count) * (double) spread / 1200.0);

    // Oscillator 2 keeps its own fine tuning and follows the tone macro by up to two semitones.
    setup.ratio2 = fastmath::exponential2 (((float) sound.osc2Coarse + sound.osc2Fine / 100.0f
                                            - (float) sound.osc1Coarse - sound.osc1Fine / 100.0f) / 12.0f);
    setup.toneRatio = std::exp2 ((double) (4.0f * (frame.tone - 0.5f)) / 12.0);

    setup.reducedQualityRatio = std::exp2 (sound.osc1Coarse / 12.0);
    return setup;
}

namespace
{
constexpr int voicesPerRefresh = 16;

// Law B for up to voicesPerRefresh voices, the voices' increments gathered by unison slot
// (slot i of voice v at i * numVoices + v) so that each slot's exponentials and products
// run across the voices; each voice's values are those it would get alone.
[[gnu::always_inline]] inline void refreshUnisonIncrementsOfBatch (QuorindVoice* const* voices, int numVoices,
                                                                   const CoreOscillatorCallSetup& setup,
                                                                   const RenderCallContext& call,
                                                                   const SampleContext& sample) noexcept
{
    const double dt = call.dt;
    const double ratio2 = (double) setup.ratio2, toneRatio = setup.toneRatio;
    float bases[voicesPerRefresh];
    double steps[voicesPerRefresh];
    double* firstRows[voicesPerRefresh];
    double* secondRows[voicesPerRefresh];
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = *voices[v];
        bases[v] = setup.tuning + voice.pitchOffsetCents / 100.0f + sample.motionPitchOffset;
        steps[v] = voice.currentFrequency;
        firstRows[v] = voice.osc1UnisonIncrements.data();
        secondRows[v] = voice.osc2UnisonIncrements.data();
    }

    double first[voicesPerRefresh * QuorindVoice::maxUnisonVoices];
    double second[voicesPerRefresh * QuorindVoice::maxUnisonVoices];
    for (int i = 0; i < setup.count; ++i)
    {
        const float detune = setup.detunes[(size_t) i];
        double* const firstOfSlot = first + i * numVoices;
        double* const secondOfSlot = second + i * numVoices;
        for (int v = 0; v < numVoices; ++v)
        {
            const float r = fastmath::exponential2 ((bases[v] + detune) / 12.0f);
            const double increment = (double) r * steps[v] * twoPi * dt;
            firstOfSlot[v] = increment;
            secondOfSlot[v] = increment * ratio2 * toneRatio;
        }
    }
    fastmath::columnsToRows (first, numVoices, setup.count, firstRows);
    fastmath::columnsToRows (second, numVoices, setup.count, secondRows);
}

[[gnu::always_inline]] inline void refreshUnisonIncrementsInBatches (QuorindVoice* const* voices, int numVoices,
                                                                     const CoreOscillatorCallSetup& setup,
                                                                     const RenderCallContext& call,
                                                                     const SampleContext& sample) noexcept
{
    for (int start = 0; start < numVoices; start += voicesPerRefresh)
        refreshUnisonIncrementsOfBatch (voices + start, std::min (voicesPerRefresh, numVoices - start), setup, call,
                                        sample);
}

void refreshUnisonIncrementsBaseline (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                      const RenderCallContext& call, const SampleContext& sample) noexcept
{
    refreshUnisonIncrementsInBatches (voices, numVoices, setup, call, sample);
}

QUORIND_FOUR_WIDE_TARGET void refreshUnisonIncrementsFourWide (QuorindVoice* const* voices, int numVoices,
                                                               const CoreOscillatorCallSetup& setup,
                                                               const RenderCallContext& call,
                                                               const SampleContext& sample) noexcept
{
    refreshUnisonIncrementsInBatches (voices, numVoices, setup, call, sample);
}
} // namespace

void refreshUnisonIncrementsOfVoices (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                      const RenderCallContext& call, const SampleContext& sample) noexcept
{
    if (fastmath::wideKernelsChosen())
        refreshUnisonIncrementsFourWide (voices, numVoices, setup, call, sample);
    else
        refreshUnisonIncrementsBaseline (voices, numVoices, setup, call, sample);
}

void refreshUnisonIncrements (QuorindVoice& voice, const CoreOscillatorCallSetup& setup, const RenderCallContext& call,
                              const SampleContext& sample) noexcept
{
    QuorindVoice* const one[] { &voice };
    refreshUnisonIncrementsOfVoices (one, 1, setup, call, sample);
}

namespace
{
// Four doubles as one value (two SSE2 registers on the baseline path, one AVX2 register on
// the four-wide one), so that a stack's phases step in quads without a counted loop's
// checks; the operations are the scalar ones, lane by lane.
using DoubleQuad = double __attribute__ ((vector_size (32)));
using BitsQuad = std::uint64_t __attribute__ ((vector_size (32)));

// Four neighbouring phases one step on, each less 2 pi where that reaches 2 pi; the bits
// ORed into notBelowCycle have their sign bit clear where a phase is still not below 2 pi.
[[gnu::always_inline]] inline void stepPhaseQuad (double* phases, const double* increments,
                                                  BitsQuad& notBelowCycle) noexcept
{
    DoubleQuad p, step;
    std::memcpy (&p, phases, sizeof p);
    std::memcpy (&step, increments, sizeof step);
    p = p + step;
    const DoubleQuad cycle { twoPi, twoPi, twoPi, twoPi };
    const BitsQuad past = ((BitsQuad) (p - cycle) >> 63) - 1; // all ones where p >= 2 pi
    const DoubleQuad wrapped = p - (DoubleQuad) ((BitsQuad) cycle & past);
    std::memcpy (phases, &wrapped, sizeof wrapped);
    notBelowCycle |= ~(BitsQuad) (wrapped - cycle);
}

// stepPhaseQuad of the lanes a mask holds; the other lanes keep their phases as they are
// and add nothing to notBelowCycle.
[[gnu::always_inline]] inline void stepPhaseQuadMasked (double* phases, const double* increments, BitsQuad stepped,
                                                        BitsQuad& notBelowCycle) noexcept
{
    DoubleQuad before, step;
    std::memcpy (&before, phases, sizeof before);
    std::memcpy (&step, increments, sizeof step);
    const DoubleQuad p = before + step;
    const DoubleQuad cycle { twoPi, twoPi, twoPi, twoPi };
    const BitsQuad past = ((BitsQuad) (p - cycle) >> 63) - 1; // all ones where p >= 2 pi
    const DoubleQuad wrapped = p - (DoubleQuad) ((BitsQuad) cycle & past);
    const BitsQuad kept = ((BitsQuad) wrapped & stepped) | ((BitsQuad) before & ~stepped);
    std::memcpy (phases, &kept, sizeof kept);
    notBelowCycle |= ~(BitsQuad) (wrapped - cycle) & stepped;
}

// The rare phase left at 2 pi or more wrapped by its floor (not a number stays as it is).
[[gnu::always_inline]] inline void wrapWholeCycles (double* phases, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        if (phases[i] >= twoPi)
            phases[i] -= twoPi * std::floor (phases[i] / twoPi);
}

// Every phase of each row one step by its own increment; the wrap by the floor runs only
// where the steps left some phase at 2 pi or above (or not a number).
[[gnu::always_inline]] inline void advancePhasesOfRows (double* const* phaseRows, const double* const* incrementRows,
                                                        int numRows, int count) noexcept
{
    // A row holds maxCount phases, so a stack's last one to three phases step as a quad
    // whose lanes past the stack keep theirs.
    static_assert (maxCount % 4 == 0, "a row's last quad lies within it");
    const int wholeQuads = count & ~3;
    const int rest = count - wholeQuads;
    const BitsQuad inLastQuad { 0 - (std::uint64_t) (rest > 0), 0 - (std::uint64_t) (rest > 1),
                                0 - (std::uint64_t) (rest > 2), 0 };
    BitsQuad notBelowInQuads {};
    for (int r = 0; r < numRows; ++r)
    {
        double* const phases = phaseRows[r];
        const double* const increments = incrementRows[r];
        for (int i = 0; i < wholeQuads; i += 4)
            stepPhaseQuad (phases + i, increments + i, notBelowInQuads);
        if (rest > 0)
            stepPhaseQuadMasked (phases + wholeQuads, increments + wholeQuads, inLastQuad, notBelowInQuads);
    }
    const std::uint64_t notBelowCycle =
        (notBelowInQuads[0] | notBelowInQuads[1]) | (notBelowInQuads[2] | notBelowInQuads[3]);

    if ((notBelowCycle >> 63) != 0)
        for (int r = 0; r < numRows; ++r)
            wrapWholeCycles (phaseRows[r], count);
}

// The pulse reed at every phase of numVoices stacks laid out by unison slot (slot i of
// voice v at i * numVoices + v): each voice's width smoother steps once per unison phase,
// then the reed with each phase's smoothed width in radians.
[[gnu::always_inline]] inline void pulseWavesOf (QuorindVoice* const* voices, int numVoices, const double* phases,
                                                 const CoreOscillatorCallSetup& setup, float* out) noexcept
{
    const int count = setup.count, total = numVoices * count;
    const float target = setup.pulseTarget, gain = setup.pulseGain;
    float widths[maxWaveShapeCount];
    for (int v = 0; v < numVoices; ++v)
    {
        auto& smoothed = voices[v]->smoothedPulseWidth;
        for (int i = 0; i < count; ++i)
        {
            smoothed += (target - smoothed) * 0.0025f;
            widths[i * numVoices + v] = piF * smoothed;
        }
    }

    for (int j = 0; j < total; ++j)
    {
        const double p = phases[j];
        out[j] = 1.7f * (fastmath::sine ((float) p) - 0.42f * fastmath::sine ((float) (p + (double) widths[j])));
    }
    fastmath::hyperbolicTangents (out, total);
    for (int j = 0; j < total; ++j)
        out[j] *= gain;
}
} // namespace

namespace
{
// Voices whose stacks go through a wave shape together (a whole busy sample of Full mode):
// their phases run through each of the shape's loops in one long pass.
constexpr int voicesPerBatch = 16;
static_assert (voicesPerBatch * maxCount <= maxWaveShapeCount, "a batch's phases go through the shapes in one pass");

// One oscillator of up to voicesPerBatch voices. The voices' phases are gathered by unison
// slot, slot i of voice v at i * numVoices + v, so that the shape's loops and the voices'
// sums (each voice's values still added in slot order) run across the voices.
[[gnu::always_inline]] inline void renderOscillatorOfVoices (QuorindVoice* const* voices, int numVoices,
                                                             bool secondOscillator, const CoreOscillatorCallSetup& setup,
                                                             float* out) noexcept
{
    const auto& oscillator = setup.oscillators[secondOscillator ? 1 : 0];
    const int count = setup.count, total = numVoices * count;
    const auto phasesOf = [secondOscillator] (QuorindVoice& voice) -> auto&
    { return secondOscillator ? voice.osc2UnisonPhases : voice.osc1UnisonPhases; };
    const auto incrementsOf = [secondOscillator] (QuorindVoice& voice) -> auto&
    { return secondOscillator ? voice.osc2UnisonIncrements : voice.osc1UnisonIncrements; };

    double* phaseRows[voicesPerBatch];
    const double* incrementRows[voicesPerBatch];
    for (int v = 0; v < numVoices; ++v)
    {
        phaseRows[v] = phasesOf (*voices[v]).data();
        incrementRows[v] = incrementsOf (*voices[v]).data();
    }

    double phases[voicesPerBatch * maxCount];
    fastmath::rowsToColumns (phaseRows, numVoices, count, phases);

    float values[voicesPerBatch * maxCount];
    if (oscillator.wave == pulseWave)
        pulseWavesOf (voices, numVoices, phases, setup, values);
    else
        waveShapeLoops (phases, total, oscillator.shape, values);

    // Each phase's step is its own, so the voices' stacks step where they lie: neither
    // the increments nor the stepped phases cross to slot order and back.
    advancePhasesOfRows (phaseRows, incrementRows, numVoices, count);

    // Each sum starts as 0 + its first value (the add kept, so a -0 sums as before), in
    // registers: a cleared list of a length known only here became a string store.
    float sums[voicesPerBatch];
    for (int v = 0; v < numVoices; ++v)
        sums[v] = 0.0f + values[v];
    for (int i = 1; i < count; ++i)
        for (int v = 0; v < numVoices; ++v)
            sums[v] += values[i * numVoices + v];
    for (int v = 0; v < numVoices; ++v)
        out[v] = sums[v] / setup.rootOfCount;
}
} // namespace

float renderLegacyCoreOscillator (QuorindVoice& voice, bool secondOscillator, const CoreOscillatorCallSetup& setup) noexcept
{
    QuorindVoice* const one[] { &voice };
    float result;
    renderOscillatorOfVoices (one, 1, secondOscillator, setup, &result);
    return result;
}

namespace
{
[[gnu::always_inline]] inline void mixOscillatorsOfVoices (QuorindVoice* const* voices, int numVoices,
                                                           const CoreOscillatorCallSetup& setup,
                                                           float* oscillatorMixes) noexcept
{
    const float m = setup.mix;
    for (int start = 0; start < numVoices; start += voicesPerBatch)
    {
        const int batch = std::min (voicesPerBatch, numVoices - start);
        float first[voicesPerBatch] {}, second[voicesPerBatch] {};
        if (setup.oscillators[0].runs)
            renderOscillatorOfVoices (voices + start, batch, false, setup, first);
        if (setup.oscillators[1].runs)
            renderOscillatorOfVoices (voices + start, batch, true, setup, second);

        for (int v = 0; v < batch; ++v)
            oscillatorMixes[start + v] = ((1.0f - m) * first[v] + m * second[v]) * 0.85f;
    }
}

void mixOscillatorsOfVoicesBaseline (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                     float* oscillatorMixes) noexcept
{
    mixOscillatorsOfVoices (voices, numVoices, setup, oscillatorMixes);
}

// The same loops four lanes of doubles wide: the phases' steps and the shapes' arithmetic.
QUORIND_FOUR_WIDE_TARGET void mixOscillatorsOfVoicesFourWide (QuorindVoice* const* voices, int numVoices,
                                                              const CoreOscillatorCallSetup& setup,
                                                              float* oscillatorMixes) noexcept
{
    mixOscillatorsOfVoices (voices, numVoices, setup, oscillatorMixes);
}
} // namespace

void renderCoreOscillatorsOfVoices (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                    float* oscillatorMixes) noexcept
{
    if (fastmath::wideKernelsChosen())
        mixOscillatorsOfVoicesFourWide (voices, numVoices, setup, oscillatorMixes);
    else
        mixOscillatorsOfVoicesBaseline (voices, numVoices, setup, oscillatorMixes);
}

float renderCoreOscillators (QuorindVoice& voice, const CoreOscillatorCallSetup& setup) noexcept
{
    QuorindVoice* const one[] { &voice };
    float mix;
    renderCoreOscillatorsOfVoices (one, 1, setup, &mix);
    return mix;
}

float renderReducedQualitySine (QuorindVoice& voice, const CoreOscillatorCallSetup& setup, const RenderCallContext& call) noexcept
{
    const float angle = advanceReducedQualityAngle (voice, setup, call);
    float mix;
    renderReducedQualitySines (&angle, &mix, 1);
    return mix;
}
