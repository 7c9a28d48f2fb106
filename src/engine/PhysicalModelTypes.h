#pragma once

#include "engine/BodyProfiles.h"
#include "engine/EngineMath.h"
#include "engine/ExciterProfiles.h"
#include "engine/StringProfiles.h"

#include <array>

// The values the exciter, the string and the body hand each other: the 48 model
// parameters as the model reads them, the controls fixed for a render call, and the
// signals of one voice and sample.

// Type selector of the aether (exciter) and drift (string) values: sixths, ties to even.
inline int modelTypeSelector (float value) noexcept
{
    return quorind::clampValue (quorind::roundHalfEven (6.0f * quorind::clamp01 (value)), 0, 6);
}

inline int bodyTypeSelector (int morphMode) noexcept
{
    return quorind::clampValue (morphMode, 0, 6);
}

// A variant knob in sixths, 0..1; the stored value is not limited first, so it is
// clamped before it becomes an integer (any stored value, even a wild one, lands in range).
inline float variantStep (float value) noexcept
{
    return quorind::clampValue (std::nearbyint (6.0f * value), 0.0f, 6.0f) / 6.0f;
}

// The model parameters after intake: each modulation target limited to 0..1 with the
// voice's offset, the two variants as stored.
struct ModelValues
{
    float exciterContact, exciterHardness, exciterClick, exciterFriction, exciterTone, exciterBlur, exciterThump,
          exciterBodySend, exciterMaterialVariant, exciterEnergy, exciterVelocity, exciterHumanize, exciterMass,
          exciterKnock, exciterScrape, exciterBow, exciterPressure, exciterGrain, exciterBridge, exciterDamping;
    float bodyModalQ, bodyBloom, bodyCavity, bodyShimmer, bodyWood, bodyGlass, bodyMetal, bodyDark, bodyVariant,
          bodySize, bodyThickness, bodyDensity, bodyResonance, bodyDecay, bodySpread, bodyDamping, bodyKnock,
          bodyAir, bodyWarp, bodyDrive;
    float stringDamping, stringStiffness, stringSympathetic, stringBodySend, stringDual, stringHarmonic, stringBow,
          stringOvertone;
};

//==============================================================================
// Controls that depend only on the sound, the macro frame and the model values.

struct StringControls
{
    int type = 0;
    StringProfile profile {};
    float stiffnessMix, sympatheticMix, dampingMix, dampingCurve, overtoneCurve, overtoneWeight;
    float stringStiffnessOffset, stringColorOffset, sympatheticAmount, stringSendOffset, stringSustainAmount,
          stringDampingAmount, stringOvertoneAmount, harmonicAmount, dualAmount, stringSendAmount, lineBGainOffset,
          lineBExcitation, stringBowAmount, stringLossOffset, lossShade, resonanceDepth;

    // Line A's loss low-pass coefficient, and the parts of the loop gains and of line B's
    // loss coefficient that the voice and the LFOs leave alone.
    float lossCoefA, loopGainAPart, lineASlowCoefPart, loopGainBPart, lossCoefBPart;
    float lineABandCoef;
    // Line B's input weights, the ring drive and line A's body weight that hold for the
    // call, each the leading or bracketed part of its product.
    float bowPressureWeight, bodyMixWeight, bowNoiseWeight, malletWeight, ringDrive, lineABodyWeight;
};

struct ExciterControls
{
    int type = 0;
    ExciterProfile profile {};
    float isFinger, isPick, isFelt, isWood, isMetal, isBow, isHammer;
    float clickMix, pinkMix, contactMix, hardnessMix, frictionMix, sendMix, energyCurve, dampedEnergy;
    float strikeHardness, exciterBrightness, timeScale, noiseAmount, softness, bowLevel, sendLevel, scrapeLevel,
          thumpLevel, exciterTilt, drivenBrightness, strikeForce, toneColor;

