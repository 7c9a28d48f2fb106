#include "engine/ExciterModel.h"

#include "engine/EngineMath.h"

#include <cmath>

using namespace quorind;

namespace
{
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
    e.energyCurve = std::pow (v.exciterEnergy, 0.55f);
    e.dampedEnergy = (1.0f - 0.1f * v.stringDamping) * e.energyCurve;

    e.strikeHardness = clamp01 (p.hardnessBase + 0.28f * (e.hardnessMix - 0.24f) + 0.18f * (sound.noiseColor - 0.5f)
                                + 0.12f * (clamp01 (sound.oscMix) - 0.52f) + 0.12f * v.exciterMass + 0.08f * v.exciterPressure);
    e.exciterBrightness = clamp01 (0.22f * (v.exciterTone - 0.5f)
                                   + clamp01 (p.brightnessBase + 0.24f * (sound.noiseColor - 0.5f) + 0.11f * e.clickMix
                                              - 0.055f * e.pinkMix));
    e.timeScale = clampValue (0.56f * e.dampedEnergy
                                  + clampValue (p.timeScaleBase + 0.32f * e.clickMix + 0.2f * (1.0f - e.contactMix)
                                                    + 0.1f * e.hardnessMix,
                                                0.2f, 2.1f),
                              0.18f, 2.75f);
    e.noiseAmount = clampValue (0.24f * e.dampedEnergy
                                    + clampValue (p.noiseBase + 0.08f * v.exciterClick + 0.05f * v.exciterBridge
                                                      + 0.03f * v.exciterKnock + 0.026f * v.exciterGrain + 0.026f * e.clickMix
                                                      + 0.015f * sound.noiseColor + 0.01f * e.hardnessMix,
                                                  0.0f, 0.34f),
                                0.0f, 0.62f);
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
    e.pitchBrightnessPart = 0.16f + 0.28f * frame.tone + s.stringStiffnessOffset + 0.16f * e.strikeForce
                          + 0.08f * e.drivenBrightness;
    e.strikeVelocityWeight = 0.16f + 0.22f * v.exciterVelocity;
    e.strikePart = 0.07f * frame.tone + 0.14f + 0.4f * v.exciterEnergy + 0.24f * e.strikeForce + 0.07f * e.noiseAmount
                 + 0.09f * v.exciterMass + 0.08f * v.exciterBridge;
    e.toneColor = clamp01 (0.46f * frame.tone + 0.22f * frame.air + 0.1f * frame.warmth + 0.12f * sound.harmonicTilt);

    e.envelopeDamping = clampValue (1.0f + 0.72f * s.stringDampingAmount - 0.16f * s.stringBowAmount
                                        - 0.1f * s.stringSendAmount + 0.08f * s.stringOvertoneAmount,
                                    0.62f, 1.75f);

    e.padCoef = clampValue (0.026f + 0.07f * e.softness + 0.03f * e.isFelt, 0.01f, 0.28f);
    e.malletCoef = clampValue (0.08f + 0.21f * e.isWood + 0.26f * e.isHammer + 0.08f * e.isFelt, 0.02f, 0.62f);
    e.pluckCoef = clampValue (0.18f + 0.52f * e.isMetal + 0.25f * e.isPick + 0.12f * e.drivenBrightness, 0.08f, 0.96f);
    e.bowNoiseCoef = clampValue (0.016f + 0.064f * e.isBow + 0.024f * frame.motion, 0.004f, 0.22f);

    e.padLowWeight = 0.68f + 0.34f * e.isFinger + 0.24f * e.isFelt;
    e.padSmoothWeight = 0.26f + 0.22f * e.softness;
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
    f.pitchBrightness = clamp01 (e.pitchBrightnessPart + 0.035f * f.lfo2);
    f.bowPhaseScale = 1.12f + 0.42f * f.pitchBrightness + 0.2f * e.drivenBrightness;
}

void QuorindExciterModel::takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept
{
    const auto& e = controls.exciter;

    const float energyOffset = clamp01 (e.energyOffsetPart + e.energyVelocityWeight * velocity) - 0.44f;
    note.clickLevel = clamp01 (0.34f * e.dampedEnergy + clamp01 (e.profile.clickBase + 0.22f * e.clickMix + 0.12f * energyOffset));
    const float strike = clamp01 (e.strikeVelocityWeight * velocity + e.strikePart);
    note.strike = strike;
    note.envelopeRate = -(76.0f - 54.0f * strike);
    note.hitScale = strike * (0.18f + 0.82f * velocity);

    note.noiseCoefA = clampValue (0.06f + 0.14f * e.toneColor + 0.12f * strike + 0.18f * e.drivenBrightness
                                      + 0.1f * e.strikeForce - 0.13f * e.softness,
                                  0.01f, 0.86f);
    note.noiseCoefB = clampValue (0.045f + 0.16f * e.toneColor + 0.12f * strike + 0.18f * e.drivenBrightness
                                      + 0.1f * e.strikeForce - 0.05f * e.softness,
                                  0.01f, 0.72f);

    note.thumpScale = (0.12f + 0.34f * velocity) * e.thumpLevel;
    note.clickNoiseWeight = 0.18f + 0.62f * note.clickLevel;
    note.bowSineWeight = 0.36f + 0.44f * strike;
}

