/*
 * Computes a resonant body for each voice: four two-pole modes plus one-pole low, band, tone and
 * warm filters, mixed with string and exciter signals into each voice's output. prepareControls
 * fills controls.body from the body profile, variant values, sound and macro frame, reading
 * controls.string and controls.exciter as they already stand. followLfos then fills controls.lfo
 * from those body values, and tuneModes turns a frequency into mode angles. The *OfVoices methods
 * work on ModelLanes four voices at a time, one step per call. beginBodyOfVoices,
 * colorLineAOfVoices, runModesOfVoices, driveBodyVoicesOfVoices and mixOfVoices each read rows
 * written by the one before, ending in m.output.
 */
#include "engine/BodyModel.h"

#include "engine/PerformanceProfile.h"
#include "engine/RenderContext.h"
#include "engine/EngineMath.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace quorind;

namespace
{
// The body's material amounts from its profile, the variant values, the sound and the
// string's and exciter's controls.
void formBodyAmounts (BodyControls& b, const StringControls& s, const ExciterControls& e, const ModelValues& v,
                      const PresetData& sound, const MacroFrame& frame) noexcept
{
    // Most amounts first clamp the profile-plus-variant sum to 0..1, then add a macro or string
    // term and clamp again. So warmth, space or damping can still move an amount whose profile
    // part sits below 1. For woodAmount with warmCurve 0.5, an inner 0.7 becomes 0.79, while an
    // inner 1.0 stays at 1.
    const auto& p = b.profile;

    // An exponent below 1 lifts small settings: warmth 0.25 gives a warmCurve near 0.39, while 0
    // and 1 map to themselves; motionCurve works the same way with 0.55.
    b.warmCurve = std::pow (clamp01 (frame.warmth), 0.68f);
    b.motionCurve = std::pow (clamp01 (sound.motion), 0.55f);

    b.woodAmount = clamp01 (0.18f * b.warmCurve + clamp01 (p.woodBase + 0.22f * v.bodyWood + 0.04f * v.bodyDensity
                                                           - 0.04f * v.bodyGlass));
    b.glassAmount = clamp01 (p.glassBase + 0.24f * v.bodyGlass + 0.06f * v.bodyShimmer + 0.05f * v.bodyAir);
    b.metalMix = clamp01 (p.metalBase + 0.24f * v.bodyMetal + 0.05f * v.bodyDensity + 0.04f * v.bodyDrive);
    b.massAmount = clamp01 (0.22f * b.warmCurve
                            + clamp01 (p.massBase + 0.12f * v.bodySize + 0.1f * v.bodyThickness + 0.08f * v.bodyDensity
                                       + 0.12f * sound.auraAmount + 0.08f * v.bodyDark + 0.06f * sound.auraMorph));
    b.bodyDepth = clamp01 (0.18f * frame.space
                           + clamp01 (p.cavityBase + 0.25f * v.bodyCavity + 0.07f * v.bodyThickness + 0.06f * v.bodySize
                                      + 0.08f * sound.auraMorph + 0.04f * sound.auraAmount));
    b.darkAmount = clamp01 (0.06f * b.warmCurve + clamp01 (p.darkBase + 0.24f * v.bodyDark + 0.06f * v.bodyDamping));
    b.dampAmount = clamp01 (0.42f * s.dampingCurve
                            + clamp01 (p.dampBase + 0.16f * v.bodyDamping + 0.04f * v.bodyThickness - 0.05f * v.bodyAir));
    b.mutedAmount = clamp01 (0.32f * s.dampingCurve + clamp01 (p.muteBase + 0.22f * v.bodyDark + 0.18f * v.bodyDamping));
    // The damping curve scales the profile part down, by 34 % at a curve of 1, before overtone and
    // motion add back. An inner 0.5 with dampingCurve 1 and no overtone or motion gives 0.33, and
    // the result never falls below 0.05.
    b.qAmount = clampValue (clampValue (p.qBase + 0.22f * v.bodyModalQ + 0.14f * v.bodyResonance + 0.06f * v.bodyDensity
                                            - 0.08f * v.bodyDamping + 0.08f * sound.harmonicGlowAmount
                                            + 0.04f * sound.harmonicTilt + 0.03f * sound.airTextureColor,
                                        0.08f, 1.0f)
                                    * (1.0f - 0.34f * s.dampingCurve)
                                + 0.13f * s.overtoneCurve + 0.05f * b.motionCurve,
                            0.05f, 1.0f);
    b.modeDrive = clampValue (clampValue (p.driveBase + 0.09f * v.bodyResonance + 0.04f * v.bodyDrive
                                              + 0.09f * sound.harmonicGlowAmount + 0.04f * sound.auraAmount,
                                          0.04f, 0.58f)
                                      * (1.0f - 0.28f * s.dampingCurve)
                                  + 0.09f * s.overtoneCurve + 0.04f * b.motionCurve,
                              0.02f, 0.68f);
    // Unlike the 0..1 amounts, decay spans 0.22 to 2.35. It multiplies qAmount in each mode's
    // radius part, so long decays push radii toward the ceiling that followLfos clamps them to.
    b.decayAmount = clampValue (0.12f * b.motionCurve
                                    + (1.0f - 0.36f * s.dampingCurve)
                                          * clampValue (p.decayBase + 0.34f * v.bodyDecay + 0.18f * sound.harmonicGlowAmount
                                                            + 0.08f * v.bodyThickness - 0.2f * v.bodyDamping - 0.04f * p.muteBase,
                                                        0.35f, 2.2f),
                                0.22f, 2.35f);
    b.knockAmount = clamp01 (0.1f * b.warmCurve + clamp01 (p.knockBase + 0.18f * v.bodyWood + 0.18f * v.bodyKnock
                                                           + 0.05f * v.bodyDrive));
    b.airAmount = clamp01 (0.18f * v.bodyGlass + clamp01 (p.airBase + 0.12f * v.bodyAir + 0.08f * v.bodyShimmer
                                                          + 0.16f * sound.airTextureAmount + 0.2f * sound.airTextureColor));
    b.ringAmount = clamp01 (0.2f * v.bodyMetal + clamp01 (p.ringBase + 0.12f * sound.harmonicTilt
                                                          + 0.08f * sound.harmonicGlowAmount + 0.04f * v.bodyDrive));
    b.spreadAmount = clamp01 (0.07f * v.bodySpread + 0.1f * v.bodyWarp + clamp01 (p.spreadBase + 0.1f * b.motionCurve));
    b.shimmerAmount = clamp01 (p.shimmerBase + 0.28f * v.bodyShimmer + 0.1f * v.bodyAir + 0.12f * sound.airTextureColor
                               + 0.08f * sound.airTextureAmount + 0.04f * sound.harmonicGlowAmount
                               + 0.24f * s.overtoneCurve * (1.0f - 0.42f * s.dampingCurve));
    b.bodyHardness = clamp01 (p.hardnessBase + 0.06f * b.warmCurve + 0.16f * v.bodyKnock + 0.1f * v.bodyDrive);
    b.warmTone = clamp01 (0.42f * clamp01 (0.48f * (1.0f - e.toneColor) + 0.46f * frame.warmth + 0.18f * s.resonanceDepth)
                          + 0.7f * b.woodAmount);
    // Only parts: followLfos adds the LFO and pitch-brightness terms and the glass or metal
    // amounts before clamping them into bodyAirAmount and metalTone.
    b.bodyAirPart = s.profile.bodyAirBase + 0.16f * sound.sparkleColor + 0.52f * frame.air + 0.24f * e.toneColor;
    b.metalTonePart = s.profile.bodyToneBase + 0.1f * frame.tone + 0.58f * e.toneColor;
    // darkTilt is never positive; it lies in -1..0. Where it is added, it lowers the mode radii,
    // lowCoef, warmCoef and driveGain.
    b.darkTilt = -clamp01 (0.18f * (1.0f - frame.tone) + b.darkAmount);
    b.spreadMix = clamp01 (0.56f * b.spreadAmount + 0.34f * b.massAmount);
    b.warmAmount = clamp01 (0.12f * b.mutedAmount + 0.46f * b.knockAmount + 0.3f * b.woodAmount);
}

// Mode tuning: ratios, and the parts of the radii and gains fixed for the call.
void tuneBodyModes (BodyControls& b, const StringControls& s, const ModelValues& v, const MacroFrame& frame) noexcept
{
    const auto& p = b.profile;

    // With massAmount and bodyDepth both in 0..1, the body sits at 0.36 to 0.8 times the note
    // frequency before tuneModes clamps it.
    b.baseFrequencyScale = 0.36f + 0.34f * b.massAmount + 0.1f * b.bodyDepth;
    // Modes 1 to 3 are clamped twice: first the sized profile ratio, then again after the spread
    // or warp offset. That offset is zero at 0.5 and reaches half its weight either way at 0 and
    // 1. Mode 0 takes no offset.
    b.modeRatios = {
        clampValue ((0.92f + 0.16f * v.bodySize) * p.modeRatioBase0, 0.42f, 1.18f),
        clampValue (clampValue ((0.9f + 0.2f * v.bodySize + 0.02f * b.bodyVariantBipolar) * p.modeRatioBase1, 0.78f, 2.28f)
                        + 0.16f * (v.bodySpread - 0.5f),
                    0.78f, 2.3f),
        clampValue (clampValue ((0.88f + 0.24f * v.bodySize + 0.03f * b.bodyVariantBipolar) * p.modeRatioBase2, 1.18f, 3.42f)
                        + 0.22f * (v.bodyWarp - 0.5f),
                    1.18f, 3.48f),
        clampValue (clampValue ((0.86f + 0.28f * v.bodySize + 0.04f * b.bodyVariantBipolar) * p.modeRatioBase3, 1.7f, 5.0f)
                        + 0.32f * (v.bodySpread - 0.5f),
                    1.7f, 5.08f),
    };

    for (int k = 0; k < BodyControls::numModes; ++k)
    {
        // u is 0.25, 0.5, 0.75 and 1 for the four modes. Higher modes therefore lose more radius
        // to damping and muting and gain more from shimmer, while knock weighs on the lower ones.
        const float u = (float) (k + 1) / 4.0f;
        // Only the fixed part of the radius; followLfos adds the metal-tone and air terms and
        // clamps the sum below 1.
        b.modeRadiusPart[(size_t) k] = 0.925f + 0.052f * b.qAmount * b.decayAmount + 0.004f * b.ringAmount
                                     + 0.006f * u * b.shimmerAmount - u * (0.07f * b.dampAmount + 0.035f * b.mutedAmount)
                                     + 0.034f * b.darkTilt - 0.01f * s.lossShade;
        b.modeGainPart[(size_t) k] = 1.0f + 0.28f * b.bodyDepth + 0.12f * b.bodyHardness + 0.1f * u * b.shimmerAmount
                                   + 0.08f * (1.0f - u) * b.knockAmount;
        // 0.0385, 0.043, 0.0475 and 0.052 from the lowest mode up.
        b.modeGainConstant[(size_t) k] = 0.034f + 0.018f * u;
        // The lowest mode's weight follows massAmount; the others follow qAmount and rise with u.
        b.modeSumWeights[(size_t) k] = k == 0 ? 0.72f + 0.3f * b.massAmount : (0.3f * b.qAmount + 0.34f) + 0.1f * u;
    }

    b.modeSignalScale = 0.58f + 0.8f * b.modeDrive;
    // lowCoef and warmCoef are one-pole smoothing factors used by colorLineAOfVoices. Their small
    // ranges keep those filters slow: lowCoef 0.02 moves the low state 2 % of the way to its
    // target each step.
    b.lowCoef = clampValue (0.006f + 0.026f * s.resonanceDepth + 0.014f * frame.warmth + 0.006f * (1.0f - b.dampAmount)
                                + 0.0025f * b.darkTilt,
                            0.0025f, 0.066f);
    b.warmCoef = clampValue (0.0038f + 0.014f * s.resonanceDepth + 0.005f * frame.space + 0.0015f * b.darkTilt
                                 + 0.003f * b.bodyDepth + 0.005f * b.massAmount,
                             0.0015f, 0.044f);

    // Indexed by use. Entries 0 shimmer, 1 metal, 3 air and 5 spread are read by
    // driveBodyVoicesOfVoices; entries 2 muted, 4 knock and 7 low are read by colorLineAOfVoices.
    b.saturatorGains = { 1.0f + 1.2f * b.shimmerAmount, 1.0f + 1.05f * b.ringAmount, 1.0f + 0.44f * b.mutedAmount,
                         1.0f + 0.9f * b.airAmount,     1.0f + 0.7f * b.knockAmount, 1.0f + 0.58f * b.spreadAmount,
                         0.0f,                          1.35f + 0.35f * b.warmTone,  0.0f };
}

// The weights and scales the body's sample mixes with.
void formBodyMixWeights (BodyControls& b, const StringControls& s, const ExciterControls& e, const MacroFrame& frame) noexcept
{
    // The scales and weights down to bodyAirWeight are read only by mixOfVoices, where they set
    // how much each saturated body voice and second-row signal reaches bodyMix.
    b.mutedVoiceScale = (0.1f + 0.15f * b.massAmount) * b.mutedAmount;
    b.knockVoiceScale = 0.08f + 0.15f * b.warmTone;
    b.spreadVoiceScale = 0.09f + 0.18f * b.bodyDepth;
    b.spreadVoiceWeight = clampValue (0.46f + 0.74f * b.bodyDepth + 0.28f * b.massAmount, 0.0f, 1.55f);
    b.modesWeight = 0.16f + 0.24f * b.modeDrive;
    b.warmSignalWeight = 0.1f + 0.18f * s.resonanceDepth + 0.12f * b.bodyDepth;
    b.metalToneWeight = 0.08f + 0.14f * e.toneColor;
    b.warmToneWeight = 0.13f + 0.13f * frame.warmth;
    b.bodyAirWeight = 0.08f + 0.12f * frame.air;

    const auto& stringProfile = s.profile;
    // With dualAmount at 0 this scale is 0, so the line A versus line B difference drops out of
    // the output whatever the sympathetic amount.
    b.dualLineScale = (0.1f + 0.26f * s.sympatheticAmount) * s.dualAmount;
    b.bodyTap = stringProfile.tapBody + 0.15f * s.resonanceDepth + 0.07f * b.bodyDepth
              + 0.05f * b.spreadMix * s.stringSendAmount;
    b.bandTap = stringProfile.tapBand + 0.12f * e.toneColor;
    b.saturationTap = stringProfile.tapSaturation + 0.16f * frame.depth;
    b.bowTermScale = (0.18f + 0.24f * frame.motion) * s.stringBowAmount;
    b.dampTermScale = 0.42f * s.stringDampingAmount;
    b.sendTermScale = s.stringSendAmount * (0.18f + 0.3f * b.massAmount + 0.2f * b.spreadMix);
    b.sendMixWeight = 0.16f + 0.08f * b.massAmount;
    b.sendWarmWeight = 0.42f + 0.18f * b.spreadMix;
    b.sendLowWeight = 0.26f + 0.12f * b.warmAmount;
    b.ringOvertoneWeight = 0.24f + 0.08f * s.sympatheticAmount;

    // The weights from here on feed earlier stages: lineASaturationGain goes to beginBodyOfVoices,
    // the low pair to colorLineAOfVoices, and the input weights to runModesOfVoices.
    b.lineASaturationGain = 1.04f + 0.4f * e.toneColor;
    b.lowBandWeight = 0.18f + 0.16f * e.toneColor;
    b.lowLineWeight = 0.62f + 0.24f * s.resonanceDepth;
    b.pluckInputWeight = 0.018f + 0.024f * e.drivenBrightness;
    b.excitationInputWeight = 0.1f + 0.08f * e.sendLevel;
    b.malletInputWeight = 0.03f + 0.03f * e.sendLevel;
    b.bandInputWeight = 0.14f + 0.06f * e.toneColor;
    b.lowInputWeight = 0.05f + 0.05f * s.resonanceDepth;
}
} // namespace

