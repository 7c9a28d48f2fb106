#include "engine/ResonanceEngine.h"
#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/FastMath.h"
#include "engine/MorphWavetableBank.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
enum Layer
{
    slowLayer = 1,
    harmonicSlowLayer = 2,
    slowNoiseLayer = 3,
    tableChorusLayer = 4,
    partialLayer = 5,
    grainLayer = 6,
    noiseBandLayer = 7,
    shimmerLayer = 8,
    auraLayer = 9,
    glowLayer = 10,
    airTextureLayer = 11
};

// A layer runs only above this level.
constexpr float audibleLevel = 0.0005f;
constexpr int maxPartials = 10;

float kneeOfMotion (float motion) noexcept
{
    return motion <= 0.45f ? motion : 0.45f + (motion - 0.45f) * 0.2f;
}

// Levels of layers 4 to 11 from the voice's control copies (the per-call test passes the
// frame's values and no brightness offset).
struct LayerLevels
{
    float chorus, partials, grains, noiseBand, shimmer, aura, glow, airTexture;
};

LayerLevels layerLevelsOf (const VoiceControls& v, const PresetData& sound, const MacroFrame& frame,
                           float brightnessOffset) noexcept
{
    const float glow = frame.glow;
    LayerLevels levels;
    levels.chorus = clamp01 (0.34f * v.aether + 0.18f * v.motion + 0.24f * sound.auraMorph + 0.12f * v.internalMotion2
                             + 0.12f * sound.harmonicGlowAmount);
    levels.partials = clamp01 (0.26f * sound.harmonicGlowAmount + 0.28f * v.aether + 0.2f * v.drift + 0.12f * v.depth
                               + 0.1f * v.internalMotion1);
    levels.grains = clamp01 (0.18f * sound.auraMorph + 0.12f * v.space + 0.2f * v.aether + 0.22f * kneeOfMotion (v.motion)
                             + 0.22f * v.air);
    levels.noiseBand = clamp01 (0.1f * v.internalMotion3 + 0.26f * sound.airTextureAmount + 0.12f * v.depth + 0.28f * v.air
                                + 0.18f * v.motion);
    levels.shimmer = clamp01 (0.1f * sound.env2Amount + 0.14f * sound.airTextureColor + 0.12f * v.motion + 0.34f * v.air
                              + 0.18f * v.space);
    levels.aura = clamp01 (sound.auraAmount + 0.26f * v.aether + 0.08f * v.air + 0.24f * glow + 0.08f * brightnessOffset);
    levels.glow = clamp01 (sound.harmonicGlowAmount + 0.2f * v.aether + 0.1f * v.air + 0.34f * glow);
    levels.airTexture = clamp01 (0.6f * sound.airTextureAmount + 0.2f * v.air + 0.05f * v.aether + 0.08f * glow
                                 + 0.55f * frame.airSquared);
    return levels;
}

VoiceControls frameControls (const MacroFrame& frame, const PresetData& sound) noexcept
{
    return { clamp01 (frame.aether), clamp01 (frame.drift), clamp01 (frame.tone), clamp01 (frame.motion),
             clamp01 (frame.depth),  clamp01 (frame.width), clamp01 (frame.space), clamp01 (frame.air),
             clamp01 (frame.warmth), clamp01 (sound.env2Amount), clamp01 (sound.env2Rate),
             clampValue (sound.filterEnvAmount, 0.0f, 1.5f), clamp01 (sound.internalMotion1),
             clamp01 (sound.internalMotion2), clamp01 (sound.internalMotion3), clamp01 (sound.slowDriftAmount) };
}

float partialExponentOf (const VoiceControls& v, const PresetData& sound) noexcept
{
    return 1.0f + 1.4f * clamp01 (0.66f * sound.harmonicTilt + 0.24f * v.air + 0.1f * v.tone);
}

// The aura pair by auraCharacter: each voice's pitch ratio (a base plus a slope on the
// morph) and its waveByType shape.
struct AuraVoicing
{
    float baseA, slopeA;
    int shapeA;
    float baseB, slopeB;
    int shapeB;
};

