/*
 * Rewrites a sound record in place to keep it within fixed musical bounds. readSafetyInputs first
 * clamps and shapes the entry values into one SafetyInputs, and the rewrite phases then recompute
 * fields from those inputs, many blending a field's old value with the derived terms before
 * clamping to per-field ends. The body type and the exciter and string steps switch coefficients
 * and ceilings. The effect stages raise or zero their own fields by their switches, delay and glow
 * are silenced, and the output stage and several switches are pinned.
 */
#include "sound/MusicalSafety.h"

#include <algorithm>
#include <cmath>

// Every literal below is a float and every power is std::pow (float, float): a double
// literal changes results at the thresholds (motion 0.1 would count as above 0.1).

namespace
{
// The low end is tested first, so with low above high the result is low; a NaN fails x < low and
// std::min (high, NaN) yields high, so NaN comes out as the high end.
float clampTo (float x, float low, float high) noexcept
{
    return x < low ? low : std::min (high, x);
}

float clamp01 (float x) noexcept
{
    return clampTo (x, 0.0f, 1.0f);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives 3.
float roundHalfToEven (float x) noexcept
{
    const float below = std::floor (x);
    const float fraction = x - below;

    if (fraction > 0.5f) return below + 1.0f;
    if (fraction < 0.5f) return below;
    return std::fmod (below, 2.0f) == 0.0f ? below : below + 1.0f;
}

// Exciter steps "Pick", "Metal", "Hammer" strike hard; "Bow" drives the string.
bool isHardExciter (int step) noexcept  { return step == 1 || step == 4 || step == 6; }
// Steps come from musicalStepOf, so only 0..6 can arrive here.
bool isBowedExciter (int step) noexcept { return step == 5; }
// String steps "Harmonic" and "Overtone".
bool isHarmonicString (int step) noexcept { return step == 2 || step == 6; }

// What the step derives from the record's entry values before it rewrites anything.
struct SafetyInputs
{
    // Macros and model values, each held in 0..1.
    float tone, motion, depth, air, warmth;
    float stringDamping, stringOvertone, exciterEnergy;

    // The modes the record asks for.
    bool brightBody, glassyBody, metalBody;
    bool hardExciter, bowedExciter, harmonicString;

    // Shaped curves of the values above.
    float overtoneCurve, dampingCurve, energyCurve;
    float motionRateCurve, motionDepthCurve;

    float stringBrilliance; // overtones, dulled by string damping
    float dampedDepth;      // depth, lessened by string damping
    float strikeEnergy;     // exciter energy, lessened by string damping
    float bodyBrightness;   // the body's bright colours as they came in
    float cutoffTarget;     // where the filter and noise cutoffs are pulled
};

SafetyInputs readSafetyInputs (const PresetData& sound) noexcept
{
    // Every member is assigned below before the return, so no default initialiser is needed.
    SafetyInputs in;
    in.tone = clamp01 (sound.tone);
    in.motion = clamp01 (sound.motion);
    in.depth = clamp01 (sound.depth);
    in.air = clamp01 (sound.air);
    in.warmth = clamp01 (sound.warmth);
    in.stringDamping = clamp01 (sound.halvoStringDamping);
    in.stringOvertone = clamp01 (sound.halvoStringOvertone);
    in.exciterEnergy = clamp01 (sound.halvoExciterEnergy);

    // Steps 0..6 come from the 0..1 values: aether 0.75 gives 4.5, which rounds to 4 (hard), and
    // 0.8 gives 4.8, which rounds to 5 (bowed).
    const int exciterStep = musicalStepOf (sound.aether);
    const int stringStep = musicalStepOf (sound.drift);
    // Out-of-range body types read as the nearer end, 0 or 6.
    const int bodyType = std::clamp (sound.morphMode, 0, 6);

    // Body types "Glass", "Metal", "Crystal".
    in.brightBody = bodyType == 1 || bodyType == 2 || bodyType == 6;
    in.glassyBody = bodyType == 1 || bodyType == 6;
    in.metalBody = bodyType == 2;
    in.hardExciter = isHardExciter (exciterStep);
    in.bowedExciter = isBowedExciter (exciterStep);
    in.harmonicString = isHarmonicString (stringStep);

    // Exponents below 1 lift small values: exciter energy 0.1 gives an energy curve of about 0.48.
    in.overtoneCurve = std::pow (in.stringOvertone, 0.64f);
    in.dampingCurve = std::pow (in.stringDamping, 0.74f);
    in.energyCurve = std::pow (in.exciterEnergy, 0.32f);
    in.motionRateCurve = std::pow (in.motion, 0.36f);
    in.motionDepthCurve = std::pow (in.motion, 0.28f);

    // With overtone and damping both 1, brilliance is 0.82, a depth of 1 damps to 0.76 and an
    // energy of 1 to a strike of 0.94; the strike uses its own 0.42 power, not the energy curve.
    in.stringBrilliance = (1.0f - 0.18f * in.dampingCurve) * in.overtoneCurve;
    in.dampedDepth = (1.0f - 0.24f * in.stringDamping) * in.depth;
    in.strikeEnergy = (1.0f - 0.06f * in.dampingCurve) * std::pow (in.exciterEnergy, 0.42f);

    // Tone 0.5 with everything else 0 gives 850 + 4700 = 5550, or 6450 with a bright body; tone 0
    // with warmth and damping at 1 gives −3850, which the later cutoff clamps absorb.
    in.cutoffTarget = 850.0f + 9400.0f * in.tone + 2600.0f * in.stringBrilliance + 2400.0f * in.energyCurve
                      - 900.0f * in.warmth - 3800.0f * in.dampingCurve;
    if (in.brightBody)
        in.cutoffTarget += 900.0f;

    // Read here, before the body colours are rewritten.
    in.bodyBrightness = clamp01 (0.32f * sound.halvoBodyGlass + 0.32f * sound.halvoBodyMetal
                                 + 0.2f * sound.halvoBodyShimmer + 0.1f * sound.halvoBodyWarp
                                 + 0.16f * in.stringOvertone + 0.14f * (1.0f - in.stringDamping));
    return in;
}

// The macros themselves: tone and depth kept off their extremes, air re-derived.
void rewriteMacros (PresetData& sound, const SafetyInputs& in) noexcept
{
    sound.tone = clampTo (in.tone, 0.04f, 0.98f);
    // Motion and warmth go back only clamped to 0..1.
    sound.motion = in.motion;
    sound.depth = clampTo (in.depth, 0.04f, 0.96f);
    // Air is re-derived from the entry values, not kept: tone 0.5, air 0.5 and no overtone or
    // warmth give 0.11 + 0.25 = 0.36.
    float newAir = 0.22f * in.tone + 0.5f * in.air + 0.14f * in.stringOvertone - 0.18f * in.warmth;
    if (in.brightBody)
        newAir += 0.06f;
    newAir = clampTo (newAir, 0.0f, 0.88f);
    sound.air = newAir;
    sound.warmth = in.warmth;
}

// The string and body model.
void rewriteStringAndBody (PresetData& sound, const SafetyInputs& in) noexcept
{
    sound.halvoStringOvertone = in.stringOvertone;
    // The old warp is half kept: an old 1.0 with no motion or overtone becomes 0.46.
    sound.halvoBodyWarp = clampTo (0.46f * sound.halvoBodyWarp + 0.1f * in.motion + 0.1f * in.stringOvertone,
                                   0.0f, 0.48f);
    sound.halvoBodyBloom = clampTo (0.48f * in.dampedDepth + 0.06f + 0.07f * in.warmth + 0.06f * in.stringOvertone,
                                    0.04f, 0.8f);
    // Exciter damping follows the damping curve: full damping gives 0.93, none gives 0.03.
    sound.halvoExciterDamping = clampTo (0.9f * in.dampingCurve + 0.03f, 0.02f, 0.98f);
    // Bright bodies get a higher ceiling here, in body spread and in body air.
    sound.halvoBodyModalQ = clampTo (0.54f * in.dampedDepth + 0.12f + 0.12f * in.stringOvertone
                                     - 0.12f * in.stringDamping,
                                     0.1f, in.brightBody ? 0.76f : 0.7f);
    sound.halvoBodyResonance = clampTo (0.72f * in.dampedDepth + 0.1f + (in.brightBody ? 0.04f : 0.0f), 0.08f, 0.88f);
    sound.halvoBodyDecay = clampTo (0.58f * in.dampedDepth + 0.12f + 0.14f * (1.0f - in.stringDamping), 0.1f, 0.86f);
    sound.halvoBodySpread = clampTo (0.34f * in.depth + 0.08f + 0.18f * in.motion,
                                     0.04f, in.brightBody ? 0.72f : 0.64f);
    // Full damping and brightness give 0.94 + 0.03 + 0.045 = 1.015, held at 0.995.
    sound.halvoBodyDamping = clampTo (0.94f * in.dampingCurve + 0.03f + 0.045f * in.bodyBrightness, 0.03f, 0.995f);
    sound.halvoStringDual = clampTo (0.54f * in.stringBrilliance + 0.12f * in.depth + 0.08f * in.motion, 0.0f, 0.84f);
    sound.halvoStringHarmonic = clampTo (0.78f * in.stringBrilliance + 0.08f * in.tone + 0.035f
                                         - 0.05f * in.dampingCurve,
                                         0.02f, 0.92f);
    sound.halvoStringDamping = in.stringDamping;
    {
        // The floor is tested first and every ceiling is at least 0.32, so the two never conflict:
        // brilliance and tone 0 with warmth 1 give 0.005, raised to 0.025.
        const float stiffness = 0.68f * in.stringBrilliance + 0.12f * in.tone + 0.045f - 0.04f * in.warmth;
        const float lift = in.harmonicString ? 0.08f : 0.0f;
        const float ceiling = clampTo (0.54f * in.stringBrilliance + 0.32f + 0.12f * in.tone
                                       - 0.12f * in.dampingCurve + lift,
                                       0.32f, in.harmonicString ? 0.84f : 0.74f);
        sound.halvoStringStiffness = stiffness < 0.025f ? 0.025f : std::min (stiffness, ceiling);
    }
    sound.halvoStringSympathetic = clampTo (0.46f * in.stringBrilliance + 0.34f * in.depth
                                            + 0.1f * (1.0f - in.dampingCurve),
                                            0.01f, 0.94f);
    sound.halvoStringBodySend = clampTo (0.36f * in.stringBrilliance + 0.3f * in.depth + 0.07f
                                         - 0.06f * in.dampingCurve,
                                         0.04f, 0.86f);
}

// The colour of the resonance.
void rewriteResonanceColour (PresetData& sound, const SafetyInputs& in) noexcept
{
    sound.harmonicGlowAmount = clampTo (0.82f * in.stringBrilliance + 0.01f + 0.1f * in.motion, 0.0f, 0.94f);
    sound.harmonicTilt = clampTo (0.68f * in.stringBrilliance + 0.16f * in.tone + 0.08f - 0.08f * in.warmth,
                                  0.03f, 0.95f);
    sound.airTextureAmount = clampTo (0.42f * in.stringBrilliance + 0.28f * sound.airTextureAmount + 0.1f * in.tone,
                                      0.0f, 0.74f);
    sound.airTextureColor = clampTo (0.46f * in.stringBrilliance + 0.26f * sound.airTextureColor + 0.14f * in.air,
                                     0.0f, 0.84f);
}

// String bow, body colours and exciter; body air follows the air just written.
void rewriteBowBodyColoursAndExciter (PresetData& sound, const SafetyInputs& in) noexcept
{
    // A bowed exciter gets a floor of 0.05 and a ceiling of 0.8; any other caps the string bow at
    // 0.5 and lets it reach 0.
    if (in.bowedExciter)
        sound.halvoStringBow = clampTo (0.1f * in.stringBrilliance + 0.38f * sound.halvoStringBow
                                        + 0.26f * in.exciterEnergy,
                                        0.05f, 0.8f);
    else
        sound.halvoStringBow = clampTo (0.18f * in.stringBrilliance + 0.22f * sound.halvoStringBow, 0.0f, 0.5f);

    // Body dark, wood and drive ignore the body type; only shimmer, glass and metal raise their
    // ceilings for their own types.
    sound.halvoBodyDark = clampTo (0.58f * sound.halvoBodyDark + 0.18f * in.warmth, 0.0f, 0.76f);
    sound.halvoBodyShimmer = clampTo ((1.0f - 0.1f * in.warmth) * sound.halvoBodyShimmer
                                      + 0.12f * in.stringBrilliance,
                                      0.0f, in.glassyBody ? 0.66f : 0.48f);
    sound.halvoBodyWood = clampTo (0.54f * sound.halvoBodyWood + 0.44f * in.warmth, 0.0f, 0.96f);
    sound.halvoBodyGlass = clampTo ((1.0f - 0.08f * in.warmth) * sound.halvoBodyGlass + 0.06f * in.tone,
                                    0.0f, in.glassyBody ? 0.76f : 0.52f);
    sound.halvoBodyMetal = clampTo ((1.0f - 0.1f * in.warmth) * sound.halvoBodyMetal + 0.04f * in.exciterEnergy,
                                    0.0f, in.metalBody ? 0.72f : 0.5f);
    sound.halvoExciterEnergy = in.exciterEnergy;
    // At full strike and tone with no warmth a hard exciter sums to 1.115 and holds at 0.99;
    // another sums to 0.975 and holds at 0.94.
    sound.halvoExciterHardness = clampTo ((in.hardExciter ? 0.96f : 0.82f) * in.strikeEnergy + 0.14f * in.tone
                                          + 0.015f - 0.03f * in.warmth,
                                          0.01f, in.hardExciter ? 0.99f : 0.94f);
    sound.halvoExciterClick = clampTo ((in.hardExciter ? 0.74f : 0.6f) * in.strikeEnergy + 0.12f * in.tone,
                                       0.0f, in.hardExciter ? 0.86f : 0.74f);
    // For example, old body air 0.4, written air 0.36, tone 0.5 and no warmth give 0.2 + 0.1368 +
    // 0.06 = 0.3968.
    sound.halvoBodyAir = clampTo (0.5f * sound.halvoBodyAir + 0.38f * sound.air + 0.12f * in.tone
                                  - 0.035f * in.warmth,
                                  0.02f, in.brightBody ? 0.8f : 0.66f);
    sound.halvoBodyDrive = clampTo (0.54f * sound.halvoBodyDrive + 0.26f * in.warmth + 0.06f * in.exciterEnergy,
                                    0.0f, 0.72f);
    sound.halvoExciterBridge = clampTo ((in.hardExciter ? 0.9f : 0.74f) * in.strikeEnergy
                                        + 0.18f * in.stringBrilliance,
                                        0.0f, in.hardExciter ? 0.99f : 0.88f);
    sound.halvoExciterFriction = clampTo ((in.bowedExciter ? 0.82f : 0.36f) * in.strikeEnergy + 0.11f * in.motion,
                                          0.0f, in.bowedExciter ? 0.98f : 0.78f);
    if (in.bowedExciter)
        sound.halvoExciterBow = clampTo (0.88f * in.strikeEnergy + 0.12f * in.stringBrilliance, 0.06f, 0.98f);
    else
        sound.halvoExciterBow = clampTo (0.28f * in.strikeEnergy + 0.1f * in.stringBrilliance, 0.0f, 0.62f);

    sound.halvoExciterGrain = clampTo (0.4f * in.strikeEnergy + 0.1f * in.stringBrilliance, 0.0f, 0.74f);
    // Full energy with a hard exciter gives 0.78, under the 0.88 cap; without one, 0.62.
    sound.halvoExciterKnock = clampTo (0.62f * in.energyCurve + (in.hardExciter ? 0.16f : 0.0f), 0.0f, 0.88f);
    sound.halvoExciterScrape = clampTo ((in.bowedExciter ? 0.58f : 0.27f) * in.strikeEnergy + 0.08f * in.motion,
                                        0.0f, in.bowedExciter ? 0.84f : 0.58f);
    sound.halvoExciterBodySend = clampTo (0.64f * in.energyCurve + 0.055f + 0.24f * in.depth, 0.04f, 0.99f);
    sound.halvoExciterMaterialVariant = clamp01 (in.energyCurve);
}

// The filter and the noise.
void rewriteFilterAndNoise (PresetData& sound, const SafetyInputs& in) noexcept
{
    // The result is 36% of the old cutoff and 64% of the target: old 2000 with target 5550 gives
    // 720 + 3552 = 4272.
    sound.cutoff = clampTo (0.36f * sound.cutoff + 0.64f * in.cutoffTarget, 650.0f, 13800.0f);
    sound.resonance = clampTo (0.42f * sound.resonance + 0.22f * in.depth + 0.13f * in.stringBrilliance
                               - 0.18f * in.dampingCurve,
                               0.02f, 0.54f);
    sound.whiteNoiseMix = clampTo (0.28f * sound.whiteNoiseMix + 0.052f * in.strikeEnergy, 0.0f, 0.09f);
    sound.pinkNoiseMix = clampTo (0.46f * sound.pinkNoiseMix + 0.02f * in.warmth, 0.0f, 0.07f);
}

// Rates, depths and spreads of everything that moves, from the motion macro.
void rewriteMotion (PresetData& sound, const SafetyInputs& in) noexcept
{
    // At motion 1 both curves are 1, so lfo1Rate is 3.48 and lfo1Depth 0.572; at motion 0 the rate
    // is 0.03.
    sound.lfo1Rate = clampTo (3.45f * in.motionRateCurve + 0.03f, 0.012f, 8.2f);
    sound.lfo1Depth = clampTo (0.56f * in.motionDepthCurve + 0.012f, 0.0f, 0.68f);
    sound.lfo3Rate = clampTo (2.85f * in.motionRateCurve + 0.024f, 0.008f, 6.8f);
    sound.lfo3Depth = clampTo (0.46f * in.motionDepthCurve + 0.008f, 0.0f, 0.56f);
    sound.voiceVariation = clampTo (0.52f * in.motionDepthCurve, 0.0f, 0.7f);
    sound.halvoExciterContact = clampTo (0.91f * in.energyCurve + 0.055f - 0.03f * in.dampingCurve, 0.03f, 0.99f);
    sound.internalMotion1 = clamp01 (0.98f * in.motionDepthCurve + 0.1f * in.stringBrilliance);
    sound.internalMotion2 = clamp01 (0.96f * in.motionDepthCurve + 0.1f * in.depth);
    sound.internalMotion3 = clamp01 (0.88f * in.motionDepthCurve + 0.1f * in.air);
    sound.slowDriftAmount = clampTo (0.52f * in.motionDepthCurve + 0.012f, 0.0f, 0.66f);
    // The aura amount keeps 0.18 of its old value: motion 1, depth 1 and an old 1 sum to 1.08,
    // held at 1.
    sound.auraAmount = clamp01 (0.78f * in.motionDepthCurve + 0.18f * sound.auraAmount + 0.12f * in.depth);
    sound.auraMorph = clamp01 (0.82f * in.motionDepthCurve + 0.18f * sound.auraMorph);
    sound.halvoExciterVelocity = clampTo (0.9f * in.energyCurve + 0.04f, 0.0f, 0.99f);
    sound.filterDrive = clampTo (0.38f * sound.filterDrive + 0.34f * in.warmth + 0.4f * in.energyCurve, 0.0f, 0.98f);
    // The noise cutoff pulls toward the same target as the filter cutoff, 58% of the way, with a
    // higher floor.
    sound.noiseFilterCutoff = clampTo (0.42f * sound.noiseFilterCutoff + 0.58f * in.cutoffTarget, 900.0f, 16000.0f);
    sound.auraRate = clampTo (3.1f * in.motionRateCurve + 0.14f * sound.auraRate + 0.03f, 0.01f, 7.8f);
    sound.lfo2Rate = clampTo (2.35f * in.motionRateCurve + 0.018f, 0.008f, 5.8f);
    sound.lfo2Depth = clampTo (0.34f * in.motionDepthCurve, 0.0f, 0.42f);
    sound.rnd1Depth = clampTo (0.34f * in.motionDepthCurve, 0.0f, 0.46f);
    sound.rnd2Depth = clampTo (0.32f * in.motionDepthCurve, 0.0f, 0.44f);
    sound.rnd3Depth = clampTo (0.34f * in.motionDepthCurve, 0.0f, 0.46f);
    {
        // The float thresholds are strict: motion exactly 0.1 asks for 1 voice and 0.5 for 3. A
        // larger existing count is kept, the result is capped at 4 and, since wanted is at least
        // 1, never drops below 1.
        const int wanted = in.motion > 0.7f ? 4 : in.motion > 0.36f ? 3 : in.motion > 0.1f ? 2 : 1;
        sound.unisonVoices = std::min (4, std::max (sound.unisonVoices, wanted));
    }
    sound.unisonSpread = clampTo (62.0f * in.motionDepthCurve + 2.0f, 2.0f, 70.0f);
    sound.unisonPhaseWidth = clamp01 (0.94f * in.motionDepthCurve + 0.06f);
}

// The amplitude envelope, held in its ranges.
void holdAmplitudeEnvelope (PresetData& sound) noexcept
{
    sound.attack = clampTo (sound.attack, 0.001f, 2.5f);
    sound.decay = clampTo (sound.decay, 0.02f, 5.0f);
    sound.sustain = clamp01 (sound.sustain);
    sound.release = clampTo (sound.release, 0.02f, 7.0f);
}

// Off zeroes amount and mix and leaves rate and depth. On raises the amount to at least 0.86 and
// lets rate, depth and mix only rise to their floors: amount 0.5 becomes 0.86, a curve of about
// 0.90, so depth is at least 0.866 and mix at least 0.55.
void rewriteChorus (PresetData& sound, float motionRateCurve) noexcept
{
    if (! sound.chorus)
    {
        sound.chorusAmount = 0.0f;
        sound.chorusMix = 0.0f;
        return;
    }

    sound.chorusAmount = std::max (0.86f, clamp01 (sound.chorusAmount));
    const float chorusCurve = std::pow (sound.chorusAmount, 0.7f);
    sound.chorusRate = clampTo (std::max (0.3f * motionRateCurve + 0.095f, sound.chorusRate), 0.065f, 0.86f);
    sound.chorusDepth = clampTo (std::max (0.34f * chorusCurve + 0.56f, sound.chorusDepth), 0.44f, 0.96f);
    sound.chorusMix = clampTo (std::max (0.3f * chorusCurve + 0.28f, sound.chorusMix), 0.2f, 0.64f);
}

// Same scheme as chorus with an 0.88 amount floor; the tone floor rises with warmth, from 0.44 at
// none to 0.80 at full.
void rewriteDimension (PresetData& sound, float motionRateCurve, float warmth) noexcept
{
    if (! sound.dimension)
    {
        sound.dimensionAmount = 0.0f;
        sound.dimensionMix = 0.0f;
        return;
    }

    sound.dimensionAmount = std::max (0.88f, clamp01 (sound.dimensionAmount));
    const float dimensionCurve = std::pow (sound.dimensionAmount, 0.7f);
    sound.dimensionRate = clampTo (std::max (0.25f * motionRateCurve + 0.075f, sound.dimensionRate), 0.05f, 0.82f);
    sound.dimensionDepth = clampTo (std::max (0.36f * dimensionCurve + 0.55f, sound.dimensionDepth), 0.42f, 0.96f);
    sound.dimensionSpread = clampTo (std::max (0.3f * dimensionCurve + 0.68f, sound.dimensionSpread), 0.58f, 1.0f);
    sound.dimensionTone = clampTo (std::max (0.36f * warmth + 0.44f, sound.dimensionTone), 0.24f, 0.96f);
    sound.dimensionMix = clampTo (std::max (0.28f * dimensionCurve + 0.32f, sound.dimensionMix), 0.22f, 0.66f);
}

// Unlike chorus and dimension, the ensemble follows its amount without keeping a larger old value.
void rewriteEnsemble (PresetData& sound) noexcept
{
    // The amount is clamped whether or not the ensemble is on; off zeroes only the mix. Amount 1
    // gives spread 0.98, rate 0.475, depth 0.94 and mix 0.575.
    sound.ensembleAmount = clamp01 (sound.ensembleAmount);

    if (! sound.ensemble)
    {
        sound.ensembleMix = 0.0f;
        return;
    }

    const float ensembleCurve = std::pow (sound.ensembleAmount, 0.72f);
    sound.ensembleSpread = clampTo (0.76f * ensembleCurve + 0.22f, 0.18f, 1.0f);
    sound.ensembleRate = clampTo (0.42f * ensembleCurve + 0.055f, 0.035f, 1.05f);
    sound.ensembleDepth = clampTo (0.78f * ensembleCurve + 0.16f, 0.12f, 0.96f);
    sound.ensembleMix = clampTo (0.56f * ensembleCurve + 0.015f, 0.0f, 0.68f);
}

void rewriteReverb (PresetData& sound, float stringDamping, float warmth) noexcept
{
    sound.reverbAmount = clamp01 (sound.reverbAmount);

    if (! sound.reverb)
    {
        sound.reverbMix = 0.0f;
        return;
    }

    // With reverb on and amount 0 the curve is 0, giving size 0.16 and mix 0.015; the damping
    // keeps 0.34 of its own old value.
    const float reverbCurve = std::pow (sound.reverbAmount, 0.78f);
    sound.reverbSize = clampTo (0.8f * reverbCurve + 0.16f, 0.12f, 0.98f);
    sound.reverbDamp = clampTo (0.32f * stringDamping + 0.34f * sound.reverbDamp + 0.18f * warmth, 0.2f, 0.92f);
    sound.reverbMix = clampTo (0.46f * reverbCurve + 0.015f, 0.0f, 0.52f);
}
// Delay and glass and glow never play.
void silenceDelayAndGlow (PresetData& sound) noexcept
{
    sound.delayEnabled = false;
    sound.delayFeedback = 0.0f;
    sound.delayMix = 0.0f;
    sound.sparkleGlowEnabled = false;
    sound.sparkleMix = 0.0f;
    sound.sparkleAmount = 0.0f;
    sound.glowAmount = 0.0f;
    sound.glowMix = 0.0f;
}

// The output stage and the switches that always sit one way.
void holdOutputStageAndSwitches (PresetData& sound) noexcept
{
    sound.gain = clampTo (sound.gain, 0.72f, 1.2f);
    sound.softClipEnabled = true;
    sound.filterBypass = false;
    sound.pwmEnabled = false;
    sound.infinite = false;
    sound.breathe = false;
}
} // namespace

// Steps run 0..6: 0.25 gives 1.5, rounded to 2; a NaN clamps to 1 and reads as step 6.
int musicalStepOf (float value) noexcept
{
    return static_cast<int> (roundHalfToEven (clamp01 (value) * 6.0f));
}

void applyFreeMusicalSafetyToQuorindSound (PresetData& sound) noexcept
{
    // Every phase reads the entry values through `in` and a field's own value before
    // rewriting it; the phases run in this order.
    const auto in = readSafetyInputs (sound);

    // rewriteMacros must run before rewriteBowBodyColoursAndExciter, whose body air reads
    // sound.air; the other way round it would use the entry air.
    rewriteMacros (sound, in);
    rewriteStringAndBody (sound, in);
    rewriteResonanceColour (sound, in);
    rewriteBowBodyColoursAndExciter (sound, in);
    rewriteFilterAndNoise (sound, in);
    rewriteMotion (sound, in);
    // From here each stage touches only its own fields and the shared inputs, so their order among
    // themselves does not change the result.
    holdAmplitudeEnvelope (sound);

    rewriteChorus (sound, in.motionRateCurve);
    rewriteDimension (sound, in.motionRateCurve, in.warmth);
    silenceDelayAndGlow (sound);
    rewriteEnsemble (sound);
    rewriteReverb (sound, in.stringDamping, in.warmth);
    holdOutputStageAndSwitches (sound);
}