void QuorindHalvoBodyModel::prepareControls (ModelControls& controls, const ModelValues& v, const PresetData& sound,
                                             const MacroFrame& frame, int performanceMode, int activeVoiceCount) noexcept
{
    auto& b = controls.body;
    const auto& s = controls.string;
    const auto& e = controls.exciter;

    // The order matters. The profile and bipolar variant must be set before the amounts, and the
    // amounts before tuneBodyModes and the mix weights, since each step reads fields the one
    // before wrote.
    b.type = bodyTypeSelector (sound.morphMode);
    const float step = variantStep (v.bodyVariant);
    b.profile = bodyProfileFor (b.type, step);
    // Spreads the variant step around zero: a step of 0.25 gives -0.5 and 0.5 gives 0.
    // tuneBodyModes uses it to nudge the ratios of modes 1 to 3.
    b.bodyVariantBipolar = 2.0f * step - 1.0f;

    formBodyAmounts (b, s, e, v, sound, frame);
    tuneBodyModes (b, s, v, frame);
    b.modeCount = modeCountFor (performanceMode, activeVoiceCount);
    formBodyMixWeights (b, s, e, frame);
}

int QuorindHalvoBodyModel::modeCountFor (int performanceMode, int activeVoiceCount) noexcept
{
    // The count depends on the performance mode and the number of sounding voices. modeTermsOf
    // later clamps it to 0..numModes, and modes past it fade rather than ring.
    return performanceProfile (performanceMode).bodyModeCount (activeVoiceCount);
}