    // Parts of the per-voice values: pitchBrightness without LFO 2; strike and energyOffset
    // without their velocity terms, and those terms' weights.
    float pitchBrightnessPart, strikePart, strikeVelocityWeight, energyOffsetPart, energyVelocityWeight;
    // The string's factor on the exciter envelope's rate.
    float envelopeDamping;
    float padCoef, malletCoef, pluckCoef, bowNoiseCoef;
    // The excitation's call-constant factors, each the leading or bracketed part of its
    // product so the sample's arithmetic is unchanged.
    float padLowWeight, padSmoothWeight, malletNoiseWeight, malletLowWeight, pluckWeight, bowNoiseWeight;
    float thumpDrive, padStrikeWeight, padSoftWeight, malletStrikeWeight, pluckStrikeWeight, burstWeight;
    float bowPressureBase, bowMotionScale, scrapeMotionWeight, bowWeight, excitationWeight;
};

struct BodyControls
{
    static constexpr int numModes = 4;

    int type = 0;
    BodyProfile profile {};
    float bodyVariantBipolar, warmCurve, motionCurve;
    float woodAmount, glassAmount, metalMix, massAmount, bodyDepth, darkAmount, dampAmount, mutedAmount, qAmount,
          modeDrive, decayAmount, knockAmount, airAmount, ringAmount, spreadAmount, shimmerAmount, bodyHardness,
          warmTone, darkTilt, spreadMix, warmAmount;

    // Parts of bodyAirAmount and metalTone inside their inner clamp, before the LFO and
    // pitchBrightness terms.
    float bodyAirPart, metalTonePart;
    float baseFrequencyScale;
    // Per mode: ratio to the base frequency, the radius and input gain before their
    // LFO- and pitch-dependent terms, the gain constant Gk, the weight in modeSum.
    std::array<float, numModes> modeRatios {}, modeRadiusPart {}, modeGainPart {}, modeGainConstant {}, modeSumWeights {};
    float modeSignalScale;
    float lowCoef, warmCoef;
    int modeCount = 4; // modes that run; the rest decay

    // The body voices' and the output mix's factors that hold for the call, each the
    // leading or bracketed part of its product so the sample's arithmetic is unchanged.
    std::array<float, 9> saturatorGains {}; // [6] and [8] follow the LFO and are not used
    float mutedVoiceScale, knockVoiceScale, spreadVoiceScale, spreadVoiceWeight;
    float modesWeight, warmSignalWeight, metalToneWeight, warmToneWeight, bodyAirWeight;
    float dualLineScale, bodyTap, bandTap, saturationTap, bowTermScale, dampTermScale;
    float sendTermScale, sendMixWeight, sendWarmWeight, sendLowWeight, ringOvertoneWeight;
    // The coloration filters' and the body input's call-constant weights.
    float lineASaturationGain, lowBandWeight, lowLineWeight;
    float pluckInputWeight, excitationInputWeight, malletInputWeight, bandInputWeight, lowInputWeight;
};

// The controls that follow the two LFOs (and pitchBrightness, which follows LFO 2): the
// same for every voice of a sample, so they are taken again only when an LFO moves.
struct ModelLfoControls
{
    float lfo1 = 0.0f, lfo2 = 0.0f; // the LFO outputs they were taken for

    // exciter
    float pitchBrightness, bowPhaseScale;

    // body: the coloration, the modes and the body voices' weights
    float bodyAirAmount, metalTone, colorAmount, metalAmount, driveGain;
    std::array<float, BodyControls::numModes> modeRadii {}, modeRadiiDoubled {}, modeRadiiSquared {}, modeGains {};
    float bandCoef, toneCoef;
    float toneSaturatorGain, bandSaturatorGain;
    float metalVoiceWeight, mutedWeight, airVoiceWeight, airVoiceLimit, knockVoiceLimit;
    float shimmerMixWeight, shimmerMixLimit, metalMixLimit;

