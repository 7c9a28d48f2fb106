/*
 * Starts a note on a voice in a fixed order. Note-on modulation offsets are evaluated only when
 * the bypass state is 0 and otherwise stay all zero. The three envelope sets are then clamped,
 * capped and shaped, and the voice's identity and state are reset. After that come the fixed
 * sequence of random draws and the envelope restart. Last are the stolen-voice carry, the seeded
 * smoothers and the unison phases. The order carries data: restartEnvelopes reads the attack and
 * release scales that drawVoiceRandoms drew, and spreadUnisonPhases overwrites the phases drawn
 * there.
 */
#include "engine/QuorindEngine.h"

#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/ModulationMatrix.h"
#include "engine/ModulationTarget.h"
#include "engine/PerformanceProfile.h"

#include <cmath>

using namespace quorind;

namespace
{
// Note-on modulation law for envelope times: 2^(1.35 m), exactly 1 without modulation.
float timeFactor (float offset) noexcept
{
    // Example: an offset of 1 stretches a time by about 2.55, and -1 shortens it to about 0.39.
    return offset == 0.0f ? 1.0f : std::exp2 (1.35f * offset);
}

juce::ADSR::Parameters adsr (float attack, float decay, float sustain, float release) noexcept
{
    return { attack, decay, sustain, release };
}


using NoteOnOffsets = decltype (NoteOnModulation::offsets);

// A note's three envelope sets before the per-note scaling.
struct NoteEnvelopes
{
    juce::ADSR::Parameters amp, env2, env3;
};

// Clamps, the mode's release caps, then the pluck shaping of the amplitude set, which
// reads the sound's unclamped sustain.
NoteEnvelopes noteEnvelopes (const PresetData& sound, int mode, const NoteOnOffsets& m) noexcept
{
    // m is indexed by target number. With sound.attack 0.5 and an offset of 1, this gives about
    // 1.27 s, inside 0.001..12.
    float attack = clampValue (sound.attack * timeFactor (m[ModulationTarget::attack]), 0.001f, 12.0f);
    float decay = clampValue (sound.decay * timeFactor (m[ModulationTarget::decay]), 0.001f, 24.0f);
    // Sustain offsets add rather than scale. An offset of 1 adds 0.35 before the clamp to 0..1.
    float sustain = clampValue (sound.sustain + 0.35f * m[ModulationTarget::sustain], 0.0f, 1.0f);
    float release = clampValue (sound.release * timeFactor (m[ModulationTarget::release]), 0.001f, 30.0f);
    const float attack2 = clampValue (sound.env2Attack * timeFactor (m[ModulationTarget::env2Attack]), 0.001f, 24.0f);
    const float decay2 = clampValue (sound.env2Decay * timeFactor (m[ModulationTarget::env2Decay]), 0.001f, 24.0f);
    const float sustain2 = clampValue (sound.env2Sustain + 0.35f * m[ModulationTarget::env2Sustain], 0.0f, 1.0f);
    float release2 = clampValue (sound.env2Release * timeFactor (m[ModulationTarget::env2Release]), 0.001f, 30.0f);
    // The third envelope takes no note-on offsets, only clamps with higher floors than the other
    // two.
    const float attack3 = clampValue (sound.env3Attack, 0.02f, 24.0f);
    const float decay3 = clampValue (sound.env3Decay, 0.03f, 24.0f);
    const float sustain3 = clampValue (sound.env3Sustain, 0.0f, 1.0f);
    float release3 = clampValue (sound.env3Release, 0.08f, 30.0f);

    // Caps 0, 1 and 2 bound the amp, env2 and env3 releases, applied after the clamps above.
    const auto& caps = performanceProfile (mode).releaseCaps;
    release = std::min (release, caps[0]);
    release2 = std::min (release2, caps[1]);
    release3 = std::min (release3, caps[2]);

    // Example: aether 0, sustain 1 and tone 0 give pluck 0.56. An attack of 0.5 then becomes 0.5 x
    // 0.139, about 0.07 s, under the 0.11 ceiling. Only the amp set is shaped, and after its cap,
    // so its release ends within 0.06..1.65.
    const float pluck = clampValue (0.56f + 0.18f * sound.aether + 0.2f * (1.0f - sound.sustain) + 0.06f * sound.tone, 0.0f, 1.0f);
    attack = clampValue (attack * (0.24f - 0.18f * pluck), 0.001f, 0.11f);
    decay = clampValue (decay * (0.58f - 0.30f * pluck), 0.05f, 1.15f);
    sustain = clampValue (sustain * (0.55f - 0.33f * pluck), 0.0f, 0.48f);
    release = clampValue (release * (0.60f - 0.30f * pluck), 0.06f, 1.65f);

    return { adsr (attack, decay, sustain, release), adsr (attack2, decay2, sustain2, release2),
             adsr (attack3, decay3, sustain3, release3) };
}

// Identity and frequency; a stolen voice keeps its exciter, body and ripple memories,
// everything else restarts.
void restartVoice (QuorindVoice& voice, int key, float velocity, const PresetData& sound,
                   const NoteOnOffsets& m) noexcept
{
    voice.note = key;
    // The two velocity amounts take additive offsets scaled by 0.35, then clamp to 0..1.
    voice.velocity = clampValue (velocity, 0.0f, 1.0f);
    voice.ampVelocityAmount = clampValue (sound.velocityToAmp + 0.35f * m[ModulationTarget::velocityToAmp], 0.0f, 1.0f);
    voice.filterVelocityAmount = clampValue (sound.velocityToFilter + 0.35f * m[ModulationTarget::velocityToFilter], 0.0f, 1.0f);
    voice.glideTime = clampValue (sound.glideTime, 0.0f, 0.4f);
    voice.active = true;
    voice.released = false;
    voice.gate = true;
    voice.secondsSinceNoteOn = 0.0;
    voice.secondsSinceRelease = 0.0;

    // Equal temperament around key 69 at 440 Hz; key 57, for example, gives 220 Hz. All three
    // frequencies start equal, so the voice begins at rest on its note.
    const double frequency = 440.0 * std::pow (2.0, (key - 69) / 12.0);
    voice.noteFrequency = frequency;
    voice.currentFrequency = frequency;
    voice.targetFrequency = frequency;

    voice.brightnessFollower = 0.0f;
    voice.filterFollower = 0.0f;
    voice.env3Follower = 0.0f;
    voice.ampEnvelopeValue = 0.0f;
    voice.env2Value = 0.0f;
    voice.env3Value = 0.0f;
    voice.outputLevel = 0.0f;
    voice.fadeInRamp = 0.0f;
    voice.stealCarry = 0.0f;
    voice.sideSmoother = 0.0f;
    voice.resonanceOutput = 0.0f;
    voice.dcBlockerInput = 0.0f;
    voice.dcBlockerOutput = 0.0f;
    for (auto& stages : voice.ladderStages)
        stages.fill (0.0f);
    voice.ladderG.fill (0.0f);
    voice.ladderK.fill (0.0f);
    voice.ladderRefreshCountdown.fill (0);
    voice.resonanceStates.fill (0.0f);
    voice.stringStates.fill (0.0f);
    voice.stringLineA.fill (0.0f);
    voice.stringLineB.fill (0.0f);
    voice.ladderCachedCutoff.fill (-1.0f);
    voice.ladderCachedResonance.fill (-1.0f);
}

// Random draws, always all 85 and always in this order, so a seed reproduces its notes.
void drawVoiceRandoms (QuorindVoice& voice, juce::Random& random, const PresetData& sound) noexcept
{
    // phase draws fall in 0..2 pi and bipolar draws in -1..1.
    const auto phase = [&random] { return twoPi * random.nextDouble(); };
    const auto bipolar = [&random] { return 2.0f * random.nextFloat() - 1.0f; };

    for (auto& internalPhase : voice.internalPhases)
        internalPhase = phase();

    voice.stringWriteIndices[0] = random.nextInt (QuorindVoice::stringLineLength);
    voice.stringWriteIndices[1] = random.nextInt (QuorindVoice::stringLineLength);

    for (int i = 0; i < QuorindVoice::maxUnisonVoices; ++i)
    {
        voice.osc1UnisonPhases[(size_t) i] = phase();
        voice.osc2UnisonPhases[(size_t) i] = phase();
        random.nextFloat(); // drawn to keep the sequence, unused
        voice.osc1UnisonIncrements[(size_t) i] = 0.0;
        voice.osc2UnisonIncrements[(size_t) i] = 0.0;
    }

    // nextInt (2147483646) returns 0..2147483645, so the +1 keeps the noise state within
    // 1..2147483646 and never zero.
    voice.voiceNoiseState = (std::uint32_t) (1 + random.nextInt (2147483646));

    voice.resonancePhases[ResonancePhase::drift] = phase();
    voice.resonancePhases[ResonancePhase::unread] = phase();
    voice.resonanceDriftPhase = phase();
    voice.resonanceStepPhase = random.nextDouble();

    voice.resonanceRandomA = random.nextFloat();
    voice.resonanceRandomANext = random.nextFloat();
    // With aether 1, B lies in 0.7..0.95 and B's next value in 0.75..1.
    voice.resonanceRandomB = clampValue (0.7f * sound.aether + 0.25f * random.nextFloat(), 0.0f, 1.0f);
    voice.resonanceRandomBNext = clampValue (0.4f * sound.aether + 0.35f + 0.25f * random.nextFloat(), 0.0f, 1.0f);

    for (auto& value : voice.voiceRandom)
        value = bipolar();
    voice.voiceBias = bipolar();
    // The pan smoother starts at 4% of the voice bias.
    voice.panSmoother = 0.04f * voice.voiceBias;

    // variation widens every offset below. At 0 the pitch offset stays within ±0.5 cents; at 1 it
    // reaches ±5.5 cents.
    const float variation = clampValue (sound.voiceVariation, 0.0f, 1.0f);
    voice.pitchOffsetCents = (0.5f + 5.0f * variation) * bipolar();
    voice.panOffset = (0.01f + 0.1f * variation) * bipolar();
    voice.spreadOffset = (0.005f + 0.055f * variation) * bipolar();
    // At variation 1 the attack scale lies in 0.865..1.135 and the release scale in 0.82..1.18.
    voice.attackScale = 1.0f + (0.015f + 0.12f * variation) * bipolar();
    voice.releaseScale = 1.0f + (0.02f + 0.16f * variation) * bipolar();
    voice.brightnessOffset = (0.02f + 0.24f * variation) * bipolar();
    voice.resonanceOffset = (0.01f + 0.18f * variation) * bipolar();
    voice.motionWalk = bipolar();
    voice.motionWalkTarget = bipolar();
}

// Envelopes with the per-note scaling, restarted from idle, and the filters cleared.
void restartEnvelopes (QuorindVoice& voice, const NoteEnvelopes& sets, const PresetData& sound, double sampleRate) noexcept
{
    const float variation = clampValue (sound.voiceVariation, 0.0f, 1.0f);
    const auto& amp = sets.amp;
    const auto& env2 = sets.env2;
    const auto& env3 = sets.env3;

    // Each sample rate is set before its parameters, so the times below are converted at the
    // current rate.
    for (auto* envelope : { &voice.ampEnvelope, &voice.env2Envelope, &voice.env3Envelope })
        envelope->setSampleRate (sampleRate);

    // The release floor of 0.05 can act here. The shaped minimum of 0.06 times a release scale of
    // 0.82 is about 0.049, which rises to 0.05.
    voice.ampEnvelope.setParameters (adsr (clampValue (amp.attack * voice.attackScale, 0.001f, 12.0f), amp.decay, amp.sustain,
                                           clampValue (amp.release * voice.releaseScale, 0.05f, 18.0f)));
    voice.env2Envelope.setParameters (adsr (clampValue (env2.attack * voice.attackScale, 0.001f, 24.0f), env2.decay,
                                            env2.sustain, clampValue (env2.release * voice.releaseScale, 0.001f, 30.0f)));
    // The third envelope ignores the drawn scales. Only variation stretches it, with attack x1.18
    // and release x1.2 at variation 1.
    voice.env3Envelope.setParameters (adsr (clampValue (env3.attack * (1.0f + 0.18f * variation), 0.02f, 16.0f),
                                            clampValue (env3.decay, 0.03f, 20.0f), env3.sustain,
                                            clampValue (env3.release * (1.0f + 0.2f * variation), 0.05f, 22.0f)));

    // Resetting before noteOn makes each envelope begin its attack from idle at zero rather than
    // from a stolen voice's level.
    voice.ampEnvelope.reset();
    voice.env2Envelope.reset();
    voice.env3Envelope.reset();
    voice.filter1.reset();
    voice.filter2.reset();
    voice.ampEnvelope.noteOn();
    voice.env2Envelope.noteOn();
    voice.env3Envelope.noteOn();
}

// Unison start phases: spread evenly over the phase width unless random phases are on.
void spreadUnisonPhases (QuorindVoice& voice, const PresetData& sound, int mode) noexcept
{
    // With random phases on, the phases drawn in drawVoiceRandoms stay.
    if (sound.unisonRandomPhaseEnabled)
        return;

    // At least two voices keep count - 1 above zero. Example: three voices at width 1 start osc1
    // at -pi, 0 and pi, and osc2 at 1.37 times those.
    if (performanceProfile (mode).evenUnisonPhases && sound.unisonVoices >= 2)
    {
        const int count = clampValue (sound.unisonVoices, 1, 16);
        const float width = clampValue (sound.unisonPhaseWidth, 0.0f, 1.0f);

        for (int i = 0; i < count; ++i)
        {
            const double spreadPhase = ((double) i / (double) (count - 1) - 0.5) * twoPi * (double) width;
            voice.osc1UnisonPhases[(size_t) i] = spreadPhase;
            voice.osc2UnisonPhases[(size_t) i] = 1.37 * spreadPhase;
        }
    }
    else
    {
        // Only the first slot is zeroed. Any further unison phases keep their random draws.
        voice.osc1UnisonPhases[0] = 0.0;
        voice.osc2UnisonPhases[0] = 0.0;
    }
}
} // namespace