void QuorindHalvoBodyModel::followLfos (ModelControls& controls, const MacroFrame& frame) noexcept
{
    // Reads only body and string fields written earlier and writes only controls.lfo. It can
    // therefore be rerun after lfo2 or pitchBrightness change without recomputing the body.
    const auto& b = controls.body;
    const auto& s = controls.string;
    auto& f = controls.lfo;
    const float pitchBrightness = f.pitchBrightness;

    // The LFO enters through its magnitude, so an lfo2 of 0.5 and one of -0.5 give the same air
    // amount.
    f.bodyAirAmount = clamp01 (0.42f * clamp01 (b.bodyAirPart + 0.06f * std::abs (f.lfo2)) + 0.7f * b.glassAmount);
    f.metalTone = clamp01 (0.42f * clamp01 (b.metalTonePart + 0.34f * pitchBrightness) + 0.7f * b.metalMix);
    f.colorAmount = clamp01 (0.2f * b.shimmerAmount + 0.62f * f.bodyAirAmount + 0.24f * b.airAmount);
    f.metalAmount = clamp01 (0.7f * f.metalTone + 0.22f * b.ringAmount);
    // Clamped to 0.56..1.25; with every amount and tone at 0 it is exactly 1.
    f.driveGain = clampValue (1.0f + 0.22f * b.darkTilt - 0.11f * b.mutedAmount + 0.065f * f.bodyAirAmount
                                  + 0.05f * f.metalTone + 0.05f * b.shimmerAmount + 0.012f * b.knockAmount
                                  + 0.02f * b.spreadAmount,
                              0.56f, 1.25f);

    const float bodyAir = f.bodyAirAmount, metalTone = f.metalTone, color = f.colorAmount;

    // Each mode's radius also doubled and squared, the factors its recursion takes.
    for (size_t k = 0; k < (size_t) BodyControls::numModes; ++k)
    {
        // The radius is held to 0.78..0.9994, below 1, so each two-pole recursion in runVoiceModes
        // decays instead of growing; the closer r is to 1, the longer the mode rings.
        const float r = clampValue (b.modeRadiusPart[k] + 0.01f * metalTone + 0.008f * bodyAir, 0.78f, 0.9994f);
        f.modeRadii[k] = r;
        f.modeRadiiDoubled[k] = 2.0f * r;
        f.modeRadiiSquared[k] = r * r;
        // modeDrive enters every mode gain here and also modeSignalScale, so it scales the mode
        // path both on input and on output.
        f.modeGains[k] = (b.modeGainPart[k] + 0.16f * metalTone + 0.14f * bodyAir) * b.modeGainConstant[k] * b.modeDrive;
    }

    // Smoothing factors for the band and tone filters in colorLineAOfVoices, which become faster
    // with more air, metal tone or Q.
    f.bandCoef = clampValue (0.04f + 0.22f * bodyAir + 0.035f * frame.motion + 0.05f * b.qAmount, 0.024f, 0.39f);
    f.toneCoef = clampValue (0.07f + 0.31f * metalTone + 0.048f * pitchBrightness + 0.07f * b.qAmount, 0.048f, 0.52f);

    f.toneSaturatorGain = 1.15f + 0.85f * metalTone;
    f.bandSaturatorGain = 1.2f + 0.7f * bodyAir;
    f.metalVoiceWeight = 0.07f + 0.17f * metalTone;
    f.mutedWeight = clampValue (0.52f + 0.2f * b.massAmount + 0.7f * b.mutedAmount - 0.18f * bodyAir, 0.0f, 1.45f);
    f.airVoiceWeight = 0.07f + 0.16f * bodyAir;
    f.airVoiceLimit = clampValue (0.48f + 0.62f * bodyAir + 0.22f * b.airAmount + 0.16f * b.shimmerAmount, 0.0f, 1.45f);
    f.knockVoiceLimit = clampValue (0.62f + 0.55f * b.warmTone + 0.22f * b.knockAmount - 0.1f * bodyAir, 0.0f, 1.35f);
    f.shimmerMixWeight = 0.08f + 0.13f * bodyAir + 0.08f * b.qAmount;
    f.shimmerMixLimit = clampValue (0.42f + 0.78f * b.shimmerAmount + 0.26f * bodyAir + 0.18f * b.qAmount, 0.0f, 1.55f);
    f.metalMixLimit = clampValue (0.5f + 0.66f * metalTone + 0.24f * b.ringAmount - 0.1f * b.mutedAmount, 0.0f, 1.5f);

    const auto& p = s.profile;
    f.ringTap = p.tapRing + 0.17f * bodyAir + 0.1f * metalTone + 0.05f * s.stringOvertoneAmount * color;
    f.modesTap = p.tapModes + 0.15f * b.modeDrive + 0.05f * s.harmonicAmount * color
               + 0.05f * s.stringOvertoneAmount * b.shimmerAmount;
    f.ringHarmonicWeight = (0.16f + 0.18f * bodyAir + 0.1f * metalTone) * s.harmonicAmount;
    f.overtoneScale = s.stringOvertoneAmount * (0.16f + 0.2f * bodyAir + 0.15f * metalTone + 0.12f * b.shimmerAmount);
    f.bandOvertoneWeight = 0.34f + 0.16f * color;
    f.toneOvertoneWeight = 0.3f + 0.12f * f.metalAmount;
    // An overall trim clamped to 0.62..1.12. It is 1 with every string amount at 0, falls as the
    // sympathetic, harmonic, overtone and damping amounts rise, and rises with bow and send.
    f.balance = clampValue (1.0f - 0.08f * s.sympatheticAmount - (0.045f + 0.02f * color) * s.harmonicAmount
                                - (0.06f + 0.018f * color + 0.01f * f.metalAmount) * s.stringOvertoneAmount
                                + 0.02f * s.stringBowAmount - 0.12f * s.stringDampingAmount
                                + (0.035f + 0.03f * b.spreadMix) * s.stringSendAmount,
                            0.62f, 1.12f);
}

