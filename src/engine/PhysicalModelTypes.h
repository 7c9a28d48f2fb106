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

struct ModelControls
{
    StringControls string;
    ExciterControls exciter;
    BodyControls body;
};

//==============================================================================
// The signals of one voice and sample, in the order they arise; each stage writes its
// own before a later one reads it, so nothing is cleared up front.
struct ModelSample
{
    float lfo1 = 0.0f, lfo2 = 0.0f; // lfoOutputs[0] and [1]
    float driftMix = 0.0f;

    // exciter, before the string is read
    float pitchBrightness, clickLevel, strike, exciterEnvelope, hitAmplitude;

    // line A pitch and read
    double baseFrequency, detune;
    int lengthA;
    float readA;

    // excitation
    float white, noiseLow, softNoise, noiseSmooth;
    float padState, malletState, pluckState, bowNoiseState;
    float bowPressure, excitation;

    // body values that follow the LFO, pitchBrightness and the voice's pitch
    float bodyAirAmount, metalTone, colorAmount, metalAmount, driveGain;
    std::array<float, BodyControls::numModes> modeAngles, modeRadii, modeGains;

    // line A loss filters
    float lineALow, lineABand, lineASlow, loopGainA;

    // body input, modes and voices
    float lineASaturation, saturatedLineA, bodyLowState, bodyBandState, bodyToneState, bodyWarmState, bodyInput;
    float modeSignal, tanhModeSignal, warmSignal; // warmSignal: tanh(1.42 bodyWarmState)
    float bodyMixCore, bodyMix;

    // line B; line A's write position as it stood before both advanced
    float lineBLow, lineBSmooth, ringSignal;
    int writePositionA;
};