void QuorindEngine::startNote (QuorindVoice& voice, int key, float velocity, bool wasActive, float previousOutput,
                               const EngineContext& context) noexcept
{
    const auto& sound = context.sound;

    // Default offsets are all zero: timeFactor gives 1 and the additive terms add nothing, so a
    // bypassed note uses the sound's values.
    NoteOnModulation noteOn;
    if (context.modulationBypassState == 0)
        noteOn = evaluateNoteOnModulation (*this, context, buildMacroFrame (sound), key, velocity);

    const auto envelopes = noteEnvelopes (sound, context.performanceMode, noteOn.offsets);
    // The stored sets come before the per-voice attack and release scaling that restartEnvelopes
    // applies.
    voice.ampEnvelopeParameters = envelopes.amp;
    voice.env2EnvelopeParameters = envelopes.env2;
    voice.env3EnvelopeParameters = envelopes.env3;

    restartVoice (voice, key, velocity, sound, noteOn.offsets);
    drawVoiceRandoms (voice, engineRandom, sound);
    restartEnvelopes (voice, envelopes, sound, context.sampleRate);

    // This must follow restartVoice, which zeroes stealCarry. The carry keeps at most ±0.08 of the
    // stolen voice's last output.
    if (wasActive)
        voice.stealCarry = clampValue (previousOutput, -0.08f, 0.08f);

    // The smoothers start at the sound's current values, not at those left by the voice's previous
    // note.
    voice.smoothedPulseWidth = sound.pulseWidth;
    voice.smoothedCutoff = sound.cutoff;
    voice.smoothedResonance = sound.resonance;

    // This runs after drawVoiceRandoms so that the evenly spread phases replace the drawn ones.
    spreadUnisonPhases (voice, sound, context.performanceMode);
    updateVoicePhaseDelta (voice, sound, context.sampleRate, effectiveUnisonVoices);
}
