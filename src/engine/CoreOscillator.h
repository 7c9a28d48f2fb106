#pragma once

#include "engine/EngineMath.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <array>

// The two core oscillators of a voice, each a stack of up to 16 unison phases.

// Unison count of one render call, from the sound, the performance mode and the number
// of active voices.
int computeEffectiveUnisonVoices (int unisonVoices, int performanceMode, int activeVoiceCount) noexcept;

// Law A: both oscillators' unison increments from the voice's current frequency, coarse,
// fine and spread (note start, sound push, glide).
void updateVoicePhaseDelta (QuorindVoice& voice, const PresetData& sound, double sampleRate,
                            int effectiveUnisonVoices) noexcept;

// What a shape derives from its inputs alone (its weights and gains, the sine and cosine of
// the reed's width), so that a stack of phases derives it once.
struct WaveShapeInputs
{
    int shape = 0;                                     // 0..4
    float gain = 1.0f;                                 // shapes 1 to 3
    float sineWeight = 0.0f, triangleWeight = 0.0f;    // shape 0
    float harmonicWeight = 0.0f, reedWeight = 0.0f;
    float widthCosine = 1.0f, widthSine = 0.0f;        // reed width (shapes 0 and 3)
};

// The pieces of the shapes shared by one phase and a stack of them.
namespace waveShapes
{
// 1.7 (sin p - 0.42 sin(p + width)) before its tanh, the second sine by angle addition.
inline float reedArgumentOf (float sine, float cosine, const WaveShapeInputs& inputs) noexcept
{
    const float shifted = sine * inputs.widthCosine + cosine * inputs.widthSine;
    return 1.7f * (sine - 0.42f * shifted);
}

inline float blendedWaveOf (double phase, float sine, float cosine, float reed, const WaveShapeInputs& inputs) noexcept
{
    return 0.86f * (inputs.sineWeight * sine + inputs.triangleWeight * quorind::triangleOfCycles (phase / quorind::twoPi)
                    + inputs.harmonicWeight * quorind::harmonicStackOf (sine, cosine) + inputs.reedWeight * reed);
}

// Sub-octave blend: the stack an octave down, sin p from its own angle.
inline float subOctaveBlendOf (double phase) noexcept
{
    float halfSine, halfCosine;
    quorind::fastmath::sineAndCosine ((float) (0.5 * phase), halfSine, halfCosine);
    return 0.42f * quorind::harmonicStackOf (halfSine, halfCosine) + 0.52f * quorind::fastmath::sine ((float) phase)
         + 0.16f * quorind::triangleOfCycles (2.0 * phase / quorind::twoPi);
}
} // namespace waveShapes

// Inline, like the shapes below, so a caller evaluating a phase or two a sample (the
// resonance engine's aura) overlaps their chains without a call between them.
inline WaveShapeInputs makeWaveShapeInputs (int shape, float a, float b, float c) noexcept
{
    using namespace quorind;
    WaveShapeInputs inputs;
    inputs.shape = clampValue (shape, 0, 4);

    const auto setWidth = [&inputs] (float width)
    {
        fastmath::sineAndCosine (width, inputs.widthSine, inputs.widthCosine);
    };

    switch (inputs.shape)
    {
        case 0:
        {
            const float blend = clamp01 (0.74f * a);
            const float warmth = 0.72f * b;
            inputs.sineWeight = 0.62f - 0.2f * blend;
            inputs.triangleWeight = warmth < 0.0f ? 0.28f : 0.28f + 0.2f * std::min (warmth, 1.0f);
            inputs.harmonicWeight = 0.18f + 0.36f * blend;
            inputs.reedWeight = 0.18f * clamp01 (0.58f * c);
            setWidth ((0.28f + 0.16f * b) * piF);
            break;
        }
        case 1:
            inputs.gain = 0.74f + 0.36f * a;
            break;
        case 2:
            inputs.gain = 0.82f + 0.22f * b;
            break;
        case 3:
            inputs.gain = 0.58f + 0.3f * c;
            setWidth ((0.31f + 0.15f * b) * piF);
            break;
        default:
            break;
    }

    return inputs;
}

// One phase without the stack's loops and buffers; the same operations, so the same bits.
inline float waveByType (double p, const WaveShapeInputs& inputs) noexcept
{
    using namespace quorind;
    using namespace waveShapes;
    using fastmath::hyperbolicTangent;
    float sine, cosine;

    switch (inputs.shape)
    {
        case 0:
            fastmath::sineAndCosine ((float) p, sine, cosine);
            return hyperbolicTangent (
                blendedWaveOf (p, sine, cosine, hyperbolicTangent (reedArgumentOf (sine, cosine, inputs)), inputs));
        case 1:
            fastmath::sineAndCosine ((float) p, sine, cosine);
            return inputs.gain * harmonicStackOf (sine, cosine);
        case 2:
            return inputs.gain * triangleOfCycles (p / twoPi);
        case 3:
            fastmath::sineAndCosine ((float) p, sine, cosine);
            return hyperbolicTangent (reedArgumentOf (sine, cosine, inputs)) * inputs.gain;
        default:
            return hyperbolicTangent (subOctaveBlendOf (p));
    }
}

// One sample of wave shape 0..4 at a phase in radians.
inline float waveByType (int shape, double phase, float a, float b, float c) noexcept
{
    return waveByType (phase, makeWaveShapeInputs (shape, a, b, c));
}