    // output mix
    float ringTap, modesTap, ringHarmonicWeight, overtoneScale, bandOvertoneWeight, toneOvertoneWeight, balance;

    // string
    float lossCoefB, lineBSmoothCoef, lineASlowCoef;
    float lineBModesWeight, lineBCoreWeight, lineBPluckWeight, lineBDrive, lineADrive;
};

struct ModelControls
{
    StringControls string;
    ExciterControls exciter;
    BodyControls body;
    ModelLfoControls lfo;
};

// The values that depend only on a voice's velocity (and the call's controls), the same at
// every sample of a note.
struct ModelNoteControls
{
    float velocity; // the velocity they were taken for
    float strike, clickLevel, envelopeRate, hitScale, noiseCoefA, noiseCoefB, thumpScale, clickNoiseWeight,
          bowSineWeight, levelShape;
};

//==============================================================================
// The signals of one voice and sample, in the order they arise; each stage writes its
// own before a later one reads it, so nothing is cleared up front.
struct ModelSample
{
    float driftMix;
    const ModelNoteControls* note;

    // exciter envelope
    float exciterEnvelope, hitAmplitude;

    // line A pitch and read
    double baseFrequency, detune;
    int lengthA;
    float readA;

    // line B read and loss filters; the smoother as the previous sample left it
    float lineBLow, previousLineBSmooth, lineBSmooth;

    // excitation
    float white, noiseLow, softNoise, noiseSmooth;
    float padState, malletState, pluckState, bowNoiseState;
    float strikeNoise, burst, bowPressure, bow, excitation; // strikeNoise: the strike term of the excitation
    float scrape; // the bow signal's scrape term

    std::array<float, BodyControls::numModes> modeAngles;

    // line A loss filters
    float lineALow, lineABand, lineASlow, loopGainA;

    // coloration, body input, modes and voices
    float saturatedLineA, bodyLowState, bodyBandState, bodyToneState, bodyWarmState, bodyInput;
    float tanhModeSignal, warmSignal; // warmSignal: tanh(1.42 bodyWarmState)
    float bodyMixCore, bodyMix;

    float ringSignal;
};

//==============================================================================
// The saturators (tanh) of the model, gathered where their arguments become ready: one
// batch per point of the sample, holding every running voice's arguments side by side so
// a single array tanh takes them all (and the loop vectorises). Each stage writes its
// arguments at the voice's slots and reads the results back from the same places.
namespace modelSaturators
{
// Ready once the lines are read and filtered and the contact filters have run.
enum First { thump, lineA, ring, numFirst };
// Ready once the coloration filters have run.
enum Second { warm, mutedVoice, knockVoice, toneVoice, lowVoice, bandVoice, numSecond };
// Ready once the modes have run (then tanh of the mode signal, one per voice).
enum Fourth { shimmerVoice, metalVoice, airVoice, spreadVoice, numFourth };
// Ready once the body mix is known: the values written into both lines.
enum Last { lineBWrite, lineAWrite, numLast };
} // namespace modelSaturators

struct QuorindVoice;

// The running voices of one sample with their signals and their places in the saturator
// batches, for the stages that take every voice of a sample in one call.
struct ModelVoices
{
    QuorindVoice* const* voices;
    ModelSample* samples;
    size_t count;
    float* first;  // numFirst a voice
    float* second; // numSecond a voice
    float* fourth; // numFourth a voice
    float* last;   // numLast a voice

    float* firstOf (size_t voice) const noexcept { return first + voice * (size_t) modelSaturators::numFirst; }
    float* secondOf (size_t voice) const noexcept { return second + voice * (size_t) modelSaturators::numSecond; }
    float* fourthOf (size_t voice) const noexcept { return fourth + voice * (size_t) modelSaturators::numFourth; }
    float* lastOf (size_t voice) const noexcept { return last + voice * (size_t) modelSaturators::numLast; }
};
