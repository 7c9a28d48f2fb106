#include "engine/ResonanceEngine.h"
#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/FastMath.h"
#include "engine/MorphWavetableBank.h"
#include "engine/ResonanceLanes.h"
#include "engine/WaveShapes.h"
#include "engine/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

using namespace quorind;
using quorind::lanes::fractionOf;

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
constexpr int maxPartials = lanes::maxPartials;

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

void fillPartialWeights (ResonanceControlTerms& t) noexcept
{
    float norm = 0.0f;
    for (int k = 1; k <= maxPartials; ++k)
    {
        t.partialWeights[(size_t) k] = 1.0f / std::pow ((float) k, t.partialExponent);
        norm += t.partialWeights[(size_t) k];
        t.partialNorms[(size_t) k] = norm;
    }
}

// The control terms of one set of controls; the partial weights are taken from `reference`
// when its exponent is the same.
ResonanceControlTerms controlTermsOf (const VoiceControls& v, const PresetData& sound, const MacroFrame& frame,
                                      const ResonanceCallSetup& setup, const ResonanceControlTerms* reference) noexcept
{
    const float glow = frame.glow;
    const float motionK = kneeOfMotion (v.motion);
    const auto levels = layerLevelsOf (v, sound, frame, 0.0f);
    ResonanceControlTerms t {};

    t.weightDepth = 0.01f * v.internalMotion1 + setup.weightDepth;
    t.gainOffset = 0.25f * (v.depth - frame.depth);

    t.chorusLevel = levels.chorus;
    t.partialLevel = levels.partials;
    t.grainLevel = levels.grains;
    t.noiseBandLevel = levels.noiseBand;
    t.shimmerLevel = levels.shimmer;
    t.auraLevelBase = sound.auraAmount + 0.26f * v.aether + 0.08f * v.air + 0.24f * glow;
    t.glowLevel = levels.glow;
    t.airTextureLevel = levels.airTexture;

    t.auraRateScale = 0.65f + 1.3f * v.internalMotion2 + 0.4f * v.drift + 0.18f * v.motion;
    t.auraBrightness = clamp01 (0.3f * glow + 0.22f * v.aether + 0.3f * v.tone + 0.44f * v.air);
    t.auraWidth = clamp01 (0.62f * (1.0f - v.tone) + 0.1f * v.aether);
    t.auraShapeA = makeWaveShapeInputs (auraVoicings[setup.auraVoicing].shapeA, t.auraBrightness, t.auraWidth, v.aether);
    t.auraShapeB = makeWaveShapeInputs (auraVoicings[setup.auraVoicing].shapeB, t.auraBrightness, t.auraWidth, v.aether);

    t.walkScale = 0.55f + 0.45f * v.slowDriftAmount;
    t.tiltBase = 0.58f * sound.harmonicTilt + 0.1f * v.drift + 0.26f * v.air;
    t.jitterDepth = 0.04f + 0.04f * v.drift + 0.04f * v.motion;
    t.jitterRate = (double) (0.34f + 0.22f * v.internalMotion2);
    t.glowGain1 = 0.03f + 0.03f * (1.0f - v.tone);
    t.glowGain2Base = 0.24f + 0.04f * v.aether;
    t.glowGain3Base = 0.16f + 0.08f * v.aether;
    t.glowGain7 = 0.01f + 0.02f * v.drift + 0.04f * v.air;
    t.glowAir = 0.12f * v.air;

    const float colour = clamp01 (0.52f * sound.airTextureColor + 0.3f * v.air + 0.08f * v.tone + 0.22f * glow);
    t.colourInputCoefficient = 0.0018f + 0.0025f * v.motion + 0.012f * colour;
    t.colourSmoothCoefficient = 0.004f + 0.01f * colour;
    t.colourGain = 0.06f + 0.05f * colour;

    t.walkPitchDepth = 0.003f * v.slowDriftAmount;
    t.chorusRatio = 0.5f + 0.4f * v.tone + 0.25f * v.air;
    t.chorusSwayRate = (double) (0.7f + 0.45f * v.internalMotion2);
    t.chorusPositionBase = 0.58f * v.aether + 0.18f * v.tone + 0.12f * v.air;
    t.chorusDetuneRatio = (double) (0.35f + 0.22f * v.motion);
    t.chorusSpread = clamp01 (1.65f * (0.16f * v.internalMotion2 + 0.28f * v.aether + 0.42f * v.tone + 0.3f * v.air - 0.34f));
    t.chorusTone = clampValue (0.72f + 0.32f * v.tone + 0.24f * v.air - 0.08f * v.warmth, 0.45f, 1.35f);

    t.partialRatio = 0.75f + 0.35f * v.tone + 0.22f * v.aether;
    t.partialSway = 0.1f + 0.18f * v.motion + 0.08f * v.internalMotion2;
    t.partialSpread = clamp01 (1.55f * (0.12f * v.internalMotion1 + 0.22f * v.aether + 0.34f * v.drift + 0.34f * v.air - 0.3f));
    t.partialTone = clampValue (0.75f + 0.2f * v.drift + 0.25f * v.air - 0.08f * v.warmth, 0.55f, 1.35f);
    t.partialExponent = partialExponentOf (v, sound);
    if (reference != nullptr && reference->partialExponent == t.partialExponent)
    {
        t.partialWeights = reference->partialWeights;
        t.partialNorms = reference->partialNorms;
    }
    else
    {
        fillPartialWeights (t);
    }

    const float grainRate = clampValue (2.2f + 1.8f * v.internalMotion2 + 1.8f * v.drift + 6.0f * motionK, 1.6f, 18.0f);
    t.grainStep = (double) grainRate / setup.sampleRate;
    t.grainPositionBase = 0.58f * v.aether + 0.16f * v.tone + 0.12f * v.air;
    t.grainSpan = (double) clampValue (0.07f + 0.04f * motionK + 0.08f * v.air + 0.14f * v.space, 0.04f, 0.28f);
    t.grainWalkDepth = 0.1f * v.slowDriftAmount;
    t.grainSpread = clamp01 (1.7f * (0.2f * v.internalMotion2 + 0.24f * motionK + 0.3f * v.air + 0.26f * v.tone - 0.33f));
    t.grainOffset = (double) (0.014f + 0.014f * motionK + 0.026f * v.space);
    t.grainTone = clampValue (0.74f + 0.18f * v.tone + 0.2f * v.air - 0.06f * v.warmth, 0.6f, 1.38f);

    t.bandLowCoefficient = 0.0018f + 0.004f * v.motion + 0.01f * v.air;
    t.bandHighCoefficient = 0.01f + 0.008f * v.air + 0.018f * v.tone;
    t.bandRateBase = 0.18f + 0.72f * v.motion + 0.36f * v.internalMotion2;
    t.bandTone = clampValue (0.74f + 0.24f * v.air + 0.22f * v.tone - 0.1f * v.warmth, 0.5f, 1.38f);

    t.shimmerInputCoefficient = 0.008f + 0.006f * v.motion + 0.015f * v.air;
    t.shimmerDrive = 0.55f + 0.35f * v.air + 0.18f * v.space;
    t.shimmerSmoothCoefficient = 0.0016f + 0.002f * v.motion + 0.0045f * v.space;
    t.shimmerRate = (double) (0.33f + 0.18f * v.motion);
    t.shimmerTone = clampValue (0.76f + 0.1f * v.tone + 0.16f * v.space + 0.26f * v.air, 0.6f, 1.36f);

    const auto& on = setup.layersOn;
    t.runsGlow = on[glowLayer] && t.glowLevel > audibleLevel;
    t.runsAirTexture = on[airTextureLayer] && t.airTextureLevel > audibleLevel;
    t.runsChorus = on[tableChorusLayer] && t.chorusLevel > audibleLevel;
    t.runsPartials = on[partialLayer] && t.partialLevel > audibleLevel;
    t.runsGrains = on[grainLayer] && t.grainLevel > audibleLevel;
    t.runsNoiseBand = on[noiseBandLayer] && t.noiseBandLevel > audibleLevel;
    t.runsShimmer = on[shimmerLayer] && t.shimmerLevel > audibleLevel;
    return t;
}

