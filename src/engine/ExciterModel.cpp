/*
 * Computes the exciter of the physical model: block controls, per-note levels and the per-sample
 * excitation of four voices at a time. prepareControls folds the model values, several fields of
 * the sound's other sections and the macro frame into fixed weights and coefficients. followLfos
 * then refreshes the two values that follow lfo2, and takeNote turns the controls and a velocity
 * into a voice's note controls. renderContacts runs each voice's decaying envelope, noise
 * generator and contact filters and writes intermediate lanes. finishExcitationOfVoices reads
 * those lanes back, along with the thump slot and bowSine, to form the excitation, so the two must
 * run in that order.
 */
#include "engine/ExciterModel.h"

#include "engine/EngineMath.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace quorind;

namespace
{
// Type flags are 0 or 1, so each type's weights below are switched on by multiplication. At most
// one flag is 1, and none is when the type matches no listed exciter.
float flag (bool set) noexcept
{
    return set ? 1.0f : 0.0f;
}
} // namespace

void QuorindExciterModel::prepareControls (ModelControls& controls, const ModelValues& v, const PresetData& sound,
                                           const MacroFrame& frame) noexcept
{
    auto& e = controls.exciter;
    const auto& s = controls.string;

    e.type = modelTypeSelector (sound.aether);
    e.profile = exciterProfileFor (e.type, variantStep (v.exciterMaterialVariant));
    const auto& p = e.profile;

    e.isFinger = flag (e.type == exciterFinger);
    e.isPick = flag (e.type == exciterPick);
    e.isFelt = flag (e.type == exciterFelt);
    e.isWood = flag (e.type == exciterWood);
    e.isMetal = flag (e.type == exciterMetal);
    e.isBow = flag (e.type == exciterBow);
    e.isHammer = flag (e.type == exciterHammer);

    // Mixes: each model value blended with a field of the sound's other sections.
    e.clickMix = clamp01 (0.6f * v.exciterClick + 1.8f * sound.whiteNoiseMix);
    e.pinkMix = clamp01 (2.2f * sound.pinkNoiseMix);
    e.contactMix = clamp01 (0.72f * v.exciterContact + 0.28f * sound.pulseWidth);
    e.hardnessMix = clamp01 (0.7f * v.exciterHardness + 0.3f * sound.filterDrive);
    e.frictionMix = clamp01 (0.76f * v.exciterFriction + 0.24f * sound.engine2Mix);
    e.sendMix = clamp01 (0.72f * v.exciterBodySend + 0.28f * sound.engine3Mix);
    e.energyOffsetPart = 0.62f * v.exciterEnergy + 0.24f * sound.engine1Mix;
    e.energyVelocityWeight = 0.14f * v.exciterVelocity;
    // The 0.55 power lifts low energies: 0.25 becomes about 0.47, while 0 and 1 stay put.
    e.energyCurve = std::pow (v.exciterEnergy, 0.55f);
    // Full string damping trims the curved energy by at most 10%.
    e.dampedEnergy = (1.0f - 0.1f * v.stringDamping) * e.energyCurve;

    // Starts at the profile's base. hardnessMix, noise colour and oscMix enter as offsets from
    // 0.24, 0.5 and 0.52, so those values leave it unchanged.
    e.strikeHardness = clamp01 (p.hardnessBase + 0.28f * (e.hardnessMix - 0.24f) + 0.18f * (sound.noiseColor - 0.5f)
                                + 0.12f * (clamp01 (sound.oscMix) - 0.52f) + 0.12f * v.exciterMass + 0.08f * v.exciterPressure);
    e.exciterBrightness = clamp01 (0.22f * (v.exciterTone - 0.5f)
                                   + clamp01 (p.brightnessBase + 0.24f * (sound.noiseColor - 0.5f) + 0.11f * e.clickMix
                                              - 0.055f * e.pinkMix));
    // Two clamps apply. The profile part is held to 0.2..2.1 before energy adds up to 0.56, then
    // the sum is held to 0.18..2.75; a capped 2.1 with dampedEnergy 1 gives 2.66.
    e.timeScale = clampValue (0.56f * e.dampedEnergy
                                  + clampValue (p.timeScaleBase + 0.32f * e.clickMix + 0.2f * (1.0f - e.contactMix)
                                                    + 0.1f * e.hardnessMix,
                                                0.2f, 2.1f),
                              0.18f, 2.75f);
    // Same pattern: the profile and detail terms stop at 0.34, energy adds up to 0.24 more, and
    // the total stops at 0.62.
    e.noiseAmount = clampValue (0.24f * e.dampedEnergy
                                    + clampValue (p.noiseBase + 0.08f * v.exciterClick + 0.05f * v.exciterBridge
                                                      + 0.03f * v.exciterKnock + 0.026f * v.exciterGrain + 0.026f * e.clickMix
                                                      + 0.015f * sound.noiseColor + 0.01f * e.hardnessMix,
                                                  0.0f, 0.34f),
                                0.0f, 0.62f);
    // Softness later sets how far the soft noise leans from white towards the low-passed noise.
    e.softness = clampValue (clampValue (p.softnessBase + 0.18f * e.contactMix + 0.1f * e.pinkMix - 0.12f * e.clickMix,
                                         0.02f, 1.0f)
                                 + 0.18f * v.exciterBlur + 0.1f * v.exciterDamping + 0.04f * v.exciterHumanize
                                 - 0.04f * v.exciterClick - 0.05f * v.exciterBridge,
                             0.02f, 1.0f);
    e.bowLevel = clamp01 (p.bowBase + 0.13f * e.frictionMix + 0.28f * v.exciterBow + 0.08f * v.exciterPressure
                          + 0.035f * sound.env3Sustain);
    e.sendLevel = clamp01 (0.28f * e.energyCurve
                           + clamp01 (0.28f * v.exciterBodySend + clamp01 (p.sendBase + 0.3f * e.sendMix + 0.08f * e.pinkMix)));
    e.scrapeLevel = clamp01 (p.scrapeBase + 0.22f * e.frictionMix + 0.26f * v.exciterScrape + 0.12f * v.exciterGrain
                             + 0.055f * sound.motion);
    e.thumpLevel = clamp01 (0.24f * e.energyCurve
                            + clamp01 (p.thumpBase + 0.2f * v.exciterThump + 0.18f * v.exciterMass + 0.12f * v.exciterKnock
                                       + 0.06f * e.sendMix + 0.1f * e.pinkMix));
    e.exciterTilt = clampValue (clampValue (p.tiltBase + 0.06f * (1.0f - v.exciterTone) + 0.05f * v.exciterBlur
                                                + 0.16f * v.exciterDamping - 0.04f * v.exciterBridge,
                                            -0.2f, 0.46f)
                                    - 0.085f * e.dampedEnergy + 0.045f * v.stringDamping,
                                -0.28f, 0.52f);
    e.drivenBrightness = clamp01 (0.36f * e.dampedEnergy + e.exciterBrightness);
    e.strikeForce = clamp01 (0.4f * e.dampedEnergy + e.strikeHardness);
    // Left unclamped here; followLfos adds the lfo2 term and clamps the sum.
    e.pitchBrightnessPart = 0.16f + 0.28f * frame.tone + s.stringStiffnessOffset + 0.16f * e.strikeForce
                          + 0.08f * e.drivenBrightness;
    e.strikeVelocityWeight = 0.16f + 0.22f * v.exciterVelocity;
    e.strikePart = 0.07f * frame.tone + 0.14f + 0.4f * v.exciterEnergy + 0.24f * e.strikeForce + 0.07f * e.noiseAmount
                 + 0.09f * v.exciterMass + 0.08f * v.exciterBridge;
    e.toneColor = clamp01 (0.46f * frame.tone + 0.22f * frame.air + 0.1f * frame.warmth + 0.12f * sound.harmonicTilt);

    // Multiplies the envelope's exponent. With the negative rates takeNote sets, values above 1
    // shorten the exciter's decay and values below 1 lengthen it, within 0.62..1.75.
    e.envelopeDamping = clampValue (1.0f + 0.72f * s.stringDampingAmount - 0.16f * s.stringBowAmount
                                        - 0.1f * s.stringSendAmount + 0.08f * s.stringOvertoneAmount,
                                    0.62f, 1.75f);

    // One-pole coefficients of the contact filters, raised by the type flags. A metal exciter with
    // drivenBrightness 0.5 gets a pluck coefficient of 0.18 + 0.52 + 0.06 = 0.76.
    e.padCoef = clampValue (0.026f + 0.07f * e.softness + 0.03f * e.isFelt, 0.01f, 0.28f);
    e.malletCoef = clampValue (0.08f + 0.21f * e.isWood + 0.26f * e.isHammer + 0.08f * e.isFelt, 0.02f, 0.62f);
    e.pluckCoef = clampValue (0.18f + 0.52f * e.isMetal + 0.25f * e.isPick + 0.12f * e.drivenBrightness, 0.08f, 0.96f);
    e.bowNoiseCoef = clampValue (0.016f + 0.064f * e.isBow + 0.024f * frame.motion, 0.004f, 0.22f);

    e.padLowWeight = 0.68f + 0.34f * e.isFinger + 0.24f * e.isFelt;
    e.padSmoothWeight = 0.26f + 0.22f * e.softness;
    // Zero for finger, pick, metal and bow, so only felt, wood and hammer feed soft noise into the
    // mallet besides its low-noise part.
    e.malletNoiseWeight = 0.5f * e.isFelt + 0.92f * e.isWood + 0.78f * e.isHammer;
    e.malletLowWeight = 0.42f * e.sendLevel;
    e.pluckWeight = 0.72f * e.isPick + 1.18f * e.isMetal + 0.3f * e.isHammer;
    e.bowNoiseWeight = 1.2f * e.isBow + 0.38f * e.scrapeLevel;
    e.thumpDrive = 1.0f + 2.4f * e.thumpLevel;
    e.padStrikeWeight = 0.1f + 0.2f * e.isFinger + 0.16f * e.isFelt;
    e.padSoftWeight = 0.86f + 0.34f * e.softness;
    e.malletStrikeWeight = (0.8f + 0.58f * e.sendLevel) * (0.06f + 0.34f * e.isWood + 0.2f * e.isFelt + 0.3f * e.isHammer);
    e.pluckStrikeWeight = (0.84f + 0.5f * e.drivenBrightness) * (0.03f + 0.4f * e.isMetal + 0.22f * e.isPick + 0.1f * e.isHammer);
    e.burstWeight = (0.55f + 0.45f * e.isPick + 0.35f * e.isMetal) * e.noiseAmount;
    // bowPressureBase, bowMotionScale and scrapeLevel later set bow pressure and scrape from the
    // voice amplitude, not from the decaying envelope.
    e.bowPressureBase = 0.2f * s.stringBowAmount + e.bowLevel + s.stringSustainAmount;
    e.bowMotionScale = 0.01f + 0.028f * frame.motion * frame.motion;
    e.scrapeMotionWeight = 0.24f + 0.22f * frame.motion;
    e.bowWeight = 0.78f + 0.34f * e.isBow;
    e.excitationWeight = 0.78f + 0.38f * e.sendLevel;
}