constexpr AuraVoicing auraVoicings[] {
    { 2.0f,  0.3f,  4, 1.0f, 0.12f, 0 }, // Octave Body
    { 1.0f,  0.1f,  2, 0.5f, 0.08f, 1 }, // Subharmonic Body
    { 1.25f, 0.18f, 0, 2.0f, 0.26f, 4 }, // Glass Third
    { 1.5f,  0.22f, 1, 2.0f, 0.16f, 2 }, // Metal Fifth
};

double fractionOf (double x) noexcept { return x - std::floor (x); }
} // namespace

ResonanceCallSetup prepareResonanceCall (const RenderCallContext& call) noexcept
{
    const auto& sound = call.sound;
    const auto& frame = call.frame;
    ResonanceCallSetup setup;

    setup.amountA = (0.45f + 0.55f * sound.auraAmount + 0.22f * frame.glow)
                  * (0.01f + 0.022f * frame.aether + 0.01f * frame.drift + 0.012f * frame.space + 0.036f * frame.air
                     + 0.018f * frame.glow);
    setup.amountB = (0.03f + 0.035f * frame.depth + 0.07f * frame.warmth) * (1.0f - 0.22f * frame.air);
    setup.amountC = (0.42f + 0.58f * sound.airTextureAmount)
                  * (0.006f + 0.04f * frame.airSquared + 0.012f * frame.motion + 0.01f * std::max (frame.aetherBipolar, 0.0f));

    auto& on = setup.layersOn;
    on[slowLayer] = setup.amountB > audibleLevel && ! call.reducedQuality;
    on[harmonicSlowLayer] = setup.amountA > audibleLevel && ! call.reducedQuality;

    const auto plain = frameControls (frame, sound);

    if (! call.reducedDetail)
    {
        const auto levels = layerLevelsOf (plain, sound, frame, 0.0f);
        on[slowNoiseLayer] = setup.amountC > audibleLevel;
        on[tableChorusLayer] = levels.chorus > audibleLevel;
        on[partialLayer] = levels.partials > audibleLevel;
        on[grainLayer] = levels.grains > audibleLevel;
        on[noiseBandLayer] = levels.noiseBand > audibleLevel;
        on[shimmerLayer] = levels.shimmer > audibleLevel;
        on[auraLayer] = levels.aura > audibleLevel;
        on[glowLayer] = levels.glow > audibleLevel;
        on[airTextureLayer] = levels.airTexture > audibleLevel;
    }

    setup.advanceDrift = on[slowNoiseLayer] || on[shimmerLayer] || on[airTextureLayer];
    setup.advanceSlowNoise = on[slowNoiseLayer] || on[airTextureLayer];

    setup.bank = &getMorphWavetableBank();
    setup.sampleRate = call.sampleRate;
    setup.layer2Ratio = 1.5f + 0.5f * clamp01 (0.45f * frame.aether + 0.55f * frame.air);
    setup.driftRate = 0.005f + 0.02f * call.driftShaped + 0.012f * call.motionShaped + 0.005f * plain.internalMotion2
                    + 0.006f * clampValue (sound.auraRate, 0.008f, 0.22f) + 0.009f * plain.internalMotion3;
    setup.weightDepth = 0.01f + 0.012f * call.driftShaped + 0.014f * call.motionShaped;
    setup.limiterDepth = 0.12f + 0.1f * frame.depth + 0.06f * frame.preDrive;
    setup.outputCoefficient = timeCoefficient (0.01f, call.sampleRateF, 0.00025f);

    setup.partialExponent = partialExponentOf (plain, sound);
    for (int k = 1; k <= maxPartials; ++k)
        setup.partialWeights[(size_t) k] = 1.0f / std::pow ((float) k, setup.partialExponent);

    return setup;
}