bool sameControls (const VoiceControls& a, const VoiceControls& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (VoiceControls)) == 0;
}

// The sines and cosines of one voice and sample, gathered so that a few loops take them
// all: those of float angles, those of double angles and the cosines.
enum SineSlot
{
    layer2Sine, layer2Stack, glowJitter, glowFundamental, airSway, chorusSway,
    seriesFirst, seriesSecond, partialAbove, partialBelow, bandSway, shimmerSway, numSineSlots
};

// The double angles are kept by rows, a voice a column: row r of a batch of n voices
// starts at r * n, so that the partials' rows go to their lanes whole.
enum DoubleSineRow
{
    auraSway,
    partialSways, // .. partialSways + 9
    numDoubleSineRows = partialSways + maxPartials
};

enum CosineSlot { layer2StackCosine, seriesStepCosine, window1, window2, numCosineSlots };

// The phases each layer advances, by the step it takes.
enum StepSlot { slowStep, harmonicStep, driftStep, auraStep, glowStep, chorusStep, partialBaseStep, bandStep, numSteps };

// Glow partials 2, 3, 5 and 7, whose angles need the jitter's sine.
constexpr int numGlowSlots = 4;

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

    const auto plain = plainVoiceControls (frame, sound);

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

    setup.auraVoicing = clampValue (sound.auraCharacter, 0, 3);
    setup.auraScale = 0.08f + 0.07f * sound.auraMorph + 0.05f * frame.glow;
    setup.auraFollow = 0.48f + 0.42f * sound.env3Amount;
    setup.glowFollow = 0.56f + 0.3f * sound.env3Amount;
    setup.airFollow = 0.44f + 0.26f * sound.env2Amount;
    setup.partialFollow = 0.42f + 0.34f * sound.env3Amount;
    setup.grainFollow = 0.32f + 0.22f * sound.env2Amount;
    setup.shimmerFollow = 0.4f + 0.3f * sound.env2Amount;

    setup.plainControls = plain;
    setup.plainTerms = controlTermsOf (plain, sound, frame, setup, nullptr);
    return setup;
}

namespace
{
// What the first pass over a voice leaves for the second, besides the angles and the
// pass columns.
struct VoicePass
{
    const ResonanceControlTerms* terms;
    float glowPhase;
    double partialOffset;
    int partialCount;
    bool runsAura;   // the other layers run as the terms decide

    // Left by the middle pass: the aura's sway and its oscillators' waves.
    float auraSway, auraWaveA, auraWaveB;
};

// What the first and middle passes leave for the layers' loops across the voices, voice i
// at [i]. Each value is stored as its pass forms it, long before those loops load the
// columns as vectors: columns copied out of the voices just before the loops made the
// vector loads wait for the copies' single stores to drain.
struct PassColumns
{
    static constexpr int batch = lanes::maxLanes;
    int count = 0;   // the batch's voices

    // The parabolic sines' angles: the filtered signal's wobble, then from [count] the
    // slow noise layer's sway.
    double parabolicAngles[2 * batch];
    double swayFirsts[batch], swaySteps[batch];   // partial k sways at first + k step (0 at rest)
    double slowPhases[batch], harmonicPhases[batch];   // of layers 1 and 2 while they run
    float slowNoise[batch], airSmooth[batch], bandLow[batch], bandHigh[batch], swells[batch];
    float auraLevels[batch];
    int runsAura[batch];
    float glowWalks[batch], glowJitters[batch];   // 0 while the glow rests

    // The voice's followers, envelope and output, and its combined offsets of the aura,
    // the glow, the air texture and the output gain.
    float filterFollowers[batch], brightnessFollowers[batch], envelopes[batch], outputs[batch];
    float auraOffsets[batch], glowOffsets[batch], airOffsets[batch], gainOffsets[batch];