void QuorindExciterModel::followLfos (ModelControls& controls) noexcept
{
    const auto& e = controls.exciter;
    auto& f = controls.lfo;
    // Each unit of lfo2 shifts the pitch brightness by 0.035 before the clamp to 0..1.
    f.pitchBrightness = clamp01 (e.pitchBrightnessPart + 0.035f * f.lfo2);
    // With both brightnesses in 0..1, the bow phase scale stays within 1.12..1.74.
    f.bowPhaseScale = 1.12f + 0.42f * f.pitchBrightness + 0.2f * e.drivenBrightness;
}

void QuorindExciterModel::takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept
{
    const auto& e = controls.exciter;

    // Centred on 0.44, so the offset runs from -0.44 to 0.56 and can pull the click level below
    // its profile base.
    const float energyOffset = clamp01 (e.energyOffsetPart + e.energyVelocityWeight * velocity) - 0.44f;
    note.clickLevel = clamp01 (0.34f * e.dampedEnergy + clamp01 (e.profile.clickBase + 0.22f * e.clickMix + 0.12f * energyOffset));
    const float strike = clamp01 (e.strikeVelocityWeight * velocity + e.strikePart);
    note.strike = strike;
    // The rate falls from -76 at strike 0 to -22 at strike 1. At strike 0.5 it is -49, and with
    // timeScale and damping at 1 the envelope is e^-4.9, about 0.0074, at a noteSeconds of 0.1.
    note.envelopeRate = -(76.0f - 54.0f * strike);
    // Velocity sets 18% to 100% of the strike as the hit's scale.
    note.hitScale = strike * (0.18f + 0.82f * velocity);

    // Softness lowers the first noise coefficient more than the second, 0.13 against 0.05 per
    // unit.
    note.noiseCoefA = clampValue (0.06f + 0.14f * e.toneColor + 0.12f * strike + 0.18f * e.drivenBrightness
                                      + 0.1f * e.strikeForce - 0.13f * e.softness,
                                  0.01f, 0.86f);
    note.noiseCoefB = clampValue (0.045f + 0.16f * e.toneColor + 0.12f * strike + 0.18f * e.drivenBrightness
                                      + 0.1f * e.strikeForce - 0.05f * e.softness,
                                  0.01f, 0.72f);

    // Velocity 0 keeps 0.12 of the thump level; velocity 1 gives 0.46.
    note.thumpScale = (0.12f + 0.34f * velocity) * e.thumpLevel;
    note.clickNoiseWeight = 0.18f + 0.62f * note.clickLevel;
    note.bowSineWeight = 0.36f + 0.44f * strike;
}