float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& v,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept
{
    const auto& sound = call.sound;
    const auto& frame = call.frame;
    const auto& on = setup.layersOn;
    const auto& combined = modulation.combinedVoiceModulation;
    const auto& bank = *setup.bank;
    const double sampleRate = setup.sampleRate;
    const double f = voice.currentFrequency;
    const float driftOffset = sample.driftOffset;
    const double bias = voice.voiceBias;
    auto& phases = voice.internalPhases;
    auto& states = voice.resonanceStates;
    double& drift = voice.resonancePhases[0];

    const auto advanceHz = [sampleRate] (double& phase, double hz) { phase = advancePhase (phase, twoPi * hz / sampleRate); };
    const auto white = [&voice] { return xorshiftNoise (voice.voiceNoiseState); };

    //==============================================================================
    // Shared phases, the slow noise and the wobble of the filtered signal.
    if (on[slowLayer])
        advanceHz (phases[3], 0.5 * f);
    if (on[harmonicSlowLayer])
        advanceHz (phases[2], (double) setup.layer2Ratio * f * (double) (1.0f + 0.006f * driftOffset));
    if (setup.advanceDrift)
        advanceHz (drift, (double) ((1.0f + 0.35f * voice.resonanceOffset) * setup.driftRate));
    if (setup.advanceSlowNoise)
        states[0] = 0.9965f * states[0] + 0.0035f * white();

    const float filteredWeight = 1.0f + (0.01f * v.internalMotion1 + setup.weightDepth) * fastSine (bias + drift);

    float layer[12] {};

    if (on[slowLayer])
        layer[slowLayer] = triangleOfCycles (phases[3] / twoPi) * setup.amountB;

    if (on[harmonicSlowLayer])
    {
        const double q = phases[2];
        const auto stack = sineCosineOf ((float) (0.503 * q + 0.9));
        layer[harmonicSlowLayer] = (0.62f * sineOf (q) + 0.1f * triangleOfCycles ((2.01 * q + 1.7) / twoPi)
                                    + 0.22f * harmonicStackOf (stack.sine, stack.cosine))
                                 * setup.amountA;
    }

    if (on[slowNoiseLayer])
        layer[slowNoiseLayer] = (0.7f + 0.3f * fastSine (0.43 * drift + 2.0)) * states[0] * setup.amountC;

    const auto levels = layerLevelsOf (v, sound, frame, voice.brightnessOffset);
    const float motionK = kneeOfMotion (v.motion);
    const float slowDrift = v.slowDriftAmount;
    const float glow = frame.glow;

    //==============================================================================
    // Aura: a pair of shaped oscillators chosen by the character.
    if (on[auraLayer] && levels.aura > audibleLevel)
    {
        const float rate = clampValue ((1.0f + 0.2f * voice.resonanceOffset)
                                           * (0.65f + 1.3f * v.internalMotion2 + 0.4f * v.drift + 0.18f * v.motion) * sound.auraRate,
                                       0.004f, 0.45f);
        advanceHz (phases[7], rate);
        const float s = 0.5f + 0.5f * fastmath::sineOfDouble (phases[7] + 0.9 * (double) voice.motionWalk);
        const float m = sound.auraMorph * (0.1f + 0.22f * s + 0.08f * v.drift + 0.12f * driftOffset);

        const auto& voicing = auraVoicings[clampValue (sound.auraCharacter, 0, 3)];
        advanceHz (phases[0], (double) (voicing.baseA + voicing.slopeA * m) * f);
        advanceHz (phases[6], (double) (voicing.baseB + voicing.slopeB * m) * f);

        const float b = clamp01 (0.3f * glow + 0.22f * v.aether + 0.3f * v.tone + 0.44f * v.air);
        const float w = clamp01 (0.62f * (1.0f - v.tone) + 0.1f * v.aether);
        // The aura settings have no per-voice route, so only the combined offset moves kA.
        const float kA = clampValue (1.0f + 1.2f * combined[0], 0.0f, 2.4f);

        layer[auraLayer] = kA
                         * (0.68f * waveByType (voicing.shapeA, phases[0], b, w, v.aether)
                            + 0.32f * waveByType (voicing.shapeB, phases[6] + pi * (double) voice.brightnessOffset,
                                                  b * (0.86f + 0.14f * s), w, v.aether))
                         * (0.08f + 0.07f * sound.auraMorph + 0.05f * glow) * levels.aura
                         * (0.16f + (0.48f + 0.42f * sound.env3Amount) * voice.filterFollower);
    }

    //==============================================================================
    // Harmonic glow: five partials with a tilt and a slow jitter.
    if (on[glowLayer] && levels.glow > audibleLevel)
    {
        advanceHz (phases[1], f);
        const auto p = (float) phases[1];
        const float wk = clampValue ((0.55f + 0.45f * slowDrift) * voice.motionWalk + 0.85f * driftOffset, -1.0f, 1.0f);
        const float tilt = clamp01 (0.58f * sound.harmonicTilt + 0.1f * v.drift + 0.26f * v.air + 0.08f * wk);
        const float j = (0.04f + 0.04f * v.drift + 0.04f * v.motion)
                      * sineOf ((double) (0.34f + 0.22f * v.internalMotion2) * phases[7] + 1.7 * bias);

        const float sum = (0.03f + 0.03f * (1.0f - v.tone)) * fastmath::sine (p)
                        + (0.24f + 0.04f * v.aether - 0.06f * tilt) * fastmath::sine (2.0f * p + 0.12f + j)
                        + (0.16f + 0.08f * v.aether + 0.2f * j) * fastmath::sine (3.0f * p + 0.58f - 0.8f * j)
                        + (0.08f + 0.06f * tilt + 0.12f * v.air) * fastmath::sine (5.0f * p + 1.04f + 0.2f * wk)
                        + (0.01f + 0.02f * v.drift + 0.04f * v.air) * fastmath::sine (7.0f * p + 1.77f - 0.14f * wk);
        const float kG = clampValue (1.0f + 1.1f * combined[1], 0.0f, 2.2f);

        layer[glowLayer] = kG * sum * (0.1f + (0.56f + 0.3f * sound.env3Amount) * voice.filterFollower) * levels.glow
                         * (0.18f + 0.08f * tilt + 0.06f * glow);
    }

    //==============================================================================
    // Air texture: twice-smoothed voice noise.
    if (on[airTextureLayer] && levels.airTexture > audibleLevel)
    {
        const float colour = clamp01 (0.52f * sound.airTextureColor + 0.3f * v.air + 0.08f * v.tone + 0.22f * glow);
        states[2] += (white() - states[2]) * (0.0018f + 0.0025f * v.motion + 0.012f * colour);
        states[3] += (states[2] - states[3]) * (0.004f + 0.01f * colour);
        const float kT = clampValue (1.0f + 1.1f * combined[2], 0.0f, 2.2f);

        layer[airTextureLayer] = kT * (0.72f + 0.28f * sineOf (0.47 * drift + 2.1 * bias + 5.0 * (double) driftOffset))
                               * (0.82f * states[3] + 0.18f * states[0]) * (0.06f + 0.05f * colour)
                               * (0.14f + (0.44f + 0.26f * sound.env2Amount) * voice.brightnessFollower) * levels.airTexture;
    }

    //==============================================================================
    // Table chorus: the morph bank read at a wandering position, optionally three times.
    if (on[tableChorusLayer] && levels.chorus > audibleLevel)
    {
        advanceHz (phases[4], (double) (0.5f + 0.4f * v.tone + 0.25f * v.air) * f
                                  * (double) (1.0f + 0.006f * driftOffset + 0.003f * slowDrift * voice.motionWalk));
        const double phase = phases[4];
        const float sway = 0.5f + 0.5f * sineOf ((double) (0.7f + 0.45f * v.internalMotion2) * phases[7] + 1.5 * bias);
        const float position = clamp01 (0.58f * v.aether + 0.18f * v.tone + 0.12f * v.air + 0.2f * sway + 0.1f * driftOffset);
        const float position2 = clamp01 (position + 0.08f * driftOffset);
        const double d = (double) (0.35f + 0.22f * v.motion) * f * twoPi / sampleRate;

        float r0 = readMorphTable (bank, position, phase);
        const float spread = clamp01 (1.65f * (0.16f * v.internalMotion2 + 0.28f * v.aether + 0.42f * v.tone
                                               + 0.3f * v.air - 0.34f));
        if (spread > audibleLevel)
            r0 = r0 + spread * ((r0 + readMorphTable (bank, position2, phase + d) + readMorphTable (bank, position2, phase - d)) / 3.0f - r0);

        layer[tableChorusLayer] = levels.chorus * r0
                                * clampValue (0.72f + 0.32f * v.tone + 0.24f * v.air - 0.08f * v.warmth, 0.45f, 1.35f) * 0.26f;
    }

    //==============================================================================
    // Harmonic partials: up to ten, falling off with the tilt, each with its own sway.
    if (on[partialLayer] && levels.partials > audibleLevel)
    {
        const double fA = (double) (0.75f + 0.35f * v.tone + 0.22f * v.aether) * f;
        advanceHz (phases[5], fA * (double) (1.0f + 0.005f * driftOffset + 0.003f * slowDrift * voice.motionWalk));
        const double q5 = phases[5];

        int count = (int) (0.48 * sampleRate / std::max (fA, 30.0));
        count = count < 3 ? 2 : std::min (count, maxPartials);

        const float exponent = partialExponentOf (v, sound);
        const bool cachedWeights = exponent == setup.partialExponent;
        const float sway = 0.1f + 0.18f * v.motion + 0.08f * v.internalMotion2;

        // Partial k sits at k q5 + (0.18 + 0.04 k) drift + 0.6 brightness, and sways with
        // (0.25 + 0.05 k) phase7 + 0.73 k + 1.2 bias: both arithmetic series in k.
        float partialSines[maxPartials];
        const double partialStep = q5 + (double) (0.04f * driftOffset);
        const double firstPartial = q5 + (double) (0.22f * driftOffset) + (double) (0.6f * voice.brightnessOffset);
        sineSeries ((float) firstPartial, (float) partialStep, count, partialSines);

        float swaySines[maxPartials];
        sineSeriesOfDouble (0.3 * phases[7] + 0.73 + 1.2 * bias, 0.05 * phases[7] + 0.73, count, swaySines);

        float sum = 0.0f, norm = 0.0f;
        for (int k = 1; k <= count; ++k)
        {
            const float weight = cachedWeights ? setup.partialWeights[(size_t) k] : 1.0f / std::pow ((float) k, exponent);
            sum += partialSines[k - 1] * weight * (1.0f + sway * swaySines[k - 1]);
            norm += weight;
        }

        float partials = sum / norm;
        const float spread = clamp01 (1.55f * (0.12f * v.internalMotion1 + 0.22f * v.aether + 0.34f * v.drift
                                               + 0.34f * v.air - 0.3f));
        if (spread > audibleLevel)
        {
            const double offset = (double) (0.055f * driftOffset + 0.035f * voice.motionWalk * slowDrift);
            const float above = floatTanh (1.08f * (partials + 0.14f * sineOf (q5 + offset)));
            const float below = floatTanh (1.08f * (partials + 0.14f * sineOf (q5 - offset)));
            partials = partials + spread * ((above + partials + below) / 3.0f - partials);
        }

        layer[partialLayer] = levels.partials * floatTanh (1.1f * partials)
                            * clampValue (0.75f + 0.2f * v.drift + 0.25f * v.air - 0.08f * v.warmth, 0.55f, 1.35f)
                            * (0.2f + (0.42f + 0.34f * sound.env3Amount) * voice.filterFollower) * 0.22f;
    }

    //==============================================================================
    // Table grains: two overlapping windowed reads that step to new random spots.
    if (on[grainLayer] && levels.grains > audibleLevel)
    {
        const float rate = clampValue (2.2f + 1.8f * v.internalMotion2 + 1.8f * v.drift + 6.0f * motionK, 1.6f, 18.0f);
        voice.resonanceStepPhase += (double) rate / sampleRate;
        if (voice.resonanceStepPhase >= 1.0)
        {
            voice.resonanceStepPhase -= 1.0;
            voice.resonanceRandomA = voice.resonanceRandomANext;
            voice.resonanceRandomB = voice.resonanceRandomBNext;
            voice.resonanceRandomANext = 0.5f + 0.5f * white();
            voice.resonanceRandomBNext = clamp01 (0.58f * v.aether + 0.16f * v.tone + 0.12f * v.air + 0.22f * white());
        }

        const double u1 = voice.resonanceStepPhase;
        const double u2 = fractionOf (u1 + 0.5);
        const float window1 = 0.5f - 0.5f * fastmath::cosine ((float) (twoPi * u1));
        const float window2 = 0.5f - 0.5f * fastmath::cosine ((float) (twoPi * u2));
        const auto span = (double) clampValue (0.07f + 0.04f * motionK + 0.08f * v.air + 0.14f * v.space, 0.04f, 0.28f);
        const auto dw = (double) (0.08f * driftOffset + 0.1f * slowDrift * voice.motionWalk);
        const float position1 = clamp01 (voice.resonanceRandomB);
        const float position2 = clamp01 (voice.resonanceRandomBNext);
        const auto startA = (double) voice.resonanceRandomA;
        const auto startB = (double) voice.resonanceRandomANext;

        // Both grains read at their cycle position moved by an offset (0 for the plain read).
        const auto grains = [&] (double offset)
        {
            const double c1 = fractionOf (u1 + offset);
            const double c2 = fractionOf (u2 + offset);
            return 0.92f * (window1 * readMorphTable (bank, position1, twoPi * fractionOf (c1 * span + startA + dw + 1.0))
                            + window2 * readMorphTable (bank, position2, twoPi * fractionOf (c2 * span + startB - dw + 1.0)));
        };

        float g6 = grains (0.0);
        const float spread = clamp01 (1.7f * (0.2f * v.internalMotion2 + 0.24f * motionK + 0.3f * v.air + 0.26f * v.tone - 0.33f));
        if (spread > audibleLevel)
        {
            const auto offset = (double) (0.014f + 0.014f * motionK + 0.026f * v.space);
            g6 = g6 + spread * ((g6 + grains (offset) + grains (-offset)) / 3.0f - g6);
        }

        layer[grainLayer] = levels.grains * g6
                          * clampValue (0.74f + 0.18f * v.tone + 0.2f * v.air - 0.06f * v.warmth, 0.6f, 1.38f)
                          * (0.16f + (0.32f + 0.22f * sound.env2Amount) * voice.brightnessFollower) * 0.3f;
    }

    //==============================================================================
    // Noise band: voice noise split into a low and a band part, slowly swaying.
    if (on[noiseBandLayer] && levels.noiseBand > audibleLevel)
    {
        const float n = white();
        states[4] += (n - states[4]) * (0.0018f + 0.004f * v.motion + 0.01f * v.air);
        states[5] += ((n - states[4]) - states[5]) * (0.01f + 0.008f * v.air + 0.018f * v.tone);
        advanceHz (voice.resonanceDriftPhase, (double) (0.18f + 0.72f * v.motion + 0.36f * v.internalMotion2 + 0.08f * driftOffset));

        layer[noiseBandLayer] = (0.38f * states[4] + 0.62f * states[5]) * levels.noiseBand
                              * (0.76f + 0.24f * sineOf (2.4 * bias + voice.resonanceDriftPhase))
                              * clampValue (0.74f + 0.24f * v.air + 0.22f * v.tone - 0.1f * v.warmth, 0.5f, 1.38f) * 0.2f;
    }

    //==============================================================================
    // Shimmer: a slow swell of smoothed noise.
    if (on[shimmerLayer] && levels.shimmer > audibleLevel)
    {
        states[6] += (white() - states[6]) * (0.008f + 0.006f * v.motion + 0.015f * v.air);
        states[7] += ((0.55f + 0.35f * v.air + 0.18f * v.space) * states[6] - states[7])
                   * (0.0016f + 0.002f * v.motion + 0.0045f * v.space);

        layer[shimmerLayer] = states[7] * levels.shimmer
                            * (0.74f + 0.26f * sineOf ((double) (0.33f + 0.18f * v.motion) * drift + 3.1 * bias + 1.3 * (double) driftOffset))
                            * (0.18f + (0.4f + 0.3f * sound.env2Amount) * voice.brightnessFollower)
                            * clampValue (0.76f + 0.1f * v.tone + 0.16f * v.space + 0.26f * v.air, 0.6f, 1.36f) * 0.24f;
    }

    //==============================================================================
    // The two groups, softly limited together and smoothed over 10 ms.
    const float e = voice.ampEnvelopeValue;
    const float a = e * (layer[partialLayer] + layer[tableChorusLayer] + layer[grainLayer] + layer[noiseBandLayer])
                  + layer[shimmerLayer];
    const float b = e * (0.82f * layer[harmonicSlowLayer] + layer[slowLayer] + 0.68f * layer[slowNoiseLayer])
                  + layer[auraLayer] + layer[glowLayer] + layer[airTextureLayer];
    const float limiter = clampValue (1.0f / (1.0f + setup.limiterDepth * (0.74f * std::abs (a) + 0.62f * std::abs (b))),
                                      0.48f, 1.0f);
    const float gain = clampValue (1.0f + 0.85f * combined[3] + 0.25f * (v.depth - frame.depth), 0.0f, 2.0f);

    voice.resonanceOutput += ((a + b) * limiter * gain - voice.resonanceOutput) * setup.outputCoefficient;
    return filteredWeight;
}