void QuorindHalvoBodyModel::tuneModes (const ModelControls& controls, float sampleRate, float baseFrequency,
                                       std::array<float, BodyControls::numModes>& angles) noexcept
{
    const auto& b = controls.body;
    // The body frequency is kept between 36 Hz and 16 % of the sample rate, 7680 Hz at 48 kHz.
    // With the largest ratio of 5.08 a mode could reach about 39 kHz, which the 0.43 x rate
    // ceiling of 20640 Hz then limits.
    const float bodyBaseFrequency = clampValue (b.baseFrequencyScale * baseFrequency, 36.0f, 0.16f * sampleRate);
    const float highest = 0.43f * sampleRate;

    // Every mode's angle, the four at once: a mode below 32 Hz is tuned to 32 Hz, the
    // same product and quotient taken on 32 in place of the frequency.
#if defined(__SSE2__)
    const __m128 frequency = _mm_mul_ps (_mm_loadu_ps (b.modeRatios.data()), _mm_set1_ps (bodyBaseFrequency));
    const __m128 lowest = _mm_set1_ps (32.0f);
    const __m128 belowLowest = _mm_cmplt_ps (frequency, lowest);
    // min (highest, frequency) is frequency < highest ? frequency : highest, as minps gives it.
    const __m128 limited = _mm_min_ps (frequency, _mm_set1_ps (highest));
    // A bitwise select on the comparison mask: lanes below 32 Hz take 32, the rest take the
    // limited frequency.
    const __m128 tuned = _mm_or_ps (_mm_and_ps (belowLowest, lowest), _mm_andnot_ps (belowLowest, limited));
    // The product is formed before the division, as in the scalar line, so both paths round alike.
    // For example, 110 Hz at 48 kHz gives about 0.0144 radians.
    _mm_storeu_ps (angles.data(), _mm_div_ps (_mm_mul_ps (_mm_set1_ps (twoPiF), tuned), _mm_set1_ps (sampleRate)));
#else
    for (size_t k = 0; k < (size_t) BodyControls::numModes; ++k)
    {
        const float frequency = b.modeRatios[k] * bodyBaseFrequency;
        angles[k] = twoPiF * (frequency < 32.0f ? 32.0f : std::min (highest, frequency)) / sampleRate;
    }
#endif
}