// Computes e^x for four floats. The SSE2 path works in double, two lanes per half, and other
// builds call fastmath::exponential per lane.
ModelQuad QuorindExciterModel::envelopesOf (ModelQuad exponents) noexcept
{
#if defined(__SSE2__)
    using namespace fastmath::detail;
    const __m128 x = (__m128) exponents;
    const __m128d halves[2] { _mm_cvtps_pd (x), _mm_cvtps_pd (_mm_movehl_ps (x, x)) };
    __m128 singles[2];

    for (size_t h = 0; h < 2; ++h)
    {
        // expSplit: e^x as 2^(k / 32) (1 + q), then power + power q.
        const __m128d shifter = _mm_set1_pd (roundingShifter);
        // Adding and subtracting roundingShifter rounds x times 32 / ln 2 to the nearest integer
        // k; the bits of the shifted sum go to powersOfTwoThirtySeconds for 2^(k/32).
        const __m128d shifted = _mm_add_pd (_mm_mul_pd (halves[h], _mm_set1_pd (thirtyTwoOverLn2)), shifter);
        const __m128d k = _mm_sub_pd (shifted, shifter);
        const __m128d power = powersOfTwoThirtySeconds (_mm_castpd_si128 (shifted));

        // The remainder r = x - k ln 2 / 32 lies within ln 2 / 64 (about 0.0108), where the
        // fourth-order series r + r^2 (1/2 + r/6 + r^2/24) gives e^r - 1.
        const __m128d r = _mm_sub_pd (halves[h], _mm_mul_pd (k, _mm_set1_pd (ln2OverThirtyTwo)));
        const __m128d r2 = _mm_mul_pd (r, r);
        const __m128d q = _mm_add_pd (
            r, _mm_mul_pd (r2, _mm_add_pd (_mm_add_pd (_mm_set1_pd (1.0 / 2.0), _mm_mul_pd (_mm_set1_pd (1.0 / 6.0), r)),
                                           _mm_mul_pd (r2, _mm_set1_pd (1.0 / 24.0)))));
        // Only the final value is rounded to single precision.
        singles[h] = _mm_cvtpd_ps (_mm_add_pd (power, _mm_mul_pd (power, q)));
    }
    const auto values = (ModelQuad) _mm_movelh_ps (singles[0], singles[1]);
#else
    ModelQuad values;
    for (int lane = 0; lane < 4; ++lane)
        values[lane] = fastmath::exponential (exponents[lane]);
#endif
    const ModelQuad zero {};
    // Lane by lane, exponents below -104 give exactly zero whichever path ran.
    return exponents < -104.0f ? zero : values;
}