void QuorindExciterModel::beginSample (const QuorindVoice& voice, const ModelControls& controls,
                                       const ModelNoteControls& note, ModelSample& m) noexcept
{
    const auto& e = controls.exciter;
    m.note = &note;

    // Falls from 1 at the note's start and has no release stage of its own.
    // Below -104 the exponential is 0 in single precision; the library would take its
    // slow underflow path every sample once the envelope has died away.
    const float exponent = note.envelopeRate * (float) voice.secondsSinceNoteOn * e.timeScale * e.envelopeDamping;
    m.exciterEnvelope = exponent < -104.0f ? 0.0f : fastmath::exponential (exponent);
    m.hitAmplitude = note.hitScale * m.exciterEnvelope;
}

void QuorindExciterModel::renderContacts (const ModelVoices& v, const ModelControls& controls,
                                          const ModelNoteControls* const* notes, float* bowPhases) noexcept
{
    const auto& e = controls.exciter;
    const float softness = e.softness;
    const float padCoef = e.padCoef, padLowWeight = e.padLowWeight, padSmoothWeight = e.padSmoothWeight;
    const float malletCoef = e.malletCoef, malletNoiseWeight = e.malletNoiseWeight, malletLowWeight = e.malletLowWeight;
    const float pluckCoef = e.pluckCoef, pluckWeight = e.pluckWeight;
    const float bowNoiseCoef = e.bowNoiseCoef, bowNoiseWeight = e.bowNoiseWeight;
    const float thumpDrive = e.thumpDrive, padStrikeWeight = e.padStrikeWeight, padSoftWeight = e.padSoftWeight;
    const float malletStrikeWeight = e.malletStrikeWeight, pluckStrikeWeight = e.pluckStrikeWeight;
    const float burstWeight = e.burstWeight, bowPressureBase = e.bowPressureBase, bowMotionScale = e.bowMotionScale;
    const float scrapeMotionWeight = e.scrapeMotionWeight, scrapeLevel = e.scrapeLevel;
    const float bowPhaseScale = controls.lfo.bowPhaseScale;

    for (size_t j = 0; j < v.count; ++j)
    {
        auto& voice = *v.voices[j];
        auto& m = v.samples[j];
        const auto& note = *notes[j];
        beginSample (voice, controls, note, m);
        const float white = xorshiftNoise (voice.voiceNoiseState);
        const float hit = m.hitAmplitude, amp = voice.ampEnvelopeValue;

        float noiseLow = voice.stringStates[5];
        float noiseSmooth = voice.stringStates[6];
        noiseLow += (white - noiseLow) * note.noiseCoefA;
        const float softNoise = white + softness * (noiseLow - white);
        noiseSmooth += (softNoise - noiseSmooth) * note.noiseCoefB;

        // Contact filters: pad, mallet, pluck and bow noise.
        float pad = voice.exciterStates[0], mallet = voice.exciterStates[1], pluck = voice.exciterStates[2],
              bowNoise = voice.exciterStates[3];
        pad += padCoef * (padLowWeight * noiseLow + padSmoothWeight * noiseSmooth - pad);
        mallet += malletCoef * (malletNoiseWeight * softNoise + malletLowWeight * noiseLow - mallet);
        pluck += pluckCoef * ((white - 0.5f * noiseSmooth) * pluckWeight - pluck);
        bowNoise += bowNoiseCoef * (bowNoiseWeight * (0.52f * noiseLow + 0.38f * noiseSmooth) - bowNoise);

        m.white = white;
        voice.stringStates[5] = m.noiseLow = noiseLow;
        voice.stringStates[6] = m.noiseSmooth = noiseSmooth;
        m.softNoise = softNoise;
        voice.exciterStates[0] = m.padState = pad;
        voice.exciterStates[1] = m.malletState = mallet;
        voice.exciterStates[2] = m.pluckState = pluck;
        voice.exciterStates[3] = m.bowNoiseState = bowNoise;

        v.firstOf (j)[modelSaturators::thump] = thumpDrive * pad;

        // The smoothed noise leads without hitAmplitude: this part of the strike never decays.
        m.strikeNoise = noiseSmooth * note.clickNoiseWeight
                      + padStrikeWeight * hit * pad * padSoftWeight
                      + malletStrikeWeight * mallet * hit
                      + pluckStrikeWeight * hit * pluck;

        m.burst = burstWeight * hit * (white - 0.35f * noiseSmooth);

        m.bowPressure = bowPressureBase * amp * bowMotionScale;
        m.scrape = scrapeMotionWeight * (0.08f * white + 0.66f * bowNoise + 0.18f * noiseSmooth) * scrapeLevel * amp;

        // The bow follows the voice's plain sine phase, which the oscillator and resonance
        // stages advance; the model only reads it.
        bowPhases[j] = (float) voice.internalPhases[VoicePhase::plainSine] * bowPhaseScale;
    }
}

void QuorindExciterModel::finishExcitation (const ModelControls& controls, ModelSample& m,
                                            const float* firstSaturators, float bowSine) noexcept
{
    const auto& e = controls.exciter;
    const float bowSignal = bowSine * m.note->bowSineWeight + m.scrape;
    m.bow = e.bowWeight * m.bowPressure * bowSignal;
    const float thump = m.note->thumpScale * m.hitAmplitude * firstSaturators[modelSaturators::thump];
    m.excitation = e.excitationWeight * (thump + m.strikeNoise) + m.burst + m.bow;
}

void QuorindExciterModel::finishExcitationOfVoices (const ModelVoices& v, const ModelControls& controls,
                                                    const float* bowSines) noexcept
{
    for (size_t j = 0; j < v.count; ++j)
        finishExcitation (controls, v.samples[j], v.firstOf (j), bowSines[j]);
}