namespace
{
using ModeAngles = std::array<float, BodyControls::numModes>;

// Not inlined, because of its attribute. It recomputes the cosine only for running modes whose
// angle changed, and stores that angle as the key for the next comparison. A mode that is not
// running keeps its old cosine until it runs again.
[[gnu::noinline]] void retuneModeCosines (QuorindVoice& voice, const ModeAngles& angles, size_t running) noexcept
{
    for (size_t k = 0; k < running; ++k)
    {
        if (angles[k] != voice.modeCosineAngles[k])
        {
            voice.modeCosineAngles[k] = angles[k];
            voice.modeCosines[k] = fastmath::cosine (angles[k]);
        }
    }
}

// What every voice's modes take from the call, copied once for a sample's voices: the
// voices' records cannot overlap a copy, so its values stay in registers across them.
struct ModeTerms
{
    ModeAngles radiiDoubled, gains, radiiSquared, sumWeights;
    float signalScale;
    size_t running;
};

ModeTerms modeTermsOf (const BodyControls& b, const ModelLfoControls& f) noexcept
{
    // running is modeCount clamped to 0..numModes, the number of lowest modes that ring this step.
    return { f.modeRadiiDoubled, f.modeGains,        f.modeRadiiSquared,
             b.modeSumWeights,   b.modeSignalScale, (size_t) clampValue (b.modeCount, 0, BodyControls::numModes) };
}

// A voice's modes driven by the body's input: the running ones ring on, the others decay.
// Gives each mode's weighted signal, 0 where the mode does not run.
inline void runVoiceModes (QuorindVoice& voice, const ModeTerms& t, float input, const ModeAngles& angles,
                           ModeAngles& weighted) noexcept
{
    const size_t running = t.running;

    // A mode's cosine is taken again only when its angle moved, which a held note's
    // angles seldom do: one comparison of all four first.
#if defined(__SSE2__)
    const int moved = _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (angles.data()),
                                                      _mm_loadu_ps (voice.modeCosineAngles.data())))
                    & ((1 << running) - 1);
#else
    const int moved = 1;
#endif
    // The mask keeps only running lanes: with running 2, only modes 0 and 1 can trigger a retune,
    // and with 0 none can. Without SSE2 the per-mode check is left to retuneModeCosines.
    if (moved != 0)
        retuneModeCosines (voice, angles, running);

    // The recursion of the four modes at once, each lane its mode's operations; a mode
    // that does not run fades instead, and resumes from there when it runs again.
#if defined(__SSE2__)
    const __m128 y1 = _mm_loadu_ps (voice.modalY1.data()), y2 = _mm_loadu_ps (voice.modalY2.data());
    // The two-pole resonator y = 2r·cos(angle)·y1 + gain·input − r²·y2, built from the doubled and
    // squared radii made in followLfos.
    const __m128 recursion = _mm_sub_ps (
        _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (t.radiiDoubled.data()), _mm_loadu_ps (voice.modeCosines.data())), y1),
                    _mm_mul_ps (_mm_loadu_ps (t.gains.data()), _mm_set1_ps (input))),
        _mm_mul_ps (_mm_loadu_ps (t.radiiSquared.data()), y2));
    // clampValue (y, -4, 4): minps and maxps keep a NaN where the comparisons do.
    const __m128 y = _mm_max_ps (_mm_set1_ps (-4.0f), _mm_min_ps (recursion, _mm_set1_ps (4.0f)));

    const __m128i laneNumbers = _mm_set_epi32 (3, 2, 1, 0);
    // Lane k runs when k < running: with running 3, lanes 0 to 2 take the new states and lane 3
    // fades.
    const __m128 runs = _mm_castsi128_ps (_mm_cmplt_epi32 (laneNumbers, _mm_set1_epi32 ((int) running)));
    // A resting mode's two states shrink by 0.9965 each call, so after 1000 calls about 3 %
    // remains.
    const __m128 fade = _mm_set1_ps (0.9965f);
    _mm_storeu_ps (voice.modalY1.data(), _mm_or_ps (_mm_and_ps (runs, y), _mm_andnot_ps (runs, _mm_mul_ps (y1, fade))));
    _mm_storeu_ps (voice.modalY2.data(), _mm_or_ps (_mm_and_ps (runs, y1), _mm_andnot_ps (runs, _mm_mul_ps (y2, fade))));
    // And-ing with the mask leaves all bits zero in a resting lane, which is +0, the value the
    // mode sum in runModesOfVoices relies on.
    _mm_storeu_ps (weighted.data(), _mm_and_ps (runs, _mm_mul_ps (_mm_loadu_ps (t.sumWeights.data()), y)));
#else
    for (size_t k = 0; k < (size_t) BodyControls::numModes; ++k)
    {
        const float y1 = voice.modalY1[k], y2 = voice.modalY2[k];
        const float y = clampValue (t.radiiDoubled[k] * voice.modeCosines[k] * y1 + t.gains[k] * input
                                        - t.radiiSquared[k] * y2,
                                    -4.0f, 4.0f);
        const bool runs = k < running;
        voice.modalY1[k] = runs ? y : y1 * 0.9965f;
        voice.modalY2[k] = runs ? y1 : y2 * 0.9965f;
        weighted[k] = runs ? t.sumWeights[k] * y : 0.0f;
    }
#endif
}
} // namespace