// makeWaveShapeInputs (inputs.shape, a, b, c) from inputs made with the same b and c: only
// the terms a enters are formed again, so the reed width's sine and cosine are kept.
inline WaveShapeInputs withFirstShapeInput (WaveShapeInputs inputs, float a) noexcept
{
    if (inputs.shape == 0)
    {
        const float blend = quorind::clamp01 (0.74f * a);
        inputs.sineWeight = 0.62f - 0.2f * blend;
        inputs.harmonicWeight = 0.18f + 0.36f * blend;
    }
    else if (inputs.shape == 1)
    {
        inputs.gain = 0.74f + 0.36f * a;
    }
    return inputs;
}

// Two stacks of count phases each (at most 16) side by side, as two oscillators of a batch
// of voices play them: out[i] = waveByType (phases[i], inputs) and out[count + i] =
// waveByType (secondPhases[i], withFirstShapeInput (secondInputs, firstInputs[i])). The
// sines and cosines of both stacks' phases go through one kernel call, and each round of
// tanh through one call, so the two stacks' chains overlap.
void waveShapesOfStackPair (const double* phases, const WaveShapeInputs& inputs, const double* secondPhases,
                            const WaveShapeInputs& secondInputs, const float* firstInputs, int count,
                            float* out) noexcept;

// The most phases waveShapesOf takes at once: the stacks of several voices side by side.
inline constexpr int maxWaveShapeCount = 16 * QuorindVoice::maxUnisonVoices;

// The shape at every phase of one or more stacks (count at most maxWaveShapeCount), each
// shape in one pass of plain loops over the phases.
void waveShapesOf (const double* phases, int count, const WaveShapeInputs& inputs, float* out) noexcept;

// What the oscillators take from a render call, formed once for it: the unison count, each
// oscillator's wave and shape inputs (from waveBrightness, waveWarmth and aether), the
// blend, and law B's call-constant parts.
struct CoreOscillatorCallSetup
{
    struct Oscillator
    {
        int wave = 0;                  // waveType or osc2WaveType, 0..4
        WaveShapeInputs shape;         // waves 0 to 3
        bool runs = true;              // the blend hears it
    };

    int count = 1;                     // unison phases of each oscillator
    float rootOfCount = 1.0f;          // sqrt(count), the sum's divisor
    std::array<Oscillator, 2> oscillators;
    float mix = 0.5f;                  // coreOscMix within 0..1
    float pulseTarget = 0.5f;          // pulseWidth within 0.05..0.95
    float pulseGain = 1.0f;

    float tuning = 0.0f;               // osc1Coarse + osc1Fine / 100, semitones
    std::array<float, QuorindVoice::maxUnisonVoices> detunes {}; // law B's, semitones
    float ratio2 = 1.0f;               // oscillator 2 against 1
    double toneRatio = 1.0;
    double reducedQualityRatio = 1.0;  // 2^(osc1Coarse / 12)
};

CoreOscillatorCallSetup prepareCoreOscillatorCall (const RenderCallContext& call) noexcept;

// Law B: the control refresh's increments, with the macro spread, the motion pitch
// offset and the tone ratio of oscillator 2.
void refreshUnisonIncrements (QuorindVoice& voice, const CoreOscillatorCallSetup& setup, const RenderCallContext& call,
                              const SampleContext& sample) noexcept;

// The same for numVoices voices at once.
void refreshUnisonIncrementsOfVoices (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                      const RenderCallContext& call, const SampleContext& sample) noexcept;

// One sample of oscillator 1 or 2, advancing its unison phases (and the pulse width).
float renderLegacyCoreOscillator (QuorindVoice& voice, bool secondOscillator, const CoreOscillatorCallSetup& setup) noexcept;

// oscillatorMix: the blend of both oscillators.
float renderCoreOscillators (QuorindVoice& voice, const CoreOscillatorCallSetup& setup) noexcept;

// oscillatorMix of several voices at once, each exactly as renderCoreOscillators gives it;
// the voices' stacks share the wave shapes' loops, so their dependency chains overlap.
void renderCoreOscillatorsOfVoices (QuorindVoice* const* voices, int numVoices, const CoreOscillatorCallSetup& setup,
                                    float* oscillatorMixes) noexcept;

// oscillatorMix under reducedQuality: one plain sine on the voice's first internal
// phase, an octave step per 12 semitones of osc1Coarse, no unison and no oscillator 2.
float renderReducedQualitySine (QuorindVoice& voice, const CoreOscillatorCallSetup& setup,
                                const RenderCallContext& call) noexcept;

// renderReducedQualitySine in two steps, so that many voices' sines share one loop: the
// phase step, which returns the angle as a float, then the sines of all the angles.
inline float advanceReducedQualityAngle (QuorindVoice& voice, const CoreOscillatorCallSetup& setup,
                                         const RenderCallContext& call) noexcept
{
    auto& phase = voice.internalPhases[VoicePhase::plainSine];
    phase = quorind::advancePhase (phase, voice.currentFrequency * setup.reducedQualityRatio * quorind::twoPi * call.dt);
    return (float) phase;
}

inline void renderReducedQualitySines (const float* angles, float* oscillatorMixes, int count) noexcept
{
    quorind::fastmath::sines (angles, oscillatorMixes, count);
    for (int i = 0; i < count; ++i)
        oscillatorMixes[i] = 0.42f * oscillatorMixes[i];
}
