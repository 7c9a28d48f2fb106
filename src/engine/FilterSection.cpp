#include "engine/FilterSection.h"
#include "engine/EngineMath.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace quorind;

namespace
{
enum Filter1Mode { filter1Off, filter1StateVariable, filter1Ladder, filter1Ripple };
enum Filter3Mode { filter3Off, filter3Clip, filter3LadderTone, filter3Allpass };

constexpr float minimumCutoff = 20.0f;
constexpr float minimumResonance = 0.01f;
constexpr float smoothingStep = 0.0065f;

// How far the LFO 2 and RND 2 move both state-variable cutoffs (exactly 1 without modulation).
float filterModFactor (const VoiceControls& controls, const SampleContext& sample) noexcept
{
    return clampValue (1.0f + sample.lfoOutputs[1] * (0.2f + 0.3f * controls.env2Rate) + 0.12f * sample.randomOutputs[1],
                       0.65f, 1.5f);
}

// Re-tunes a state-variable filter, skipping the setters (each recomputes a tangent) for
// values it already holds.
void tune (juce::dsp::StateVariableTPTFilter<float>& filter, float cutoffHz, float resonance) noexcept
{
    if (filter.getResonance() != resonance)
        filter.setResonance (resonance);
    if (filter.getCutoffFrequency() != cutoffHz)
        filter.setCutoffFrequency (cutoffHz);
}

juce::dsp::StateVariableTPTFilterType filter2TypeOf (int mode) noexcept
{
    if (mode == 1)
        return juce::dsp::StateVariableTPTFilterType::lowpass;
    if (mode == 2)
        return juce::dsp::StateVariableTPTFilterType::bandpass;
    return juce::dsp::StateVariableTPTFilterType::highpass;
}

// Two first-order all-passes with a feedback of their difference, mixed onto the input.
float processRipple (QuorindVoice& voice, float v, const FilterCallSetup& setup) noexcept
{
    auto& r = voice.rippleStates;
    const float feedback = clampValue (setup.rippleFeedbackBase + 0.06f * voice.velocity, 0.0f, 0.42f);
    const float p = clampValue (0.18f + 0.7f * voice.smoothedCutoff / 20000.0f, 0.06f, 0.94f);
    const float c1 = clampValue (p, -0.98f, 0.98f);
    const float c2 = clampValue (-0.82f * p, -0.98f, 0.98f);

    const float u = v + feedback * r[4];
    const float y1 = r[0] + c1 * (r[1] - u);
    r[0] = u;
    r[1] = y1;
    const float y2 = r[2] + c2 * (r[3] - y1);
    r[2] = y1;
    r[3] = y2;
    const float e = y2 - u;
    r[4] += (e - r[4]) * 0.09f;
    return clampValue (v + setup.rippleMix * e, -3.0f, 3.0f);
}
// One ladder sample with the cutoff ceiling already taken (inline, so the section's two
// ladder slots run without a call). Each stage's tanh(1.04 x stage) is kept from the step
// that set the stage, since the next sample's step needs exactly that value again: five
// tanh a sample instead of nine, and the last stage's two evaluated side by side.
inline float ladderSample (QuorindVoice& voice, float input, float cutoffHz, float resonance, size_t s,
                           float cutoffCeiling, double sampleRate) noexcept
{
    const float f = std::max (minimumCutoff, std::min ({ cutoffHz, 19500.0f, cutoffCeiling }));
    const float q = resonance < 0.01f ? 0.01f : std::min (resonance, 2.0f);
    auto& stage = voice.ladderStages[s];
    auto& stageTanh = voice.ladderStageTanh[s];

    auto& countdown = voice.ladderRefreshCountdown[s];
    if (countdown < 1 || std::abs (voice.ladderCachedCutoff[s] - f) > std::max (0.006f * f, 8.0f)
        || std::abs (voice.ladderCachedResonance[s] - q) > 0.0035f)
    {
        // An empty cache means the stages were just cleared: their kept tanh start again.
        if (voice.ladderCachedCutoff[s] < 0.0f)
            for (size_t i = 0; i < stage.size(); ++i)
                stageTanh[i] = floatTanh (1.04f * stage[i]);

        voice.ladderCachedCutoff[s] = f;
        voice.ladderCachedResonance[s] = q;
        voice.ladderG[s] = 1.0f - std::exp (-twoPiF * f * 1.08f / (float) sampleRate);
        voice.ladderK[s] = 3.2f * std::pow ((q - 0.01f) / 1.99f, 1.15f);
        countdown = 8;
    }
    else
    {
        --countdown;
    }

    const float g = voice.ladderG[s];
    const float k = voice.ladderK[s];

    const float u = floatTanh ((input - k * stage[3]) * 1.18f);
    stage[0] += g * (u - stageTanh[0]);
    stageTanh[0] = floatTanh (1.04f * stage[0]);
    stage[1] += g * (stageTanh[0] - stageTanh[1]);
    stageTanh[1] = floatTanh (1.04f * stage[1]);
    stage[2] += g * (stageTanh[1] - stageTanh[2]);
    stageTanh[2] = floatTanh (1.04f * stage[2]);
    stage[3] += g * (stageTanh[2] - stageTanh[3]);

    std::array<float, 2> last { 0.96f * stage[3], 1.04f * stage[3] };
    fastmath::hyperbolicTangents (last);
    stageTanh[3] = last[1];
    return last[0];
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
    return setup;
}

FilterSampleSetup prepareFilterSample (const FilterCallSetup&, const RenderCallContext& call,
                                       const SampleContext& sample) noexcept
{
    const auto& frame = call.frame;
    FilterSampleSetup setup;
    setup.allpassCoefficient = clampValue (0.42f + 0.1f * sample.lfoOutputs[2], -0.98f, 0.98f);
    setup.resonanceScale = 1.0f + 0.03f * frame.motionBipolar + 0.03f * sample.driftOffset;
    setup.motionTerm = sample.driftOffset * (0.18f + 0.24f * frame.motion);
    return setup;
}

void refreshFilterTargets (QuorindVoice& voice, const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                           const VoiceControls& controls, const RenderCallContext& call,
                           const SampleContext& sample) noexcept
{
    const auto& sound = call.sound;
    const float a = call.frame.aether;

    float cutoff = sound.cutoff * setup.cutoffMacroFactor * filterModFactor (controls, sample)
                 * fastmath::exponential2 (clamp01 (sound.filterKeyTrack) * (float) (voice.note - 60) / 12.0f)
                 * (1.0f + 4.0f * voice.env2Value * controls.filterEnvAmount) * (1.0f + voice.spreadOffset)
                 * (1.0f + voice.brightnessFollower * controls.env2Amount * (0.18f + 0.18f * controls.tone + 0.08f * controls.air));

    if (voice.filterVelocityAmount > 0.0f)
        cutoff = cutoff * (1.0f + 3.0f * voice.velocity * voice.filterVelocityAmount);

    cutoff = cutoff * (1.0f + 0.3f * voice.velocity * a);

    const float m = 0.08f * voice.motionWalk * clamp01 (sound.slowDriftAmount)
                  + 0.09f * sample.lfoOutputs[2] * clamp01 (sound.internalMotion1) + sampleSetup.motionTerm;
    cutoff = cutoff * (1.0f + 0.06f * clamp01 (voice.env3Follower) + sample.randomOutputs[0])
           * (1.0f + clampValue (m, -0.55f, 0.85f));

    const float r = clamp01 ((sound.resonance * sampleSetup.resonanceScale - 0.01f) / 1.99f);
    const float q = clamp01 (0.56f * r + 0.44f * std::sqrt (r));
    const float resonance = q * setup.resonanceDriveFactor * (setup.resonanceMax - 0.01f) + 0.01f;

    const float cutoffTarget = clampValue (cutoff, minimumCutoff, 20000.0f);
    const float resonanceTarget = clampValue (resonance, minimumResonance, setup.resonanceMax);
    voice.smoothedCutoff = clampValue (voice.smoothedCutoff + (cutoffTarget - voice.smoothedCutoff) * smoothingStep,
                                       minimumCutoff, 20000.0f);
    voice.smoothedResonance = clampValue (voice.smoothedResonance + (resonanceTarget - voice.smoothedResonance) * smoothingStep,
                                          minimumResonance, setup.resonanceMax);

    // Only an SVF first stage reads filter1; it is re-tuned on every refresh sample (sample 0
    // of each call among them) before it processes anything.
    if (setup.filter1Mode == filter1StateVariable)
        tune (voice.filter1, std::max (minimumCutoff, std::min (voice.smoothedCutoff, setup.cutoffCeiling)),
              voice.smoothedResonance);
}

float formPreFilterSum (const EngineOutputs& engines, float modelOutput, const NoiseOutputs& noise) noexcept
{
    return (engines.weight[0] * engines.output[0] + engines.weight[1] * engines.output[1]
            + engines.weight[2] * engines.output[2] + modelOutput + noise.noiseSignal + noise.airNoise)
         * 1.08f;
}

float processFilterSection (QuorindVoice& voice, float preFilterSum, const FilterCallSetup& setup,
                            const FilterSampleSetup& sampleSetup, const VoiceControls& controls,
                            const RenderCallContext& call, const SampleContext& sample) noexcept
{
    float v = preFilterSum;

    if (setup.preDriveMix > 0.0001f)
        v = v + (floatTanh (setup.preDriveGain * v) * setup.preDriveNorm - v) * setup.preDriveMix;

    if (setup.bypass)
        return v;

    switch (setup.filter1Mode)
    {
        case filter1StateVariable:
            v = voice.filter1.processSample (0, v);
            break;
        case filter1Ladder:
            v = ladderSample (voice, v, voice.smoothedCutoff, 0.85f * voice.smoothedResonance, 0, setup.cutoffCeiling,
                              call.sampleRate);
            break;
        case filter1Ripple:
            v = processRipple (voice, v, setup);
            break;
        default:
            break;
    }

    if (setup.filter2Mode >= 1)
    {
        if (sample.refresh)
        {
            const float cutoff = clampValue (filterModFactor (controls, sample)
                                                 * (0.52f + voice.env2Value * (0.75f + 1.55f * controls.env2Amount))
                                                 * voice.smoothedCutoff * setup.filter2CutoffScale,
                                             30.0f, 20000.0f);
            voice.filter2.setType (filter2TypeOf (setup.filter2Mode));
            tune (voice.filter2, std::min (cutoff, setup.cutoffCeiling),
                  clampValue (0.86f * voice.smoothedResonance, minimumResonance, setup.resonanceMax));
        }

        v = voice.filter2.processSample (0, v);
    }

    switch (setup.filter3Mode)
    {
        case filter3Clip:
            v = 0.94f * floatTanh (1.18f * v);
            break;
        case filter3LadderTone:
            v = ladderSample (voice, v, 0.78f * voice.smoothedCutoff, 0.66f * voice.smoothedResonance, 1,
                              setup.cutoffCeiling, call.sampleRate);
            break;
        case filter3Allpass:
        {
            auto& r = voice.rippleStates;
            const float y = r[0] + sampleSetup.allpassCoefficient * (r[1] - v);
            r[0] = v;
            r[1] = y;
            v = y;
            break;
        }
        default:
            break;
    }

    return v + (floatTanh (setup.finalDriveGain * v) - v) * setup.finalDriveMix;
}

float processLegacyLadderSample (QuorindVoice& voice, float input, float cutoffHz, float resonance, int slot,
                                 double sampleRate) noexcept
{
    return ladderSample (voice, input, cutoffHz, resonance, (size_t) slot, filterCutoffCeiling (sampleRate), sampleRate);
}