void QuorindHalvoBodyModel::takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept
{
    // Velocity, strike force and resonance depth each raise the level shape from 0.16. Velocity
    // 0.5 with the others at 0 gives 0.24, and the result never exceeds 0.74.
    note.levelShape = clampValue (0.16f + 0.16f * velocity + 0.16f * controls.exciter.strikeForce
                                      + 0.18f * controls.string.resonanceDepth,
                                  0.0f, 0.74f);
}

void QuorindHalvoBodyModel::beginBodyOfVoices (ModelLanes& m, const ModelControls& controls, float sampleRate) noexcept
{
    for (size_t j = 0; j < m.count; ++j)
    {
        // Compared by bits, so that nothing but the very frequency keeps the angles.
        if (bitCast<std::uint32_t> (m.bodyFrequency[j]) != bitCast<std::uint32_t> (m.tunedFrequency[j]))
        {
            // Only a voice whose frequency changed is retuned. tunedFrequency then holds the
            // frequency its angles came from; because the comparison is by bits, -0 and +0 count
            // as different.
            tuneModes (controls, sampleRate, m.bodyFrequency[j], m.modeAngles[j]);
            m.tunedFrequency[j] = m.bodyFrequency[j];
        }
    }

    // The lineA saturator input for every lane, padding included: 0.78 of the low line plus 0.62
    // of the slow line, times the gain. colorLineAOfVoices reads this row back as saturatedLineA.
    const ModelQuad& gain = controls.quad (controls.body.lineASaturationGain);
    float* const lineA = m.first[modelSaturators::lineA];
    for (size_t j = 0; j < m.width; j += 4)
        setQuad (lineA, j, (0.78f * quadOf (m.lineALow, j) + 0.62f * quadOf (m.lineASlow, j)) * gain);
}

void QuorindHalvoBodyModel::colorLineAOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    using namespace modelSaturators;
    const auto& b = controls.body;
    const auto& f = controls.lfo;
    const ModelQuad& lowCoef = controls.quad (b.lowCoef);
    const ModelQuad& lowBandWeight = controls.quad (b.lowBandWeight);
    const ModelQuad& lowLineWeight = controls.quad (b.lowLineWeight);
    const ModelQuad& bandCoef = controls.quad (f.bandCoef);
    const ModelQuad& toneCoef = controls.quad (f.toneCoef);
    const ModelQuad& warmCoef = controls.quad (b.warmCoef);
    const float* const saturatedLineA = m.first[lineA];

    // The body voices that do not take the mode signal saturate alongside the warm signal.
    const auto& g = b.saturatorGains;
    const ModelQuad& mutedGain = controls.quad (g[2]);
    const ModelQuad& knockGain = controls.quad (g[4]);
    const ModelQuad& lowGain = controls.quad (g[7]);
    const ModelQuad& toneGain = controls.quad (f.toneSaturatorGain);
    const ModelQuad& bandGain = controls.quad (f.bandSaturatorGain);

    // The quads from the last, the rows in their order (see SaturatorRows).
    for (size_t end = m.width; end > 0; end -= 4)
    {
        // end counts down by 4 from width, so width must be a multiple of 4; otherwise end would
        // step past zero and wrap.
        const size_t j = end - 4;
        const ModelQuad lineABand = quadOf (m.lineABand, j), lineALow = quadOf (m.lineALow, j);
        const ModelQuad previousLow = quadOf (m.bodyLow, j), previousBand = quadOf (m.bodyBand, j);
        const ModelQuad previousTone = quadOf (m.bodyTone, j), previousWarm = quadOf (m.bodyWarm, j);
        // Each state moves toward its target by its coefficient, which is one-pole smoothing. With
        // lowCoef 0.02, a previous low of 0 and a target of 1, low becomes 0.02.
        const ModelQuad low = previousLow + lowCoef * (lowBandWeight * lineABand + lowLineWeight * lineALow - previousLow);
        const ModelQuad band = previousBand + bandCoef * (lineABand - 0.42f * quadOf (m.lineASlow, j) - previousBand);
        // tone uses this step's band and warm uses this step's low, so the four updates must stay
        // in this order.
        const ModelQuad tone = previousTone + toneCoef * (0.22f * band + lineABand - 0.28f * lineALow - previousTone);
        const ModelQuad warm = previousWarm
                             + warmCoef * (0.16f * lineALow + 0.72f * low + 0.34f * quadOfSingles (saturatedLineA, j) - previousWarm);
        setQuad (m.bodyLow, j, low);
        setQuad (m.bodyBand, j, band);
        setQuad (m.bodyTone, j, tone);
        setQuad (m.bodyWarm, j, warm);

        // The warm row takes 1.42 times the warm state; runModesOfVoices mixes that row into the
        // body input.
        setQuad (m.second[modelSaturators::warm], j, 1.42f * warm);
        setQuad (m.second[mutedVoice], j, mutedGain * (0.48f * low + 0.46f * warm - 0.12f * band - 0.1f * tone));
        setQuad (m.second[knockVoice], j, knockGain * (0.16f * warm + 0.72f * low + 0.34f * quadOf (m.mallet, j)));
        setQuad (m.second[toneVoice], j, toneGain * tone);
        setQuad (m.second[lowVoice], j, lowGain * low);
        setQuad (m.second[bandVoice], j, bandGain * band);
    }
}