    // The table grains' lanes, every voice one while the layer is on for the call, and
    // their table positions by read (grain 1's, then from [count] grain 2's; the spread's
    // reads repeat them after).
    static constexpr int maxGrainReads = 6;
    lanes::GrainLanes grains;
    float grainPositions[maxGrainReads * batch];
};

// The layers' values of a batch by column, layer l of voice i at values[l][i], and the
// argument of each voice's partials' final tanh: 0 where a layer rests.
struct LayerColumns
{
    float values[12][lanes::maxLanes];
    float partialArguments[lanes::maxLanes];
};

// The terms of the sample's drift offset that every voice's first and middle passes use,
// each formed as the layer forms it (a product, or the left part of a sum).
struct DriftTerms
{
    float pitch, partialPitch;   // 1 + 0.006 d and 1 + 0.005 d
    float band, partialOffset, auraMorph, glowWalk, grainWalk;
    double partialStep, firstPartial, airSway, shimmerSway;
};

[[gnu::always_inline]] inline
DriftTerms driftTermsOf (float d) noexcept
{
    DriftTerms terms;
    terms.pitch = 1.0f + 0.006f * d;
    terms.partialPitch = 1.0f + 0.005f * d;
    terms.band = 0.08f * d;
    terms.partialOffset = 0.055f * d;
    terms.auraMorph = 0.12f * d;
    terms.glowWalk = 0.85f * d;
    terms.grainWalk = 0.08f * d;
    terms.partialStep = (double) (0.04f * d);
    terms.firstPartial = (double) (0.22f * d);
    terms.airSway = 5.0 * (double) d;
    terms.shimmerSway = 1.3 * (double) d;
    return terms;
}

// Every phase's step (also of resting layers) in one loop, so the divisions go two at a time.
[[gnu::always_inline]] inline
void phaseStepsOf (const QuorindVoice& voice, const ResonanceCallSetup& setup, const ResonanceControlTerms& t,
                   const PresetData& sound, const DriftTerms& d, double partialFrequency, double* steps) noexcept
{
    const double f = voice.currentFrequency;
    const double frequencies[numSteps] {
        0.5 * f,
        (double) setup.layer2Ratio * f * (double) d.pitch,
        (double) ((1.0f + 0.35f * voice.resonanceOffset) * setup.driftRate),
        (double) clampValue ((1.0f + 0.2f * voice.resonanceOffset) * t.auraRateScale * sound.auraRate, 0.004f, 0.45f),
        f,
        (double) t.chorusRatio * f * (double) (d.pitch + t.walkPitchDepth * voice.motionWalk),
        partialFrequency * (double) (d.partialPitch + t.walkPitchDepth * voice.motionWalk),
        (double) (t.bandRateBase + d.band)
    };
    for (int i = 0; i < numSteps; ++i)
        steps[i] = twoPi * frequencies[i] / setup.sampleRate;
}

// Harmonic partials: the base phase; partial k sits at k q5 + (0.18 + 0.04 k) drift +
// 0.6 brightness and sways with (0.25 + 0.05 k) phase7 + 0.73 k + 1.2 bias.
[[gnu::always_inline]] inline
void beginPartials (QuorindVoice& voice, const VoiceControls& v, double sampleRate, double step, double partialFrequency,
                    const DriftTerms& d, float* sineAngles, float* cosineAngles, double& swayFirst, double& swayStep,
                    double& partialOffset, int& partialCount) noexcept
{
    auto& phases = voice.internalPhases;
    const double bias = voice.voiceBias;

    phases[VoicePhase::partialBase] = advancePhase (phases[VoicePhase::partialBase], step);
    partialCount = (int) (0.48 * sampleRate / std::max (partialFrequency, 30.0));
    partialCount = partialCount < 3 ? 2 : std::min (partialCount, maxPartials);
    const double q5 = phases[VoicePhase::partialBase];
    const auto partialStep = (float) (q5 + d.partialStep);
    const auto firstPartial = (float) (q5 + d.firstPartial + (double) (0.6f * voice.brightnessOffset));
    sineAngles[seriesFirst] = firstPartial;
    sineAngles[seriesSecond] = firstPartial + partialStep;
    cosineAngles[seriesStepCosine] = partialStep;

    const double auraSwayPhase = phases[VoicePhase::auraSway];
    swayFirst = 0.3 * auraSwayPhase + 0.73 + 1.2 * bias;
    swayStep = 0.05 * auraSwayPhase + 0.73;

    partialOffset = (double) (d.partialOffset + 0.035f * voice.motionWalk * v.slowDriftAmount);
    sineAngles[partialAbove] = (float) (q5 + partialOffset);
    sineAngles[partialBelow] = (float) (q5 - partialOffset);
}

// Table grains: the grain clock, which steps the random pairs, and the two windows.
[[gnu::always_inline]] inline
void stepGrainClock (QuorindVoice& voice, const ResonanceControlTerms& t, float* cosineAngles, double& u1,
                     double& u2) noexcept
{
    voice.resonanceStepPhase += t.grainStep;
    if (voice.resonanceStepPhase >= 1.0)
    {
        voice.resonanceStepPhase -= 1.0;
        voice.resonanceRandomA = voice.resonanceRandomANext;
        voice.resonanceRandomB = voice.resonanceRandomBNext;
        voice.resonanceRandomANext = 0.5f + 0.5f * xorshiftNoise (voice.voiceNoiseState);
        voice.resonanceRandomBNext = clamp01 (t.grainPositionBase + 0.22f * xorshiftNoise (voice.voiceNoiseState));
    }
    u1 = voice.resonanceStepPhase;
    u2 = fractionOf (u1 + 0.5);
    cosineAngles[window1] = (float) (twoPi * u1);
    cosineAngles[window2] = (float) (twoPi * u2);
}

// The grains' lane of a voice once its clock has stepped (also of a voice whose grains
// rest: its reads go unused). Grain 2's walk goes the other way; adding -dw is
// subtracting dw.
[[gnu::always_inline]] inline
void grainLaneOf (const QuorindVoice& voice, const ResonanceControlTerms& t, const DriftTerms& d, double u1, double u2,
                  PassColumns& columns, int i) noexcept
{
    auto& g = columns.grains;
    const auto dw = (double) (d.grainWalk + t.grainWalkDepth * voice.motionWalk);
    g.cycle[0][i] = u1;
    g.cycle[1][i] = u2;
    g.start[0][i] = (double) voice.resonanceRandomA;
    g.start[1][i] = (double) voice.resonanceRandomANext;
    g.walk[0][i] = dw;
    g.walk[1][i] = -dw;
    g.offset[0][i] = 0.0;
    g.offset[1][i] = t.grainOffset;
    g.offset[2][i] = -t.grainOffset;
    g.span[i] = t.grainSpan;
    columns.grainPositions[i] = clamp01 (voice.resonanceRandomB);
    columns.grainPositions[columns.count + i] = clamp01 (voice.resonanceRandomBNext);
}

// Noise band (voice noise split into a low and a band part) and shimmer (a slow swell of
// smoothed noise), in this order for the voice noise's draws.
[[gnu::always_inline]] inline
void stepNoiseLayers (QuorindVoice& voice, const ResonanceControlTerms& t, double bandStep, const DriftTerms& d,
                      float* sineAngles) noexcept
{
    auto& states = voice.resonanceStates;
    const double bias = voice.voiceBias;
    const double drift = voice.resonancePhases[ResonancePhase::drift];

    if (t.runsNoiseBand)
    {
        const float n = xorshiftNoise (voice.voiceNoiseState);
        float& bandLow = states[ResonanceState::bandLow];
        float& bandHigh = states[ResonanceState::bandHigh];
        bandLow += (n - bandLow) * t.bandLowCoefficient;
        bandHigh += ((n - bandLow) - bandHigh) * t.bandHighCoefficient;
        voice.resonanceDriftPhase = advancePhase (voice.resonanceDriftPhase, bandStep);
        sineAngles[bandSway] = (float) (2.4 * bias + voice.resonanceDriftPhase);
    }

    if (t.runsShimmer)
    {
        float& input = states[ResonanceState::shimmerInput];
        float& swell = states[ResonanceState::shimmerSwell];
        input += (xorshiftNoise (voice.voiceNoiseState) - input) * t.shimmerInputCoefficient;
        swell += (t.shimmerDrive * input - swell) * t.shimmerSmoothCoefficient;
        sineAngles[shimmerSway] = (float) (t.shimmerRate * drift + 3.1 * bias + d.shimmerSway);
    }
}

// The first pass: the phases and memories advance (in the layers' order, which fixes the
// voice noise's draws) and the layers leave the angles of their sines and cosines, so that
// a few loops can take those of every voice at once; those of resting layers are 0.
[[gnu::always_inline]] inline
void beginResonanceSample (QuorindVoice& voice, const ResonanceCallSetup& setup, const ResonanceControlTerms& t,
                           const VoiceControls& v, const RenderCallContext& call, const DriftTerms& d,
                           VoicePass& pass, PassColumns& columns, int i, float* sineAngles, double& auraSwayAngle,
                           float* cosineAngles) noexcept
{
    const auto& sound = call.sound;
    const auto& on = setup.layersOn;
    const double sampleRate = setup.sampleRate;
    const double f = voice.currentFrequency;
    const double bias = voice.voiceBias;
    auto& phases = voice.internalPhases;
    auto& states = voice.resonanceStates;
    double& drift = voice.resonancePhases[ResonancePhase::drift];

    const auto white = [&voice] { return xorshiftNoise (voice.voiceNoiseState); };

    const float auraLevel = clamp01 (t.auraLevelBase + 0.08f * voice.brightnessOffset);
    const bool runsAura = on[auraLayer] && auraLevel > audibleLevel;

    const double partialFrequency = (double) t.partialRatio * f;
    double steps[numSteps];
    phaseStepsOf (voice, setup, t, sound, d, partialFrequency, steps);

    std::fill_n (sineAngles, numSineSlots, 0.0f);
    auraSwayAngle = 0.0;
    std::fill_n (cosineAngles, numCosineSlots, 0.0f);

    //==============================================================================
    // Shared phases, the slow noise and the wobble of the filtered signal.
    if (on[slowLayer])
    {
        phases[VoicePhase::slowLayer] = advancePhase (phases[VoicePhase::slowLayer], steps[slowStep]);
        columns.slowPhases[i] = phases[VoicePhase::slowLayer];
    }
    if (on[harmonicSlowLayer])
    {
        phases[VoicePhase::harmonicSlow] = advancePhase (phases[VoicePhase::harmonicSlow], steps[harmonicStep]);
        columns.harmonicPhases[i] = phases[VoicePhase::harmonicSlow];
        sineAngles[layer2Sine] = (float) phases[VoicePhase::harmonicSlow];
        sineAngles[layer2Stack] = cosineAngles[layer2StackCosine] = (float) (0.503 * phases[VoicePhase::harmonicSlow] + 0.9);
    }
    if (setup.advanceDrift)
        drift = advancePhase (drift, steps[driftStep]);
    if (setup.advanceSlowNoise)
        states[ResonanceState::slowNoise] = 0.9965f * states[ResonanceState::slowNoise] + 0.0035f * white();

    // The filtered signal's wobble follows, once the parabolic sines of every voice are taken.
    // Aura: the slow modulation phase (its pair of oscillators follows once its sine is known).
    if (runsAura)
    {
        phases[VoicePhase::auraSway] = advancePhase (phases[VoicePhase::auraSway], steps[auraStep]);
        auraSwayAngle = phases[VoicePhase::auraSway] + 0.9 * (double) voice.motionWalk;
    }

    // Harmonic glow: its phase, the jitter and the fundamental.
    float glowPhase = 0.0f;
    if (t.runsGlow)
    {
        phases[VoicePhase::glow] = advancePhase (phases[VoicePhase::glow], steps[glowStep]);
        glowPhase = (float) phases[VoicePhase::glow];
        sineAngles[glowJitter] = (float) (t.jitterRate * phases[VoicePhase::auraSway] + 1.7 * bias);
        sineAngles[glowFundamental] = glowPhase;
    }

    // Air texture: twice-smoothed voice noise.
    if (t.runsAirTexture)
    {
        float& colour = states[ResonanceState::airColour];
        float& smooth = states[ResonanceState::airSmooth];
        colour += (white() - colour) * t.colourInputCoefficient;
        smooth += (colour - smooth) * t.colourSmoothCoefficient;
        sineAngles[airSway] = (float) (0.47 * drift + 2.1 * bias + d.airSway);
    }

    // Table chorus: its phase and the sway of its table position.
    if (t.runsChorus)
    {
        phases[VoicePhase::morphTable] = advancePhase (phases[VoicePhase::morphTable], steps[chorusStep]);
        sineAngles[chorusSway] = (float) (t.chorusSwayRate * phases[VoicePhase::auraSway] + 1.5 * bias);
    }

    // Harmonic partials.
    double partialOffset = 0.0, swayFirst = 0.0, swayStep = 0.0;
    int partialCount = 0;
    if (t.runsPartials)
        beginPartials (voice, v, sampleRate, steps[partialBaseStep], partialFrequency, d, sineAngles,
                       cosineAngles, swayFirst, swayStep, partialOffset, partialCount);

    // Table grains.
    double u1 = 0.0, u2 = 0.0;
    if (t.runsGrains)
        stepGrainClock (voice, t, cosineAngles, u1, u2);
    if (on[grainLayer])
        grainLaneOf (voice, t, d, u1, u2, columns, i);

    stepNoiseLayers (voice, t, steps[bandStep], d, sineAngles);

    columns.slowNoise[i] = states[ResonanceState::slowNoise];
    columns.airSmooth[i] = states[ResonanceState::airSmooth];
    columns.bandLow[i] = states[ResonanceState::bandLow];
    columns.bandHigh[i] = states[ResonanceState::bandHigh];
    columns.swells[i] = states[ResonanceState::shimmerSwell];
    columns.auraLevels[i] = auraLevel;
    columns.runsAura[i] = runsAura;
    columns.swayFirsts[i] = swayFirst;
    columns.swaySteps[i] = swayStep;
    columns.parabolicAngles[i] = bias + drift;
    columns.parabolicAngles[columns.count + i] = 0.43 * drift + 2.0;
    columns.filterFollowers[i] = voice.filterFollower;
    columns.brightnessFollowers[i] = voice.brightnessFollower;
    columns.envelopes[i] = voice.ampEnvelopeValue;
    columns.outputs[i] = voice.resonanceOutput;

    pass.terms = &t;
    pass.glowPhase = glowPhase;
    pass.partialCount = partialCount;
    pass.partialOffset = partialOffset;
    pass.runsAura = runsAura;
}

// The aura's second oscillator once the middle pass has moved its phase: the phase it is
// read at and the first input of its shape, the brightness the sway moves.
[[gnu::always_inline]] inline
void auraSecondOscillatorOf (const QuorindVoice& voice, const VoicePass& pass, double& phase, float& firstInput) noexcept
{
    const auto& t = *pass.terms;
    phase = voice.internalPhases[VoicePhase::auraSecond] + pi * (double) voice.brightnessOffset;
    firstInput = t.auraBrightness * (0.86f + 0.14f * pass.auraSway);
}

// The steps of the aura's two oscillators of every voice (also of resting voices) once its
// sway's sine is known, in one loop, so that the divisions go four at a time.
struct AuraSteps
{
    float sways[lanes::maxLanes];
    double first[lanes::maxLanes], second[lanes::maxLanes];
};

[[gnu::always_inline]] inline
void auraStepsOf (QuorindVoice* const* voices, const VoiceControls* const* controls, int n,
                  const ResonanceCallSetup& setup, const RenderCallContext& call, const DriftTerms& d,
                  const float* auraSwaySines, AuraSteps& steps) noexcept
{
    constexpr int batch = lanes::maxLanes;
    double frequencies[batch];
    float drifts[batch];
    for (int i = 0; i < n; ++i)
    {
        frequencies[i] = voices[i]->currentFrequency;
        drifts[i] = controls[i]->drift;
    }

    const double sampleRate = setup.sampleRate;
    const float morph = call.sound.auraMorph;
    const auto& voicing = auraVoicings[setup.auraVoicing];
    for (int i = 0; i < n; ++i)
    {
        const float s = 0.5f + 0.5f * auraSwaySines[i];
        const float m = morph * (0.1f + 0.22f * s + 0.08f * drifts[i] + d.auraMorph);
        steps.sways[i] = s;
        steps.first[i] = twoPi * ((double) (voicing.baseA + voicing.slopeA * m) * frequencies[i]) / sampleRate;
        steps.second[i] = twoPi * ((double) (voicing.baseB + voicing.slopeB * m) * frequencies[i]) / sampleRate;
    }
}

// The middle pass, once the first sines are known: the aura's sway moves its oscillators'
// phases, and the glow's upper partials get their angles (0 while it rests), so that both
// can be taken for every voice at once.
[[gnu::always_inline]] inline
void auraAndGlowInputs (QuorindVoice& voice, VoicePass& pass, const DriftTerms& d, const float* sines,
                        const AuraSteps& aura, int i, float* glowAngles, PassColumns& columns) noexcept
{
    const auto& t = *pass.terms;
    auto& phases = voice.internalPhases;

    if (pass.runsAura)
    {
        double& first = phases[VoicePhase::plainSine];
        double& second = phases[VoicePhase::auraSecond];
        first = advancePhase (first, aura.first[i]);
        second = advancePhase (second, aura.second[i]);
        pass.auraSway = aura.sways[i];
    }

    std::fill_n (glowAngles, numGlowSlots, 0.0f);
    columns.glowWalks[i] = 0.0f;
    columns.glowJitters[i] = 0.0f;
    if (t.runsGlow)
    {
        const float p = pass.glowPhase;
        // The walk clamped to -1..1 and the jitter, which the glow's layer takes again.
        const float wk = clampValue (t.walkScale * voice.motionWalk + d.glowWalk, -1.0f, 1.0f);
        const float j = t.jitterDepth * sines[glowJitter];
        columns.glowWalks[i] = wk;
        columns.glowJitters[i] = j;
        glowAngles[0] = 2.0f * p + 0.12f + j;
        glowAngles[1] = 3.0f * p + 0.58f - 0.8f * j;
        glowAngles[2] = 5.0f * p + 1.04f + 0.2f * wk;
        glowAngles[3] = 7.0f * p + 1.77f - 0.14f * wk;
    }
}

// Table chorus of every voice that plays it: the morph bank read at a wandering position,
// with the spread twice more around it; every read of the sample in one loop.
[[gnu::always_inline]] inline
void tableChorusOfVoices (QuorindVoice* const* voices, const VoicePass* passes, int n, const MorphWavetableBank& bank,
                          double sampleRate, float driftOffset, const float* sines, LayerColumns& columns) noexcept
{
    constexpr int batch = lanes::maxLanes;
    float positions[3 * batch], values[3 * batch];
    double readPhases[3 * batch];
    int laneVoices[batch], spreadReads[batch];
    float spreads[batch], levels[batch], tones[batch];   // each lane's terms
    int count = 0;
    bool anySpread = false;
    for (int i = 0; i < n; ++i)
    {
        if (! passes[i].terms->runsChorus)
            continue;
        const auto& t = *passes[i].terms;
        const float sway = 0.5f + 0.5f * sines[i * numSineSlots + chorusSway];
        positions[count] = clamp01 (t.chorusPositionBase + 0.2f * sway + 0.1f * driftOffset);
        readPhases[count] = voices[i]->internalPhases[VoicePhase::morphTable];
        spreads[count] = t.chorusSpread;
        levels[count] = t.chorusLevel;
        tones[count] = t.chorusTone;
        anySpread = anySpread || t.chorusSpread > audibleLevel;
        laneVoices[count++] = i;
    }
    if (count == 0)
        return;

    int reads = count;
    for (int l = 0; anySpread && l < count; ++l)
    {
        const auto& t = *passes[laneVoices[l]].terms;
        if (t.chorusSpread <= audibleLevel)
            continue;
        const float position2 = clamp01 (positions[l] + 0.08f * driftOffset);
        const double d = t.chorusDetuneRatio * voices[laneVoices[l]]->currentFrequency * twoPi / sampleRate;
        spreadReads[l] = reads;
        positions[reads] = position2;
        readPhases[reads++] = readPhases[l] + d;
        positions[reads] = position2;
        readPhases[reads++] = readPhases[l] - d;
    }
    lanes::readMorphTableValues (bank, positions, readPhases, values, reads);

    // A lane's read mixed with its spread's in place, then every lane's level at once.
    for (int l = 0; anySpread && l < count; ++l)
    {
        const float r0 = values[l];
        if (spreads[l] > audibleLevel)
            values[l] = r0 + spreads[l] * ((r0 + values[spreadReads[l]] + values[spreadReads[l] + 1]) / 3.0f - r0);
    }
    float chorus[batch];
    for (int l = 0; l < count; ++l)
        chorus[l] = levels[l] * values[l] * tones[l] * 0.26f;
    for (int l = 0; l < count; ++l)
        columns.values[tableChorusLayer][laneVoices[l]] = chorus[l];
}

// Harmonic partials of every voice that plays them: up to ten, falling off with the tilt,
// each with its own sway, summed across the voices at once; leaves the argument of their
// final tanh in the columns.
[[gnu::always_inline]] inline
void partialArgumentsOf (const VoicePass* passes, int n, const float* sines, const float* doubleSines,
                         const float* cosines, LayerColumns& columns) noexcept
{
    lanes::PartialLanes p;
    int laneVoices[lanes::maxLanes];
    float spreads[lanes::maxLanes];
    int count = 0;
    bool anySpread = false;
    const ResonanceControlTerms* sharedTerms = nullptr;   // while every lane so far has the same
    for (int i = 0; i < n; ++i)
    {
        const auto& pass = passes[i];
        if (! pass.terms->runsPartials)
            continue;
        const auto& t = *pass.terms;
        const float* const voiceSines = sines + i * numSineSlots;
        p.first[count] = voiceSines[seriesFirst];
        p.second[count] = voiceSines[seriesSecond];
        p.twiceCosine[count] = 2.0f * cosines[i * numCosineSlots + seriesStepCosine];
        p.sway[count] = t.partialSway;
        p.count[count] = pass.partialCount;
        p.norm[count] = t.partialNorms[(size_t) pass.partialCount];
        spreads[count] = t.partialSpread;
        anySpread = anySpread || t.partialSpread > audibleLevel;
        sharedTerms = count == 0 || sharedTerms == &t ? &t : nullptr;
        laneVoices[count++] = i;
    }
    if (count == 0)
        return;

    // The weights and the sway sines by rows: whole rows (of a fixed length, which copies
    // in a few moves) while every voice of a full batch is a lane.
    for (int k = 0; k < maxPartials; ++k)
    {
        const float* const swayRow = doubleSines + (partialSways + k) * n;
        if (count == lanes::maxLanes)
            std::copy_n (swayRow, lanes::maxLanes, p.swaySines[k]);
        else
            for (int l = 0; l < count; ++l)
                p.swaySines[k][l] = swayRow[laneVoices[l]];

        if (sharedTerms != nullptr)
            std::fill_n (p.weights[k], lanes::maxLanes, sharedTerms->partialWeights[(size_t) k + 1]);
        else
            for (int l = 0; l < count; ++l)
                p.weights[k][l] = passes[laneVoices[l]].terms->partialWeights[(size_t) k + 1];
    }


    float sums[lanes::maxLanes];
    lanes::partialSumsOf (p, count, sums);

    // The spread's two edges of every voice that has one, in one tanh loop; each sum
    // mixed with its edges in place.
    if (anySpread)
    {
        float edges[2 * lanes::maxLanes];
        int numEdges = 0;
        for (int l = 0; l < count; ++l)
        {
            const int i = laneVoices[l];
            if (spreads[l] > audibleLevel)
            {
                edges[numEdges++] = 1.08f * (sums[l] + 0.14f * sines[i * numSineSlots + partialAbove]);
                edges[numEdges++] = 1.08f * (sums[l] + 0.14f * sines[i * numSineSlots + partialBelow]);
            }
        }
        fastmath::hyperbolicTangents (edges, numEdges);

        const float* edge = edges;
        for (int l = 0; l < count; ++l)
        {
            const float partials = sums[l];
            if (spreads[l] > audibleLevel)
            {
                sums[l] = partials + spreads[l] * ((edge[0] + partials + edge[1]) / 3.0f - partials);
                edge += 2;
            }
        }
    }

    float arguments[lanes::maxLanes];
    for (int l = 0; l < count; ++l)
        arguments[l] = 1.1f * sums[l];
    for (int l = 0; l < count; ++l)
        columns.partialArguments[laneVoices[l]] = arguments[l];
}

// x where the layer runs, else 0, by a bit mask: a choice the loops' vectoriser would
// leave as a branch.
inline float keptWhere (bool runs, float x) noexcept
{
    return bitCast<float> (bitCast<std::uint32_t> (x) & (0u - (std::uint32_t) runs));
}

// a where c holds, else b, by bit masks as keptWhere.
inline float chosenWhere (bool c, float a, float b) noexcept
{
    const std::uint32_t mask = 0u - (std::uint32_t) c;
    return bitCast<float> ((bitCast<std::uint32_t> (a) & mask) | (bitCast<std::uint32_t> (b) & ~mask));
}

// Table grains of every voice that plays them: two overlapping windowed reads that step to
// new random spots, each with the spread read twice more at their cycle position moved by
// +o and -o. Every voice of the batch is a lane (the first pass left the lanes' grain
// clocks and positions in the columns); a voice whose grains rest is read too and keeps
// its column at 0.
[[gnu::always_inline]] inline
void tableGrainsOfVoices (const VoicePass* passes, PassColumns& passColumns, int n, const ResonanceCallSetup& setup,
                          const float* cosines, LayerColumns& columns) noexcept
{
    constexpr int batch = lanes::maxLanes;
    // Each lane's windows and terms, so that the lanes' sums go several at a time.
    float windowsA[batch], windowsB[batch], spreads[batch], levels[batch], tones[batch], followers[batch];
    int runs[batch];
    bool anyRuns = false, anySpread = false;
    for (int i = 0; i < n; ++i)
    {
        const auto& t = *passes[i].terms;
        windowsA[i] = 0.5f - 0.5f * cosines[i * numCosineSlots + window1];
        windowsB[i] = 0.5f - 0.5f * cosines[i * numCosineSlots + window2];
        spreads[i] = t.grainSpread;
        levels[i] = t.grainLevel;
        tones[i] = t.grainTone;
        followers[i] = passColumns.brightnessFollowers[i];
        runs[i] = t.runsGrains;
        anyRuns = anyRuns || t.runsGrains;
        anySpread = anySpread || (t.runsGrains && t.grainSpread > audibleLevel);
    }
    if (! anyRuns)
        return;

    // Reads 2 to 5 (the spread's) only while some voice has a spread.
    constexpr int maxReads = PassColumns::maxGrainReads;
    const int reads = anySpread ? maxReads : 2;
    double readPhases[maxReads * batch];
    float values[maxReads * batch];
    lanes::grainReadPhasesOf (passColumns.grains, n, reads, readPhases);
    // Grain 1 reads at its position, grain 2 at its: rows 0 and 1, repeated for the spread.
    float* const positions = passColumns.grainPositions;
    for (int r = 2; r < reads; ++r)
        std::copy_n (positions + (r & 1) * n, n, positions + r * n);
    lanes::readMorphTableValues (*setup.bank, positions, readPhases, values, reads * n);

    // The pair of grains at read r of lane l, then each lane's layer: the spread's mix
    // formed in every lane and kept where the lane has a spread.
    const auto grainPair = [&windowsA, &windowsB, &values, n] (int read, int l)
    {
        return 0.92f * (windowsA[l] * values[read * n + l] + windowsB[l] * values[(read + 1) * n + l]);
    };
    float grains[batch];
    if (anySpread)
        for (int l = 0; l < n; ++l)
        {
            const float g6 = grainPair (0, l);
            const float spread = spreads[l];
            const float mixed = g6 + spread * ((g6 + grainPair (2, l) + grainPair (4, l)) / 3.0f - g6);
            grains[l] = chosenWhere (spread > audibleLevel, mixed, g6);
        }
    else
        for (int l = 0; l < n; ++l)
            grains[l] = grainPair (0, l);

    for (int l = 0; l < n; ++l)
    {
        const float grain = levels[l] * grains[l] * tones[l] * (0.16f + setup.grainFollow * followers[l]) * 0.3f;
        columns.values[grainLayer][l] = keptWhere (runs[l] != 0, grain);
    }
}

// The second pass for every voice of a batch, a layer a loop across the voices: all but
// layers 1 and 2, the table chorus, the partials and the grains, which follow apart; a
// layer that rests keeps its column at 0. Where every voice plays one set of terms
// (sharedTerms), the loops read it once and run several voices at a time.
template <bool sharedTerms>
[[gnu::always_inline]] inline
void layersOfVoices (const VoicePass* passes, const PassColumns& passColumns, int n, const ResonanceCallSetup& setup,
                     const RenderCallContext& call, const float* sines, const float* glowSines, const float* slowNoiseSines, LayerColumns& columns) noexcept
{
    constexpr int batch = lanes::maxLanes;
    const auto& frame = call.frame;
    const auto& on = setup.layersOn;
    const auto termsOf = [passes] (int i) -> const ResonanceControlTerms& { return *passes[sharedTerms ? 0 : i].terms; };
    auto& layer = columns.values;

    // What the layers read of each voice, its pass and its sines, by voice (the rest the
    // passes left in their columns).
    float auraWavesA[batch], auraWavesB[batch];
    float fundamentals[batch], upperGlowSines[numGlowSlots][batch], airSways[batch], bandSways[batch], shimmerSways[batch];
    const float* const slowNoise = passColumns.slowNoise;
    const float* const airSmooth = passColumns.airSmooth;
    const float* const bandLow = passColumns.bandLow;
    const float* const bandHigh = passColumns.bandHigh;
    const float* const swells = passColumns.swells;
    const float* const auraLevels = passColumns.auraLevels;
    const int* const runsAura = passColumns.runsAura;
    const float* const glowWalks = passColumns.glowWalks;
    const float* const glowJitters = passColumns.glowJitters;
    const float* const filterFollowers = passColumns.filterFollowers;
    const float* const brightnessFollowers = passColumns.brightnessFollowers;
    const float* const auraOffsets = passColumns.auraOffsets;
    const float* const glowOffsets = passColumns.glowOffsets;
    const float* const airOffsets = passColumns.airOffsets;
    for (int i = 0; i < n; ++i)
    {
        const VoicePass& pass = passes[i];
        const float* const voiceSines = sines + i * numSineSlots;
        auraWavesA[i] = pass.runsAura ? pass.auraWaveA : 0.0f;
        auraWavesB[i] = pass.runsAura ? pass.auraWaveB : 0.0f;
        fundamentals[i] = voiceSines[glowFundamental];
        for (int k = 0; k < numGlowSlots; ++k)
            upperGlowSines[k][i] = glowSines[i * numGlowSlots + k];
        airSways[i] = voiceSines[airSway];
        bandSways[i] = voiceSines[bandSway];
        shimmerSways[i] = voiceSines[shimmerSway];
    }

    // Layers 1 and 2 follow for every voice at once (slowLayersOfVoices).
    if (on[slowNoiseLayer])
        for (int i = 0; i < n; ++i)
            layer[slowNoiseLayer][i] = (0.7f + 0.3f * slowNoiseSines[i]) * slowNoise[i] * setup.amountC;

    //==============================================================================
    // Aura: a pair of shaped oscillators chosen by the character.
    for (int i = 0; i < n; ++i)
    {
        // The aura settings have no per-voice route, so only the combined offset moves kA.
        const float kA = clampValue (1.0f + 1.2f * auraOffsets[i], 0.0f, 2.4f);
        const float aura = kA * (0.68f * auraWavesA[i] + 0.32f * auraWavesB[i]) * setup.auraScale * auraLevels[i]
                         * (0.16f + setup.auraFollow * filterFollowers[i]);
        layer[auraLayer][i] = keptWhere (runsAura[i] != 0, aura);
    }

    //==============================================================================
    // Harmonic glow: five partials with a tilt and a slow jitter.
    if (! sharedTerms || termsOf (0).runsGlow)
    {
        float tilts[batch];
        for (int i = 0; i < n; ++i)
            tilts[i] = clamp01 (termsOf (i).tiltBase + 0.08f * glowWalks[i]);
        for (int i = 0; i < n; ++i)
        {
            const auto& t = termsOf (i);
            const float tilt = tilts[i];
            const float j = glowJitters[i];
            const float sum = t.glowGain1 * fundamentals[i]
                            + (t.glowGain2Base - 0.06f * tilt) * upperGlowSines[0][i]
                            + (t.glowGain3Base + 0.2f * j) * upperGlowSines[1][i]
                            + (0.08f + 0.06f * tilt + t.glowAir) * upperGlowSines[2][i]
                            + t.glowGain7 * upperGlowSines[3][i];
            const float kG = clampValue (1.0f + 1.1f * glowOffsets[i], 0.0f, 2.2f);

            const float glow = kG * sum * (0.1f + setup.glowFollow * filterFollowers[i]) * t.glowLevel
                             * (0.18f + 0.08f * tilt + 0.06f * frame.glow);
            layer[glowLayer][i] = keptWhere (t.runsGlow, glow);
        }
    }

    //==============================================================================
    // Air texture.
    if (! sharedTerms || termsOf (0).runsAirTexture)
        for (int i = 0; i < n; ++i)
        {
            const auto& t = termsOf (i);
            const float kT = clampValue (1.0f + 1.1f * airOffsets[i], 0.0f, 2.2f);
            const float air = 0.82f * airSmooth[i] + 0.18f * slowNoise[i];
            const float texture = kT * (0.72f + 0.28f * airSways[i]) * air * t.colourGain
                                * (0.14f + setup.airFollow * brightnessFollowers[i]) * t.airTextureLevel;
            layer[airTextureLayer][i] = keptWhere (t.runsAirTexture, texture);
        }

    //==============================================================================
    // Noise band and shimmer, slowly swaying.
    if (! sharedTerms || termsOf (0).runsNoiseBand)
        for (int i = 0; i < n; ++i)
        {
            const auto& t = termsOf (i);
            const float band = (0.38f * bandLow[i] + 0.62f * bandHigh[i])
                             * t.noiseBandLevel * (0.76f + 0.24f * bandSways[i]) * t.bandTone * 0.2f;
            layer[noiseBandLayer][i] = keptWhere (t.runsNoiseBand, band);
        }

    if (! sharedTerms || termsOf (0).runsShimmer)
        for (int i = 0; i < n; ++i)
        {
            const auto& t = termsOf (i);
            const float shimmer = swells[i] * t.shimmerLevel * (0.74f + 0.26f * shimmerSways[i])
                                * (0.18f + setup.shimmerFollow * brightnessFollowers[i]) * t.shimmerTone * 0.24f;
            layer[shimmerLayer][i] = keptWhere (t.runsShimmer, shimmer);
        }
}

// Layers 1 and 2 of every voice, a loop over the voices each, so that their triangles'
// floors and the stack go several voices at a time.
[[gnu::always_inline]] inline
void slowLayersOfVoices (const PassColumns& passColumns, int n, const ResonanceCallSetup& setup, const float* sines,
                         const float* cosines, LayerColumns& columns) noexcept
{
    constexpr int batch = lanes::maxLanes;
    const auto& on = setup.layersOn;
    if (on[slowLayer])
    {
        const double* const phases = passColumns.slowPhases;
        float values[batch];
        for (int i = 0; i < n; ++i)
            values[i] = triangleOfCycles (phases[i] / twoPi) * setup.amountB;
        for (int i = 0; i < n; ++i)
            columns.values[slowLayer][i] = values[i];
    }

    if (on[harmonicSlowLayer])
    {
        const double* const phases = passColumns.harmonicPhases;
        float firstSines[batch], stackSines[batch], stackCosines[batch], values[batch];
        for (int i = 0; i < n; ++i)
        {
            firstSines[i] = sines[i * numSineSlots + layer2Sine];
            stackSines[i] = sines[i * numSineSlots + layer2Stack];
            stackCosines[i] = cosines[i * numCosineSlots + layer2StackCosine];
        }
        for (int i = 0; i < n; ++i)
            values[i] = (0.62f * firstSines[i] + 0.1f * triangleOfCycles ((2.01 * phases[i] + 1.7) / twoPi)
                         + 0.22f * harmonicStackOf (stackSines[i], stackCosines[i]))
                      * setup.amountA;
        for (int i = 0; i < n; ++i)
            columns.values[harmonicSlowLayer][i] = values[i];
    }
}

// The last pass for every voice of a batch: the partials' layer from its tanh, then the
// two groups, softly limited together and smoothed over 10 ms into resonanceOutput.
template <bool sharedTerms>
[[gnu::always_inline]] inline
void finishResonanceSamples (QuorindVoice* const* voices, const VoicePass* passes, const PassColumns& passColumns,
                             int n, const ResonanceCallSetup& setup, const float* partialTanhs,
                             LayerColumns& columns) noexcept
{
    constexpr int batch = lanes::maxLanes;
    const auto termsOf = [passes] (int i) -> const ResonanceControlTerms& { return *passes[sharedTerms ? 0 : i].terms; };
    auto& layer = columns.values;

    const float* const filterFollowers = passColumns.filterFollowers;
    const float* const envelopes = passColumns.envelopes;
    const float* const gainOffsets = passColumns.gainOffsets;
    float outputs[batch];

    if (! sharedTerms || termsOf (0).runsPartials)
        for (int i = 0; i < n; ++i)
        {
            const auto& t = termsOf (i);
            const float partials = t.partialLevel * partialTanhs[i] * t.partialTone
                                 * (0.2f + setup.partialFollow * filterFollowers[i]) * 0.22f;
            layer[partialLayer][i] = keptWhere (t.runsPartials, partials);
        }

    for (int i = 0; i < n; ++i)
    {
        const auto& t = termsOf (i);
        const float e = envelopes[i];
        const float a = e * (layer[partialLayer][i] + layer[tableChorusLayer][i] + layer[grainLayer][i]
                             + layer[noiseBandLayer][i])
                      + layer[shimmerLayer][i];
        const float b = e * (0.82f * layer[harmonicSlowLayer][i] + layer[slowLayer][i] + 0.68f * layer[slowNoiseLayer][i])
                      + layer[auraLayer][i] + layer[glowLayer][i] + layer[airTextureLayer][i];
        const float limiter = clampValue (1.0f / (1.0f + setup.limiterDepth * (0.74f * std::abs (a) + 0.62f * std::abs (b))),
                                          0.48f, 1.0f);
        const float gain = clampValue (1.0f + 0.85f * gainOffsets[i] + t.gainOffset, 0.0f, 2.0f);

        const float output = passColumns.outputs[i];
        outputs[i] = output + ((a + b) * limiter * gain - output) * setup.outputCoefficient;
    }

    for (int i = 0; i < n; ++i)
        voices[i]->resonanceOutput = outputs[i];
}
} // namespace