void QuorindExciterModel::renderContacts (ModelLanes& m, const ModelControls& controls) noexcept
{
    const auto& e = controls.exciter;
    const ModelQuad& timeScale = controls.quad (e.timeScale);
    const ModelQuad& envelopeDamping = controls.quad (e.envelopeDamping);
    const ModelQuad& softness = controls.quad (e.softness);
    const ModelQuad& padCoef = controls.quad (e.padCoef);
    const ModelQuad& padLowWeight = controls.quad (e.padLowWeight);
    const ModelQuad& padSmoothWeight = controls.quad (e.padSmoothWeight);
    const ModelQuad& malletCoef = controls.quad (e.malletCoef);
    const ModelQuad& malletNoiseWeight = controls.quad (e.malletNoiseWeight);
    const ModelQuad& malletLowWeight = controls.quad (e.malletLowWeight);
    const ModelQuad& pluckCoef = controls.quad (e.pluckCoef);
    const ModelQuad& pluckWeight = controls.quad (e.pluckWeight);
    const ModelQuad& bowNoiseCoef = controls.quad (e.bowNoiseCoef);
    const ModelQuad& bowNoiseWeight = controls.quad (e.bowNoiseWeight);
    const ModelQuad& thumpDrive = controls.quad (e.thumpDrive);
    const ModelQuad& padStrikeWeight = controls.quad (e.padStrikeWeight);
    const ModelQuad& padSoftWeight = controls.quad (e.padSoftWeight);
    const ModelQuad& malletStrikeWeight = controls.quad (e.malletStrikeWeight);
    const ModelQuad& pluckStrikeWeight = controls.quad (e.pluckStrikeWeight);
    const ModelQuad& burstWeight = controls.quad (e.burstWeight);
    const ModelQuad& bowPressureBase = controls.quad (e.bowPressureBase);
    const ModelQuad& bowMotionScale = controls.quad (e.bowMotionScale);
    const ModelQuad& scrapeMotionWeight = controls.quad (e.scrapeMotionWeight);
    const ModelQuad& scrapeLevel = controls.quad (e.scrapeLevel);
    const ModelQuad& bowPhaseScale = controls.quad (controls.lfo.bowPhaseScale);
    float* const thumps = m.first[modelSaturators::thump];

    // Each pass handles lanes j..j+3, so every lane array must be readable in whole quads up to
    // width.
    for (size_t j = 0; j < m.width; j += 4)
    {
        // The exciter's envelope falls from 1 at the note's start and has no release stage of its own.
        const ModelQuad envelope = envelopesOf (quadOf (m.envelopeRate, j) * quadOf (m.noteSeconds, j) * timeScale
                                                * envelopeDamping);
        const ModelQuad hit = quadOf (m.hitScale, j) * envelope, amp = quadOf (m.amp, j);
        setQuad (m.exciterEnvelope, j, envelope);

        // xorshiftNoise, a voice a lane: the low 24 bits convert exactly either way.
        ModelQuadBits state;
        // memcpy moves the four states in and out of the vector without aliasing the array's
        // element type.
        std::memcpy (&state, m.noiseState.data() + j, sizeof state);
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        std::memcpy (m.noiseState.data() + j, &state, sizeof state);
        using SignedBits = std::int32_t __attribute__ ((vector_size (16)));
        // Same mapping as xorshiftNoise: a low part of 0 gives -1, and 0xFFFFFF gives 16777215 /
        // 8388607.5 - 1 = 1.
        const ModelQuad white = __builtin_convertvector ((SignedBits) (state & 0xFFFFFFu), ModelQuad) / 8388607.5f - 1.0f;

        const ModelQuad previousLow = quadOf (m.noiseLow, j), previousSmooth = quadOf (m.noiseSmooth, j);
        const ModelQuad noiseLow = previousLow + (white - previousLow) * quadOf (m.noiseCoefA, j);
        // Softness 1 makes softNoise the low-passed noise; softness near 0 keeps it close to
        // white.
        const ModelQuad softNoise = white + softness * (noiseLow - white);
        const ModelQuad noiseSmooth = previousSmooth + (softNoise - previousSmooth) * quadOf (m.noiseCoefB, j);

        // Contact filters: pad, mallet, pluck and bow noise.
        const ModelQuad previousPad = quadOf (m.pad, j), previousMallet = quadOf (m.mallet, j);
        const ModelQuad previousPluck = quadOf (m.pluck, j), previousBowNoise = quadOf (m.bowNoise, j);
        // Each contact filter is a one-pole low-pass of its own mix of the noise signals, keeping
        // its state per lane in m.
        const ModelQuad pad = previousPad + padCoef * (padLowWeight * noiseLow + padSmoothWeight * noiseSmooth - previousPad);
        const ModelQuad mallet = previousMallet
                               + malletCoef * (malletNoiseWeight * softNoise + malletLowWeight * noiseLow - previousMallet);
        const ModelQuad pluck = previousPluck + pluckCoef * ((white - 0.5f * noiseSmooth) * pluckWeight - previousPluck);
        const ModelQuad bowNoise = previousBowNoise
                                 + bowNoiseCoef * (bowNoiseWeight * (0.52f * noiseLow + 0.38f * noiseSmooth) - previousBowNoise);

        setQuad (m.hitAmplitude, j, hit);
        setQuad (m.noiseLow, j, noiseLow);
        setQuad (m.noiseSmooth, j, noiseSmooth);
        setQuad (m.pad, j, pad);
        setQuad (m.mallet, j, mallet);
        setQuad (m.pluck, j, pluck);
        setQuad (m.bowNoise, j, bowNoise);

        // The thump slot gets the pad signal driven by 1 to 3.4, and finishExcitationOfVoices
        // reads that slot back for the thump.
        setQuad (thumps, j, thumpDrive * pad);

        // The smoothed noise leads without hitAmplitude: this part of the strike never decays.
        setQuad (m.strikeNoise, j,
                 noiseSmooth * quadOf (m.clickNoiseWeight, j) + padStrikeWeight * hit * pad * padSoftWeight
                     + malletStrikeWeight * mallet * hit + pluckStrikeWeight * hit * pluck);

        // The burst decays with hit and leans away from the smoothed noise.
        setQuad (m.burst, j, burstWeight * hit * (white - 0.35f * noiseSmooth));

        // Bow pressure follows the voice amplitude and the motion macro, not the exciter envelope.
        setQuad (m.bowPressure, j, bowPressureBase * amp * bowMotionScale);
        setQuad (m.scrape, j, scrapeMotionWeight * (0.08f * white + 0.66f * bowNoise + 0.18f * noiseSmooth) * scrapeLevel * amp);

        // The bow follows the voice's plain sine phase, which the oscillator and resonance
        // stages advance; the model only reads it.
        setQuad (m.bowPhase, j, quadOf (m.plainSinePhase, j) * bowPhaseScale);
    }
}

void QuorindExciterModel::finishExcitationOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    const auto& e = controls.exciter;
    const ModelQuad& bowWeight = controls.quad (e.bowWeight);
    const ModelQuad& excitationWeight = controls.quad (e.excitationWeight);
    const float* const thumps = m.first[modelSaturators::thump];

    for (size_t j = 0; j < m.width; j += 4)
    {
        // The bow sine is read as singles, weighted by 0.36 plus 0.44 of the note's strike, and
        // the scrape noise is added to it.
        const ModelQuad bowSignal = quadOfSingles (m.bowSine, j) * quadOf (m.bowSineWeight, j) + quadOf (m.scrape, j);
        const ModelQuad bow = bowWeight * quadOf (m.bowPressure, j) * bowSignal;
        const ModelQuad thump = quadOf (m.thumpScale, j) * quadOf (m.hitAmplitude, j) * quadOfSingles (thumps, j);
        // Thump and strike noise share excitationWeight (0.78 plus up to 0.38 from the send
        // level); burst and bow are added unweighted.
        setQuad (m.excitation, j,
                 excitationWeight * (thump + quadOf (m.strikeNoise, j)) + quadOf (m.burst, j) + bow);
    }
}