void QuorindHalvoBodyModel::runModesOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    const auto& b = controls.body;
    const ModelQuad& pluckWeight = controls.quad (b.pluckInputWeight);
    const ModelQuad& excitationWeight = controls.quad (b.excitationInputWeight);
    const ModelQuad& malletWeight = controls.quad (b.malletInputWeight);
    const ModelQuad& bandWeight = controls.quad (b.bandInputWeight);
    const ModelQuad& lowWeight = controls.quad (b.lowInputWeight);
    const ModelQuad& resonanceDepth = controls.quad (controls.string.resonanceDepth);
    const float* const warmSignals = m.second[modelSaturators::warm];

    // The body input per lane is the pluck, excitation, mallet and line A signals weighted by the
    // prepared input weights, plus the warm row scaled by resonance depth.
    for (size_t j = 0; j < m.width; j += 4)
        setQuad (m.bodyInput, j,
                 pluckWeight * quadOf (m.pluck, j) + excitationWeight * quadOf (m.excitation, j)
                     + malletWeight * quadOf (m.mallet, j) + bandWeight * quadOf (m.lineABand, j)
                     + lowWeight * quadOf (m.lineALow, j) + 0.05f * quadOfSingles (warmSignals, j) * resonanceDepth);

    // Each voice's mode signal is the sum of its running modes' weighted signals in order; a
    // mode that does not run adds +0, which leaves the sum as it is (from +0 on, a sum never
    // holds -0). Four voices' signals are turned from voices to lanes, so each step of their
    // sums is one instruction; a padding voice has no modes, and its lane holds 0 x the scale.
    float* const modeSignals = m.modeSignals[0];
    const auto terms = modeTermsOf (b, controls.lfo);
    for (size_t j = 0; j < m.width; j += 4)
    {
        std::array<ModeAngles, 4> weighted {};
        // Only real voices run. m.voices, m.bodyInput and m.modeAngles are read only for indices
        // below count, and the rows of the remaining lanes stay zero.
        for (size_t v = 0; v < 4 && j + v < m.count; ++v)
            runVoiceModes (*m.voices[j + v], terms, m.bodyInput[j + v], m.modeAngles[j + v], weighted[v]);
#if defined(__SSE2__)
        __m128 first = _mm_loadu_ps (weighted[0].data()), second = _mm_loadu_ps (weighted[1].data());
        __m128 third = _mm_loadu_ps (weighted[2].data()), fourth = _mm_loadu_ps (weighted[3].data());
        // After the transpose, first holds mode 0 of the four voices, second holds mode 1, and so
        // on, so each add sums one mode across four voices.
        _MM_TRANSPOSE4_PS (first, second, third, fourth);
        // Summed from +0 in mode order, the same order as the scalar path, so both give the same
        // bits.
        const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_setzero_ps(), first), second), third), fourth);
        _mm_storeu_ps (modeSignals + j, _mm_mul_ps (sum, _mm_set1_ps (terms.signalScale)));
#else
        for (size_t v = 0; v < 4; ++v)
            modeSignals[j + v] = ((((0.0f + weighted[v][0]) + weighted[v][1]) + weighted[v][2]) + weighted[v][3])
                               * terms.signalScale;
#endif
    }
}

void QuorindHalvoBodyModel::driveBodyVoicesOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    using namespace modelSaturators;
    const auto& g = controls.body.saturatorGains;
    const ModelQuad& shimmerGain = controls.quad (g[0]);
    const ModelQuad& metalGain = controls.quad (g[1]);
    const ModelQuad& airGain = controls.quad (g[3]);
    const ModelQuad& spreadGain = controls.quad (g[5]);
    const float* const modes = m.modeSignals[0];

    // The quads from the last, the rows in their order (see SaturatorRows).
    for (size_t end = m.width; end > 0; end -= 4)
    {
        const size_t j = end - 4;
        // The four fourth-row saturator inputs mix the mode signal with this step's band, tone,
        // warm and low states from colorLineAOfVoices and with the pluck. The shimmer voice also
        // takes the previous step's smoothed line B.
        const ModelQuad modeSignal = quadOfSingles (modes, j), band = quadOf (m.bodyBand, j), tone = quadOf (m.bodyTone, j);
        const ModelQuad pluck = quadOf (m.pluck, j);
        setQuad (m.fourth[shimmerVoice], j,
                 shimmerGain * (0.34f * modeSignal + 0.22f * quadOf (m.previousLineBSmooth, j) + 0.58f * band + 0.28f * tone));
        setQuad (m.fourth[metalVoice], j, metalGain * (0.3f * modeSignal + 0.82f * tone + 0.3f * pluck));
        setQuad (m.fourth[airVoice], j, airGain * (0.26f * modeSignal + 0.76f * band + 0.24f * pluck));
        setQuad (m.fourth[spreadVoice], j,
                 spreadGain * (0.42f * modeSignal + 0.82f * quadOf (m.bodyWarm, j) + 0.24f * quadOf (m.bodyLow, j)));
    }
}