float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& v,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept
{
    QuorindVoice* const voices[] { &voice };
    const VoiceControls* const controls[] { &v };
    const VoiceModulation* const modulations[] { &modulation };
    float filteredWeight = 0.0f;
    processResonanceEngineVoices (voices, controls, modulations, 1, setup, call, sample, &filteredWeight);
    return filteredWeight;
}

namespace
{
// A voice's own terms, left unfilled until a modulated voice needs them: the terms' wave
// shapes have member initialisers that would otherwise run for every slot of every sample.
union OwnTerms
{
    OwnTerms() noexcept {}
    ResonanceControlTerms terms;
};

// Voices that share one set of controls share its comparison with the plain ones.
struct PlainControlsCheck
{
    const VoiceControls* compared = nullptr;
    bool plain = false;
};

// The angles of a batch's sines and cosines and, once the three loops are through, the
// sines and cosines: by voice (float sines, cosines) or by row (double sines).
struct BatchSines
{
    static constexpr int batch = lanes::maxLanes;
    float sineAngles[batch * numSineSlots], cosineAngles[batch * numCosineSlots];
    double doubleSineAngles[batch * numDoubleSineRows];
    float sines[batch * numSineSlots], doubleSines[batch * numDoubleSineRows], cosines[batch * numCosineSlots];
};

// The first pass over each voice of a batch: its combined offsets into the columns, its
// terms (the plain ones, or its own where its controls differ) and beginResonanceSample.
[[gnu::always_inline]] inline
void firstPassOfBatch (QuorindVoice* const* voices, const VoiceControls* const* controls,
                       const VoiceModulation* const* modulations, int n, const ResonanceCallSetup& setup,
                       const RenderCallContext& call, const DriftTerms& drift, PlainControlsCheck& check,
                       OwnTerms* ownTerms, VoicePass* passes, PassColumns& passColumns, BatchSines& angles) noexcept
{
    passColumns.count = n;
    for (int i = 0; i < n; ++i)
    {
        const auto& combined = modulations[i]->combinedVoiceModulation;
        passColumns.auraOffsets[i] = combined[0];
        passColumns.glowOffsets[i] = combined[1];
        passColumns.airOffsets[i] = combined[2];
        passColumns.gainOffsets[i] = combined[3];

        const VoiceControls& v = *controls[i];
        if (&v != check.compared)
        {
            check.compared = &v;
            check.plain = sameControls (v, setup.plainControls);
        }
        const ResonanceControlTerms* terms = &setup.plainTerms;
        if (! check.plain)
        {
            terms = new (&ownTerms[i].terms)
                ResonanceControlTerms (controlTermsOf (v, call.sound, call.frame, setup, &setup.plainTerms));
        }
        beginResonanceSample (*voices[i], setup, *terms, v, call, drift, passes[i], passColumns, i,
                              angles.sineAngles + i * numSineSlots, angles.doubleSineAngles[auraSway * n + i],
                              angles.cosineAngles + i * numCosineSlots);
    }
}

// The parabolic sines of the filtered signal's wobble and of the slow noise layer's sway,
// of every voice at once, and each voice's filtered weight from the first.
[[gnu::always_inline]] inline
void filteredWeightsOfBatch (const VoicePass* passes, const PassColumns& passColumns, int n,
                             const ResonanceCallSetup& setup, float* parabolicSines, float* filteredWeights) noexcept
{
    const bool swaysSlowNoise = setup.layersOn[slowNoiseLayer];
    lanes::parabolicSinesOf (passColumns.parabolicAngles, parabolicSines, swaysSlowNoise ? 2 * n : n);
    for (int i = 0; i < n; ++i)
        filteredWeights[i] = 1.0f + passes[i].terms->weightDepth * parabolicSines[i];
}

// The partials' sway angles, a row per partial (0 for voices whose partials rest), then
// every sine and cosine of the batch in three loops.
[[gnu::always_inline]] inline
void sinesOfBatch (const PassColumns& passColumns, int n, BatchSines& angles) noexcept
{
    const double* const swayFirsts = passColumns.swayFirsts;
    const double* const swaySteps = passColumns.swaySteps;
    for (int k = 0; k < maxPartials; ++k)
    {
        double* const row = angles.doubleSineAngles + (partialSways + k) * n;
        const auto partial = (double) k;
        for (int i = 0; i < n; ++i)
            row[i] = swayFirsts[i] + partial * swaySteps[i];
    }

    fastmath::sines (angles.sineAngles, angles.sines, n * numSineSlots);
    fastmath::sines (angles.doubleSineAngles, angles.doubleSines, n * numDoubleSineRows);
    fastmath::cosines (angles.cosineAngles, angles.cosines, n * numCosineSlots);
}

// The aura's oscillators of the voices on the call's terms, gathered by the middle pass
// for one stack of phases each.
struct AuraStack
{
    static constexpr int batch = lanes::maxLanes;
    double phases[batch], phasesB[batch];
    float firstInputsB[batch];
    int voices[batch];
    int count = 0;
};

// The middle pass over each voice of a batch (auraAndGlowInputs): a voice on the call's
// terms leaves its aura's phases in the stack, a modulated voice forms its two waves alone.
[[gnu::always_inline]] inline
void middlePassOfBatch (QuorindVoice* const* voices, const VoiceControls* const* controls, int n,
                        const ResonanceCallSetup& setup, const RenderCallContext& call, const DriftTerms& drift,
                        const BatchSines& angles, VoicePass* passes, PassColumns& passColumns, float* glowAngles,
                        AuraStack& stack) noexcept
{
    AuraSteps auraSteps;
    if (setup.layersOn[auraLayer])
        auraStepsOf (voices, controls, n, setup, call, drift, angles.doubleSines + auraSway * n, auraSteps);
    for (int i = 0; i < n; ++i)
    {
        auto& voice = *voices[i];
        auto& pass = passes[i];
        auraAndGlowInputs (voice, pass, drift, angles.sines + i * numSineSlots, auraSteps, i,
                           glowAngles + i * numGlowSlots, passColumns);
        if (! pass.runsAura)
            continue;
        if (pass.terms == &setup.plainTerms)
        {
            stack.phases[stack.count] = voice.internalPhases[VoicePhase::plainSine];
            auraSecondOscillatorOf (voice, pass, stack.phasesB[stack.count], stack.firstInputsB[stack.count]);
            stack.voices[stack.count++] = i;
        }
        else
        {
            pass.auraWaveA = waveByType (voice.internalPhases[VoicePhase::plainSine], pass.terms->auraShapeA);
            double phase;
            float firstInput;
            auraSecondOscillatorOf (voice, pass, phase, firstInput);
            pass.auraWaveB = waveByType (phase, withFirstShapeInput (pass.terms->auraShapeB, firstInput));
        }
    }
}

// The two waves of the stacked aura oscillators, the second's shape brightened by each
// voice's sway, handed to their voices' passes.
[[gnu::always_inline]] inline
void auraWavesOfStack (const AuraStack& stack, const ResonanceCallSetup& setup, VoicePass* passes) noexcept
{
    if (stack.count == 0)
        return;
    float auraWaves[2 * AuraStack::batch];
    waveShapesOfStackPair (stack.phases, setup.plainTerms.auraShapeA, stack.phasesB, setup.plainTerms.auraShapeB,
                           stack.firstInputsB, stack.count, auraWaves);
    for (int k = 0; k < stack.count; ++k)
    {
        passes[stack.voices[k]].auraWaveA = auraWaves[k];
        passes[stack.voices[k]].auraWaveB = auraWaves[stack.count + k];
    }
}

// The second pass of a batch: every voice's layers a layer at a time, the partials' tanh
// in one loop and every voice's sum into its resonance output.
[[gnu::always_inline]] inline
void layersOfBatch (QuorindVoice* const* voices, const VoicePass* passes, PassColumns& passColumns, int n,
                    const ResonanceCallSetup& setup, const RenderCallContext& call, const SampleContext& sample,
                    const BatchSines& angles, const float* glowSines, const float* slowNoiseSines) noexcept
{
    const float* const sines = angles.sines;
    LayerColumns columns {};
    bool sharedTerms = true;
    for (int i = 1; i < n; ++i)
        sharedTerms = sharedTerms && passes[i].terms == passes[0].terms;
    if (sharedTerms)
        layersOfVoices<true> (passes, passColumns, n, setup, call, sines, glowSines, slowNoiseSines, columns);
    else
        layersOfVoices<false> (passes, passColumns, n, setup, call, sines, glowSines, slowNoiseSines, columns);
    slowLayersOfVoices (passColumns, n, setup, sines, angles.cosines, columns);
    tableChorusOfVoices (voices, passes, n, *setup.bank, setup.sampleRate, sample.driftOffset, sines, columns);
    partialArgumentsOf (passes, n, sines, angles.doubleSines, angles.cosines, columns);
    tableGrainsOfVoices (passes, passColumns, n, setup, angles.cosines, columns);

    float* const partialTanhs = columns.partialArguments;
    fastmath::hyperbolicTangents (partialTanhs, n);
    if (sharedTerms)
        finishResonanceSamples<true> (voices, passes, passColumns, n, setup, partialTanhs, columns);
    else
        finishResonanceSamples<false> (voices, passes, passColumns, n, setup, partialTanhs, columns);
}

// The body of processResonanceEngineVoices, with every per-sample step inlined into it, so
// that a copy compiled for AVX2 takes its loops over the voices four and eight at a time.
[[gnu::always_inline]] inline
void processVoicesLoop (QuorindVoice* const* voices, const VoiceControls* const* controls,
                        const VoiceModulation* const* modulations, int count, const ResonanceCallSetup& setup,
                        const RenderCallContext& call, const SampleContext& sample, float* filteredWeights) noexcept
{
    // Up to sixteen voices a batch: each voice's first pass, every sine and cosine of the
    // batch in three loops, each voice's aura phases and glow angles, the glow's sines and
    // the aura's two waves of every voice at once, then every voice's layers a layer at a
    // time, the partials' tanh in one loop and every voice's sum, so the voices' chains
    // overlap.
    constexpr int batch = lanes::maxLanes;
    VoicePass passes[batch];
    PassColumns passColumns;
    OwnTerms ownTerms[batch];
    BatchSines angles;
    PlainControlsCheck check;
    const DriftTerms drift = driftTermsOf (sample.driftOffset);

    for (int first = 0; first < count; first += batch)
    {
        const int n = std::min (batch, count - first);
        firstPassOfBatch (voices + first, controls + first, modulations + first, n, setup, call, drift, check,
                          ownTerms, passes, passColumns, angles);
        float parabolicSines[2 * batch];
        filteredWeightsOfBatch (passes, passColumns, n, setup, parabolicSines, filteredWeights + first);
        sinesOfBatch (passColumns, n, angles);

        float glowAngles[batch * numGlowSlots], glowSines[batch * numGlowSlots];
        AuraStack auraStack;
        middlePassOfBatch (voices + first, controls + first, n, setup, call, drift, angles, passes, passColumns,
                           glowAngles, auraStack);
        fastmath::sines (glowAngles, glowSines, n * numGlowSlots);
        auraWavesOfStack (auraStack, setup, passes);

        layersOfBatch (voices + first, passes, passColumns, n, setup, call, sample, angles, glowSines,
                       parabolicSines + n);
    }
}

void processVoicesBaseline (QuorindVoice* const* voices, const VoiceControls* const* controls,
                            const VoiceModulation* const* modulations, int count, const ResonanceCallSetup& setup,
                            const RenderCallContext& call, const SampleContext& sample, float* filteredWeights) noexcept
{
    processVoicesLoop (voices, controls, modulations, count, setup, call, sample, filteredWeights);
}

QUORIND_FOUR_WIDE_TARGET void processVoicesWide (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                                 const VoiceModulation* const* modulations, int count,
                                                 const ResonanceCallSetup& setup, const RenderCallContext& call,
                                                 const SampleContext& sample, float* filteredWeights) noexcept
{
    processVoicesLoop (voices, controls, modulations, count, setup, call, sample, filteredWeights);
}
} // namespace

void processResonanceEngineVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                   const VoiceModulation* const* modulations, int count, const ResonanceCallSetup& setup,
                                   const RenderCallContext& call, const SampleContext& sample,
                                   float* filteredWeights) noexcept
{
    if (fastmath::wideKernelsChosen())
        processVoicesWide (voices, controls, modulations, count, setup, call, sample, filteredWeights);
    else
        processVoicesBaseline (voices, controls, modulations, count, setup, call, sample, filteredWeights);
}