void QuorindHalvoBodyModel::mixOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    using namespace modelSaturators;
    const auto& b = controls.body;
    const auto& s = controls.string;
    const auto& f = controls.lfo;

    // The saturated body voices into bodyMixCore and bodyMix.
    const ModelQuad& shimmerAmount = controls.quad (b.shimmerAmount);
    const ModelQuad& ringAmount = controls.quad (b.ringAmount);
    const ModelQuad& metalVoiceWeight = controls.quad (f.metalVoiceWeight);
    const ModelQuad& mutedVoiceScale = controls.quad (b.mutedVoiceScale);
    const ModelQuad& airAmount = controls.quad (b.airAmount);
    const ModelQuad& airVoiceWeight = controls.quad (f.airVoiceWeight);
    const ModelQuad& airVoiceLimit = controls.quad (f.airVoiceLimit);
    const ModelQuad& knockVoiceScale = controls.quad (b.knockVoiceScale);
    const ModelQuad& knockAmount = controls.quad (b.knockAmount);
    const ModelQuad& knockVoiceLimit = controls.quad (f.knockVoiceLimit);
    const ModelQuad& spreadAmount = controls.quad (b.spreadAmount);
    const ModelQuad& spreadVoiceScale = controls.quad (b.spreadVoiceScale);
    const ModelQuad& shimmerMixWeight = controls.quad (f.shimmerMixWeight);
    const ModelQuad& shimmerMixLimit = controls.quad (f.shimmerMixLimit);
    const ModelQuad& mutedWeight = controls.quad (f.mutedWeight);
    const ModelQuad& spreadVoiceWeight = controls.quad (b.spreadVoiceWeight);
    const ModelQuad& metalMixLimit = controls.quad (f.metalMixLimit);
    const ModelQuad& modesWeight = controls.quad (b.modesWeight);
    const ModelQuad& resonanceDepth = controls.quad (s.resonanceDepth);
    const ModelQuad& warmSignalWeight = controls.quad (b.warmSignalWeight);
    const ModelQuad& metalTone = controls.quad (f.metalTone);
    const ModelQuad& metalToneWeight = controls.quad (b.metalToneWeight);
    const ModelQuad& warmTone = controls.quad (b.warmTone);
    const ModelQuad& warmToneWeight = controls.quad (b.warmToneWeight);
    const ModelQuad& bodyAirWeight = controls.quad (b.bodyAirWeight);
    const ModelQuad& bodyAirAmount = controls.quad (f.bodyAirAmount);

    // modelOutput's weights: line taps, body, coloration states and ring signal.
    const ModelQuad& dualLineScale = controls.quad (b.dualLineScale);
    const ModelQuad& sympatheticAmount = controls.quad (s.sympatheticAmount);
    const ModelQuad& ringTap = controls.quad (f.ringTap);
    const ModelQuad& modesTap = controls.quad (f.modesTap);
    const ModelQuad& bodyTap = controls.quad (b.bodyTap);
    const ModelQuad& bandTap = controls.quad (b.bandTap);
    const ModelQuad& lineATap = controls.quad (s.profile.tapLineA);
    const ModelQuad& saturationTap = controls.quad (b.saturationTap);
    const ModelQuad& ringHarmonicWeight = controls.quad (f.ringHarmonicWeight);
    const ModelQuad& bowTermScale = controls.quad (b.bowTermScale);
    const ModelQuad& dampTermScale = controls.quad (b.dampTermScale);
    const ModelQuad& sendTermScale = controls.quad (b.sendTermScale);
    const ModelQuad& sendMixWeight = controls.quad (b.sendMixWeight);
    const ModelQuad& sendWarmWeight = controls.quad (b.sendWarmWeight);
    const ModelQuad& sendLowWeight = controls.quad (b.sendLowWeight);
    const ModelQuad& overtoneScale = controls.quad (f.overtoneScale);
    const ModelQuad& ringOvertoneWeight = controls.quad (b.ringOvertoneWeight);
    const ModelQuad& bandOvertoneWeight = controls.quad (f.bandOvertoneWeight);
    const ModelQuad& toneOvertoneWeight = controls.quad (f.toneOvertoneWeight);
    const ModelQuad& outputTrim = controls.quad (s.profile.outputTrim);
    const ModelQuad& driveGain = controls.quad (f.driveGain);
    const ModelQuad& balance = controls.quad (f.balance);

    for (size_t j = 0; j < m.width; j += 4)
    {
        // Each saturated voice is scaled by its amount and weights. Air and knock carry their
        // limits here; shimmer and metal get theirs in core.
        const ModelQuad shimmer = quadOfSingles (m.fourth[shimmerVoice], j) * shimmerAmount;
        const ModelQuad metal = quadOfSingles (m.fourth[metalVoice], j) * ringAmount * metalVoiceWeight;
        const ModelQuad muted = mutedVoiceScale * quadOf (m.second[mutedVoice], j);
        const ModelQuad air = quadOfSingles (m.fourth[airVoice], j) * airAmount * airVoiceWeight * airVoiceLimit;
        const ModelQuad knock = knockVoiceScale * quadOf (m.second[knockVoice], j) * knockAmount * knockVoiceLimit;
        const ModelQuad spread = spreadAmount * quadOfSingles (m.fourth[spreadVoice], j) * spreadVoiceScale;
        const ModelQuad modes = quadOf (m.modeSignals[0], j);

        const ModelQuad core = shimmerMixWeight * shimmer * shimmerMixLimit
                             + muted * mutedWeight
                             + spread * spreadVoiceWeight
                             + metal * metalMixLimit
                             + knock + air;
        // core holds only the saturated body voices. bodyMix adds the mode signal and the
        // second-row warm, tone, low and band saturations, each weighted by a macro or LFO amount.
        const ModelQuad bodyMix = core + modes * modesWeight
                                + quadOf (m.second[warm], j) * resonanceDepth * warmSignalWeight
                                + quadOf (m.second[toneVoice], j) * metalTone * metalToneWeight
                                + quadOf (m.second[lowVoice], j) * warmTone * warmToneWeight
                                + bodyAirWeight * quadOf (m.second[bandVoice], j) * bodyAirAmount;
        setQuad (m.bodyMixCore, j, core);
        setQuad (m.bodyMix, j, bodyMix);

        const ModelQuad amp = quadOf (m.amp, j), envelope = quadOf (m.exciterEnvelope, j);
        const ModelQuad ringSignal = quadOf (m.first[ring], j);
        const ModelQuad lineALow = quadOf (m.lineALow, j), lineABand = quadOf (m.lineABand, j);
        // The dual-line term is line A's low minus 0.92 of line B's low, so two equal lines leave
        // 8 % of the signal.
        const ModelQuad lineTerm = dualLineScale * (lineALow - 0.92f * quadOf (m.lineBLow, j))
                                 + sympatheticAmount * ringSignal * ringTap
                                 + modes * modesTap
                                 + bodyTap * bodyMix
                                 + bandTap * lineABand
                                 + lineATap * lineALow
                                 + saturationTap * quadOf (m.first[lineA], j)
                                 + ringHarmonicWeight * ringSignal;

        // The bow term follows amp and the damp term follows the exciter envelope, so each fades
        // with its own envelope.
        const ModelQuad bowTerm = bowTermScale
                                * (0.18f * bodyMix + 0.45f * quadOf (m.bowNoise, j) + 0.2f * quadOf (m.lineBSmooth, j)) * amp;
        const ModelQuad dampTerm = dampTermScale * (0.3f * lineABand + 0.18f * quadOf (m.mallet, j)) * envelope;
        const ModelQuad sendTerm = sendTermScale
                                 * (sendMixWeight * bodyMix + sendWarmWeight * quadOf (m.bodyWarm, j)
                                    + sendLowWeight * quadOf (m.bodyLow, j));
        const ModelQuad overtoneTerm = overtoneScale
                                     * (ringOvertoneWeight * ringSignal + bandOvertoneWeight * quadOf (m.bodyBand, j)
                                        + toneOvertoneWeight * quadOf (m.bodyTone, j));

        // The envelope shaping floors at 0.18 and caps at 1: with envelope and amp both 0 it is
        // 0.24, and with both at 1 it is 1.1, held to 1. The sum of the five terms is then scaled
        // by trim, level shape, drive gain and balance.
        setQuad (m.output, j,
                 outputTrim * clampQuad (0.24f + 0.52f * envelope + 0.34f * amp, 0.18f, 1.0f) * quadOf (m.levelShape, j)
                     * driveGain * (lineTerm + bowTerm + dampTerm + sendTerm + overtoneTerm) * balance);
    }
}
