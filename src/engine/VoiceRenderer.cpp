#include "engine/VoiceRenderer.h"

#include "engine/QuorindEngine.h"

#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/FilterSection.h"
#include "engine/ModulationMatrix.h"
#include "engine/ModulationTarget.h"
#include "engine/OutputStage.h"
#include "engine/PerformanceProfile.h"
#include "engine/PhysicalModel.h"
#include "engine/ResonanceEngine.h"
#include "engine/ResonanceLanes.h"
#include "engine/ResonatorEngines.h"

#include <cmath>
#include <optional>

using namespace quorind;

namespace
{
float knee (float x, float threshold, float slope) noexcept
{
    return x > threshold ? threshold + (x - threshold) * slope : x;
}

// The plain controls with the voice's matrix offsets of the macros and the filter envelope's
// per-voice targets applied.
VoiceControls modulatedVoiceControls (const VoiceControls& plain, const MacroFrame& frame, const PresetData& sound,
                                      const VoiceModulation& modulation) noexcept
{
    const auto& m = modulation.offsets;
    auto controls = plain;
    controls.tone = clamp01 (frame.tone + 0.35f * m[ModulationTarget::tone]);
    controls.motion = clamp01 (frame.motion + 0.35f * m[ModulationTarget::motion]);
    controls.depth = clamp01 (frame.depth + 0.35f * m[ModulationTarget::depth]);
    controls.width = clamp01 (frame.width + 0.35f * m[ModulationTarget::width]);
    controls.space = clamp01 (frame.space + 0.35f * m[ModulationTarget::space]);
    controls.air = clamp01 (frame.air + 0.35f * m[ModulationTarget::air]);
    controls.warmth = clamp01 (frame.warmth + 0.35f * m[ModulationTarget::warmth]);
    controls.filterEnvAmount = clampValue (sound.filterEnvAmount + 0.35f * m[ModulationTarget::filterEnvAmount], 0.0f, 1.5f);
    controls.env2Amount = clamp01 (sound.env2Amount + 0.35f * m[ModulationTarget::env2Amount]);
    controls.env2Rate = clamp01 (sound.env2Rate + 0.35f * m[ModulationTarget::env2Rate]);
    return controls;
}

const VoiceModulation noVoiceModulation {};

// The voice output stage's factors of a voice's controls: the left parts of its pan and
// side products, which stay the same for a whole call while the matrix does not run.
struct OutputTerms
{
    float panWidth = 0.0f;   // scales the voice's place in the field
    float walkSway = 0.0f;   // scales the slow-motion walk
    float sideScale = 0.0f;  // the side signal's level before the voice's own terms
};

OutputTerms outputTermsOf (const VoiceControls& controls, float sideEnvRate) noexcept
{
    return { 0.16f + 0.56f * controls.width, 0.08f * controls.slowDriftAmount,
             0.16f + 0.28f * controls.width + 0.1f * controls.motion + 0.035f * controls.internalMotion2
                 + 0.06f * controls.internalMotion3 + sideEnvRate };
}

// What a voice's output stage takes from the voice that no sample of a call changes.
struct VoiceCallTerms
{
    float levelTarget = 0.0f;  // the velocity's share of the level the envelope scales
    float panSpread = 0.0f;    // the voice's place in the field
    float plainPan = 0.0f;     // that place scaled as the plain controls scale it
    double panSwayOffset = 0.0;
};


// One call of the voice renderer: the call's set-up, then sample by sample the phases of
// the voices (sources, voice stages, level and saver end, resonance, output stage, mix)
// and the output stage after them.
class VoiceRenderPass
{
public:
    static constexpr int numVoices = QuorindEngine::numVoices;

    VoiceRenderPass (QuorindEngine& engineToUse, juce::AudioBuffer<float>& buffer, const EngineContext& context,
                     int activeVoices) noexcept
        : engine (engineToUse),
          sound (context.sound),
          frame (engine.buildMacroFrame (sound)),
          call (makeRenderCallContext (sound, frame, context.sampleRate, context.performanceMode, activeVoices,
                                       context.modulationBypassState == 0)),
          profile (performanceProfile (call.performanceMode)),
          limits (profile.endThresholds (activeVoices)),
          numChannels (buffer.getNumChannels()),
          channels (buffer.getArrayOfWritePointers())
    {
        engine.effectiveUnisonVoices = call.effectiveUnisonVoices;

        const float sr = call.sampleRateF;
        const double dt = call.dt;
        const float driftRate = 0.014f + 0.065f * call.driftShaped + 0.02f * call.motionShaped;
        driftStep = twoPi * (double) driftRate * dt;
        driftDepth = 0.03f + 0.1f * call.driftShaped + 0.04f * call.motionShaped;
        motionPitchScale = 0.045f + 0.055f * frame.motion;

        gateFollowerCoefficient1 = clampValue (1.0f / (sr * ((1.2f * frame.drift + 2.2f) * (1.0f - sound.env2Rate) + 0.18f)), 0.000001f, 1.0f);
        gateFollowerCoefficient2 = clampValue (1.0f / (sr * (3.4f * (1.0f - sound.env3Rate) + 0.3f)), 0.000001f, 1.0f);
        fadeInStep = timeCoefficient (0.0035f, sr, 0.0002f);
        panCoefficient = timeCoefficient (0.012f, sr, 0.0003f);
        sideCoefficient = timeCoefficient (0.0075f, sr, 0.0004f);
        riseCoefficient = timeCoefficient (0.0055f - 0.0037f * frame.drift, sr, 0.0008f);
        fallCoefficient = timeCoefficient (0.0065f, sr, 0.0008f);

        // Without the voice matrix every voice plays the plain controls and no modulation.
        batch.modulation.fill (&noVoiceModulation);
        batch.controls.fill (&plainControls);
        if (voiceMatrixRuns)
            matrixStores.emplace();

        // No voice starts during a call, so the voices to visit are known now; one that ends
        // on the way is skipped from then on.
        for (auto& voice : engine.voices)
        {
            if (! voice.active)
                continue;

            auto& terms = voiceTerms[(size_t) numCallVoices];
            terms.levelTarget = voice.velocity * voice.ampVelocityAmount + 1.0f - voice.ampVelocityAmount;
            terms.panSpread = voice.voiceBias + voice.panOffset;
            terms.plainPan = plainOutputTerms.panWidth * terms.panSpread;
            terms.panSwayOffset = 2.3 * (double) voice.voiceBias;
            callVoices[(size_t) numCallVoices++] = &voice;
            if (! call.reducedModels)
                formResonatorPhaseSteps (voice, call, resonatorSetup);
        }
    }

    void render (int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const SampleContext sample = beginSample (i);
            // Reduced quality runs no filter section, so nothing reads the filter's terms.
            const auto filterSample = call.reducedQuality ? FilterSampleSetup {}
                                                          : prepareFilterSample (filterSetup, call, sample);

            gatherSources (sample, filterSample);
            const int numWorking = batch.size;
            renderVoiceStages (numWorking, sample, filterSample);
            bool voicesAudible = false;
            float mixLeft = 0.0f, mixRight = 0.0f;
            if (call.reducedQuality)
            {
                // No resonance engine between the steps: each voice goes through all of them at once.
                finishReducedVoices (numWorking, sample, voicesAudible, mixLeft, mixRight);
            }
            else
            {
                // The resonance engine of every voice still sounding, then their output stages.
                const int numFinishing = settleLevels (numWorking, voicesAudible);
                processResonanceEngineVoices (batch.voices.data(), batch.controls.data(), batch.modulation.data(),
                                              numFinishing, resonanceSetup, call, sample, batch.resonanceWeight.data());
                renderVoiceOutputs (numFinishing, sample);
                mixVoices (numFinishing, mixLeft, mixRight);
            }

            // After the voices: glass texture, shaping, channel fold.
            engine.outputStage.renderGlassTexture (call, sample.driftOffset, profile.glassTexture && voicesAudible,
                                                   engine.textureNoiseState, mixLeft, mixRight);

            // The shaping and the channel fold run on runs of samples.
            const int inRun = i % shapingRunLength;
            runLeft[(size_t) inRun] = mixLeft;
            runRight[(size_t) inRun] = mixRight;
            if (inRun == shapingRunLength - 1 || i == numSamples - 1)
                shapeAndFold (i - inRun, inRun + 1);
        }
        // The model keeps its running voices' filter states in its lanes until now.
        modelSetup.returnHeldStates();
    }

private:
    // Before the voices: global modulation and LFOs, drift, random sources.
    SampleContext beginSample (int i) noexcept
    {
        SampleContext sample;
        sample.index = i;
        sample.refresh = (i & call.controlRefreshMask) == 0 && ! call.reducedQuality;

        if (call.modulationActive)
            advanceGlobalModulationAndLfos (engine, modulation, call, sample);

        engine.driftPhase = advancePhase (engine.driftPhase, driftStep);
        sample.driftMix = 0.68f * fastSine (engine.driftPhase) + 0.32f * fastSine (0.37 * engine.driftPhase + 1.4);
        sample.driftOffset = driftDepth * sample.driftMix;
        sample.motionPitchOffset = clampValue (sample.driftOffset * motionPitchScale, -0.24f, 0.24f);

        advanceRandomSources (engine, modulation, call, sample);
        return sample;
    }

    // Sources: glide, followers, envelopes, early end, modulation, the control refresh and
    // noise. The voices still sounding go into the batch; then each of the later steps runs
    // over all of them, so that the voices' chains through it overlap (each voice still
    // takes its steps in their order, and the shared noise generator is drawn in voice order).
    void gatherSources (const SampleContext& sample, const FilterSampleSetup& filterSample) noexcept
    {
        batch.size = 0;

        for (int v = 0; v < numCallVoices; ++v)
        {
            auto& voice = *callVoices[(size_t) v];
            if (! voice.active)
                continue;

            stepVoiceFollowers (voice);

            if (endsEarly (voice))
            {
                voice.reset();
                continue;
            }

            voice.env3Follower += (voice.env3Value - voice.env3Follower) * (voice.env3Value >= voice.env3Follower ? 0.0036f : 0.0018f);

            const auto w = (size_t) batch.size++;
            batch.voices[w] = &voice;
            batch.slots[w] = v;
            if (voiceMatrixRuns)
            {
                auto& stores = *matrixStores;
                stores.modulation[w] = evaluateVoiceModulation (voice, modulation, call, sample);
                batch.modulation[w] = &stores.modulation[w];
                stores.controls[w] = modulatedVoiceControls (plainControls, frame, sound, stores.modulation[w]);
                batch.controls[w] = &stores.controls[w];
            }

            // The saver modes' single sine in place of the oscillators, and no noise; these
            // modes never refresh.
            if (call.reducedQuality)
            {
                batch.sineAngle[w] = advanceReducedQualityAngle (voice, oscillatorSetup, call);
                batch.noise[w] = NoiseOutputs {};
            }
        }

        if (call.reducedQuality)
        {
            // With the resonator engines running, their loop of sines takes these angles too.
            if (call.reducedModels)
                renderReducedQualitySines (batch.sineAngle.data(), batch.oscillatorMix.data(), batch.size);
            return;
        }

        const auto numWorking = (size_t) batch.size;
        if (sample.refresh)
        {
            refreshFilterTargetsOfVoices (batch.voices.data(), batch.controls.data(), (int) numWorking, filterSetup,
                                          filterSample, call, sample);
            refreshUnisonIncrementsOfVoices (batch.voices.data(), (int) numWorking, oscillatorSetup, call, sample);
        }

        renderVoiceNoiseOfVoices (batch.voices.data(), batch.size, engine.sharedNoiseState, engine.pinkNoiseStates,
                                  resonatorSetup, batch.noise.data());
    }

    // Glide, random walks, gate followers and envelopes of one voice.
    void stepVoiceFollowers (QuorindVoice& voice) noexcept
    {
        // Glide toward the target, retuning the unison every sample until it arrives.
        if (voice.currentFrequency != voice.targetFrequency)
        {
            const double glide = clampValue ((double) voice.glideTime, 0.0, 0.4);
            const double c = glide <= 0.0001 ? 1.0 : clampValue (1.0 / (glide * call.sampleRate), 0.0005, 1.0);
            voice.currentFrequency += (voice.targetFrequency - voice.currentFrequency) * c;
            updateVoicePhaseDelta (voice, sound, call.sampleRate, call.effectiveUnisonVoices);
            if (! call.reducedModels)
                formResonatorPhaseSteps (voice, call, resonatorSetup);
        }

        if (call.modulationActive)
        {
            stepVoiceRandomWalks (voice, call);
        }
        else
        {
            voice.motionWalk = 0.0f;
            voice.voiceRandom[VoiceWalk::modal] = 0.0f;
            voice.voiceRandom[VoiceWalk::sine] = 0.0f;
        }

        const float gate = voice.gate ? 1.0f : 0.0f;
        const float k1 = voice.gate ? gateFollowerCoefficient1 : 0.22f * gateFollowerCoefficient1;
        const float k2 = voice.gate ? gateFollowerCoefficient2 : 0.16f * gateFollowerCoefficient2;
        voice.brightnessFollower += (gate - voice.brightnessFollower) * k1;
        voice.filterFollower += (gate - voice.filterFollower) * k2;

        voice.ampEnvelopeValue = voice.ampEnvelope.getNextSample();
        voice.env2Value = voice.env2Envelope.getNextSample();
        voice.env3Value = voice.env3Envelope.getNextSample();
    }

    // Early end of a released voice that has fallen quiet.
    bool endsEarly (const QuorindVoice& voice) const noexcept
    {
        const float amp = voice.ampEnvelopeValue;
        const float env2 = voice.env2Value;
        const float level = voice.outputLevel;
        const bool releasedOnly = voice.released && ! voice.gate;
        const bool envelopesIdle = ! voice.ampEnvelope.isActive() && ! voice.env2Envelope.isActive();

        return (releasedOnly && amp < limits.earlyAmp && level < limits.earlyLevel && env2 < limits.earlyEnv2)
            || (profile.timedEnd && releasedOnly
                && voice.secondsSinceRelease > (double) limits.timedRelease && amp < limits.timedAmp
                && level < limits.timedLevel)
            || (envelopesIdle && level < limits.earlyLevel);
    }

    // The core oscillators, the resonator engines, the physical model and the filter
    // section of every voice at once, preFilterSum into the filtered signal.
    void renderVoiceStages (int numWorking, const SampleContext& sample, const FilterSampleSetup& filterSample) noexcept
    {
        if (! call.reducedQuality)
            renderCoreOscillatorsOfVoices (batch.voices.data(), numWorking, oscillatorSetup, batch.oscillatorMix.data());

        if (call.reducedModels)
        {
            for (int w = 0; w < numWorking; ++w)
            {
                auto& engines = batch.engines[(size_t) w];
                engines = EngineOutputs {};
                engines.output[0] = batch.oscillatorMix[(size_t) w];
                engines.weight[0] = 1.0f;
            }
        }
        else if (call.reducedQuality)
        {
            renderResonatorEnginesOfPlainSines (batch.voices.data(), batch.sineAngle.data(), numWorking, call, resonatorSetup,
                                                batch.engines.data());
        }
        else
        {
            renderResonatorEnginesOfVoices (batch.voices.data(), batch.oscillatorMix.data(), numWorking, call, resonatorSetup,
                                            batch.engines.data());
        }

        renderPhysicalModelVoices (batch.voices.data(), batch.modulation.data(), numWorking, modelSetup, call, sample,
                                   batch.modelOutput.data());

        for (size_t w = 0; w < (size_t) numWorking; ++w)
            batch.signal[w] = formPreFilterSum (batch.engines[w], batch.modelOutput[w], batch.noise[w]);
        if (! call.reducedQuality)
            processFilterSectionVoices (batch.voices.data(), batch.controls.data(), batch.signal.data(), batch.signal.data(),
                                        numWorking, filterSetup, filterSample, call, sample);
    }

    // Level, audibility and the saver modes' end of working voice w; false when it ended.
    bool settleLevel (size_t w, bool& voicesAudible) noexcept
    {
        auto& voice = *batch.voices[w];

        {
            const float target = voiceTerms[(size_t) batch.slots[w]].levelTarget * voice.ampEnvelopeValue;
            const float k = voice.outputLevel < target ? riseCoefficient : fallCoefficient;
            voice.outputLevel = clamp01 (voice.outputLevel + (target - voice.outputLevel) * k);
        }

        if (voice.outputLevel > 0.0008f || voice.ampEnvelope.isActive())
            voicesAudible = true;

        const bool overdue = profile.saverEnd && voice.released && voice.secondsSinceRelease > (double) limits.saverRelease;
        const bool quiet = ! voice.gate && voice.outputLevel < limits.saverLevel;
        if (quiet ? (voice.ampEnvelopeValue < limits.saverAmp || overdue) : overdue)
        {
            voice.reset();
            return false;
        }
        return true;
    }

    // settleLevel of every working voice; the voices still sounding close up at the front of
    // the lists. Returns how many they are.
    int settleLevels (int numWorking, bool& voicesAudible) noexcept
    {
        int numFinishing = 0;
        for (size_t w = 0; w < (size_t) numWorking; ++w)
        {
            if (! settleLevel (w, voicesAudible))
                continue;

            const auto f = (size_t) numFinishing++;
            if (f == w)
                continue;
            batch.voices[f] = batch.voices[w];
            batch.slots[f] = batch.slots[w];
            batch.controls[f] = batch.controls[w];
            batch.modulation[f] = batch.modulation[w];
            batch.signal[f] = batch.signal[w];
        }
        return numFinishing;
    }

    // The call's and the sample's values the output stage takes, as locals: the compiler
    // cannot tell the voices' stores from the pass's own members.
    struct OutputSample
    {
        double panSwayPhase;
        float sideDrift;
        OutputTerms plainTerms;
        float sway, fadeStep, sideK, panK;
        bool panned;
    };

    OutputSample outputSampleOf (const SampleContext& sample) const noexcept
    {
        return { 0.61 * engine.driftPhase, 0.06f * sample.driftOffset, plainOutputTerms, driftSway, fadeInStep,
                 sideCoefficient, panCoefficient, profile.pannedVoices };
    }

    // What a voice hands the mix.
    struct VoiceShare
    {
        float sample, pan, side;
    };

    // The output stage of voice w: ramp, carry, DC blocker, pan and side. Reduced quality
    // runs no resonance engine: the resonance left from before fades, and the stage mixes the
    // filtered signal alone.
    template <bool reducedQuality>
    [[gnu::always_inline]] VoiceShare renderVoiceOutput (size_t w, const OutputSample& o) noexcept
    {
        auto& voice = *batch.voices[w];
        const auto& voiceCall = voiceTerms[(size_t) batch.slots[w]];
        const OutputTerms terms = voiceMatrixRuns ? outputTermsOf (*batch.controls[w], sideEnvRate) : o.plainTerms;
        const float filteredSignal = batch.signal[w];

        if (reducedQuality)
            voice.resonanceOutput *= 0.96f;

        voice.fadeInRamp = clamp01 (voice.fadeInRamp + o.fadeStep);

        float x = reducedQuality ? 0.92f * filteredSignal : filteredSignal * batch.resonanceWeight[w] + voice.resonanceOutput;
        x = x * voice.outputLevel * voice.fadeInRamp;

        if (std::abs (voice.stealCarry) > 0.000001f)
        {
            x += voice.stealCarry;
            voice.stealCarry *= 0.97f;
        }

        const float voiceSample = x - voice.dcBlockerInput + 0.995f * voice.dcBlockerOutput;
        voice.dcBlockerInput = x;
        voice.dcBlockerOutput = voiceSample;

        float panTarget = 0.0f;
        if (o.panned)
        {
            const float place = voiceMatrixRuns ? terms.panWidth * voiceCall.panSpread : voiceCall.plainPan;
            // Under full quality the sways' sines are taken beforehand, across the voices.
            const float sway = reducedQuality ? fastSine (o.panSwayPhase + voiceCall.panSwayOffset) : batch.panSway[w];
            panTarget = clampValue (place + o.sway * sway + terms.walkSway * voice.motionWalk,
                                    -0.86f, 0.86f);
        }

        const float resonance = reducedQuality ? 0.0f : voice.resonanceOutput;
        const float sideTarget = terms.sideScale * (0.95f * resonance + o.sideDrift * filteredSignal)
                               * voice.outputLevel * voice.fadeInRamp * 0.62f;

        // The share goes on in registers: read back from the voice, it would wait on the stores.
        const VoiceShare share { voiceSample, voice.panSmoother + (panTarget - voice.panSmoother) * o.panK,
                                 voice.sideSmoother + (sideTarget - voice.sideSmoother) * o.sideK };
        voice.sideSmoother = share.side;
        voice.panSmoother = share.pan;

        if (! voice.ampEnvelope.isActive() && ! voice.env2Envelope.isActive() && std::abs (voice.outputLevel) < 0.0005f)
        {
            voice.reset();
        }
        else
        {
            voice.secondsSinceNoteOn += call.dt;
            if (voice.released)
                voice.secondsSinceRelease += call.dt;
        }
        return share;
    }

    // The pan sways' sines of the first count working voices: in one call where its wide
    // form runs, else one by one (its plain form costs more than fastSine).
    void swayPans (int count, const OutputSample& o) noexcept
    {
        if (! o.panned)
            return;
        for (size_t w = 0; w < (size_t) count; ++w)
            batch.panSwayAngle[w] = o.panSwayPhase + voiceTerms[(size_t) batch.slots[w]].panSwayOffset;
        if (fastmath::detail::runsWide (count))
            lanes::parabolicSinesOf (batch.panSwayAngle.data(), batch.panSway.data(), count);
        else
            for (size_t w = 0; w < (size_t) count; ++w)
                batch.panSway[w] = fastSine (batch.panSwayAngle[w]);
    }

    void renderVoiceOutputs (int numFinishing, const SampleContext& sample) noexcept
    {
        const auto o = outputSampleOf (sample);
        swayPans (numFinishing, o);
        for (size_t w = 0; w < (size_t) numFinishing; ++w)
        {
            const auto share = renderVoiceOutput<false> (w, o);
            batch.voiceSample[w] = share.sample;
            batch.pan[w] = share.pan;
            batch.side[w] = share.side;
        }
    }

    // A voice's share of the mix: the pan law's gains, or both sides alike.
    static float leftGainOf (float pan) noexcept { return std::sqrt ((1.0f - pan) * 0.5f); }
    static float rightGainOf (float pan) noexcept { return std::sqrt ((1.0f + pan) * 0.5f); }

    static void mixPanned (float leftGain, float rightGain, float voiceSample, float side, float& mixLeft,
                           float& mixRight) noexcept
    {
        mixLeft += 1.15f * (leftGain * voiceSample + side);
        mixRight += 1.15f * (rightGain * voiceSample - side);
    }

    static void mixCentred (float voiceSample, float& mixLeft, float& mixRight) noexcept
    {
        const float both = voiceSample * 0.98f * 1.15f;
        mixLeft += both;
        mixRight += both;
    }

    // Into the mix in voice order, the pan law's square roots of all voices in one loop.
    void mixVoices (int numFinishing, float& mixLeft, float& mixRight) noexcept
    {
        if (! profile.pannedVoices)
        {
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
                mixCentred (batch.voiceSample[w], mixLeft, mixRight);
        }
        else
        {
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
            {
                batch.leftGain[w] = leftGainOf (batch.pan[w]);
                batch.rightGain[w] = rightGainOf (batch.pan[w]);
            }
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
                mixPanned (batch.leftGain[w], batch.rightGain[w], batch.voiceSample[w], batch.side[w], mixLeft, mixRight);
        }
    }

    // Under reduced quality: level, output stage and mix of each working voice in turn, the
    // mix still in voice order.
    void finishReducedVoices (int numWorking, const SampleContext& sample, bool& voicesAudible, float& mixLeft,
                              float& mixRight) noexcept
    {
        const auto o = outputSampleOf (sample);
        float left = mixLeft, right = mixRight;
        for (size_t w = 0; w < (size_t) numWorking; ++w)
        {
            if (! settleLevel (w, voicesAudible))
                continue;

            const auto share = renderVoiceOutput<true> (w, o);
            if (o.panned)
                mixPanned (leftGainOf (share.pan), rightGainOf (share.pan), share.sample, share.side, left, right);
            else
                mixCentred (share.sample, left, right);
        }
        mixLeft = left;
        mixRight = right;
    }

    void shapeAndFold (int start, int count) noexcept
    {
        engine.outputStage.shape (shaping, runLeft.data(), runRight.data(), count);

        for (int j = 0; j < count; ++j)
        {
            const float left = runLeft[(size_t) j], right = runRight[(size_t) j];
            const int i = start + j;

            if (numChannels == 1)
            {
                channels[0][i] += (left + right) * 0.7071f;
            }
            else
            {
                channels[0][i] += left;
                channels[1][i] += right;
                for (int channel = 2; channel < numChannels; ++channel)
                    channels[channel][i] += (left + right) * 0.5f;
            }
        }
    }

    QuorindEngine& engine;
    const PresetData& sound;
    const MacroFrame frame;
    const RenderCallContext call;
    const PerformanceProfile& profile;
    const VoiceEndThresholds& limits;
    const int numChannels;
    float* const* const channels;

    double driftStep = 0.0;
    float driftDepth = 0.0f, motionPitchScale = 0.0f;
    float gateFollowerCoefficient1 = 0.0f, gateFollowerCoefficient2 = 0.0f;
    float fadeInStep = 0.0f, panCoefficient = 0.0f, sideCoefficient = 0.0f;
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f;
    const float sideEnvRate = 0.025f * clamp01 (sound.env3Rate);

    const OutputShaping shaping = prepareOutputShaping (call);
    ModulationCallState modulation = prepareModulationCall (call);
    const CoreOscillatorCallSetup oscillatorSetup = prepareCoreOscillatorCall (call);
    // Each voice's resonator steps are formed when the call starts and after its glide steps;
    // while modulation is off the voices' walks are held at 0 (stepVoiceFollowers).
    const ResonatorCallSetup resonatorSetup = [this]
    {
        auto setup = prepareResonatorCall (call);
        setup.phaseStepsFormed = true;
        setup.walksRest = ! call.modulationActive;
        return setup;
    }();
    const FilterCallSetup filterSetup = prepareFilterCall (call);
    const ResonanceCallSetup resonanceSetup = prepareResonanceCall (call);
    const PhysicalModelSetup modelSetup = preparePhysicalModelCall (call);
    const VoiceControls plainControls = plainVoiceControls (frame, sound);
    const bool voiceMatrixRuns = call.modulationActive && modulation.voiceRoutes.count > 0;
    const OutputTerms plainOutputTerms = outputTermsOf (plainControls, sideEnvRate);
    const float driftSway = 0.18f * frame.drift;

    // The voices working in this sample, as parallel lists that each stage takes whole: a
    // stage runs over every voice before the next stage starts, so the voices' dependency
    // chains overlap and the stages' loops vectorise across voices. A voice's chain
    // touches no state of another voice; the noise generator the voices share is drawn in
    // voice order, as it would be voice by voice.
    struct VoiceBatch
    {
        int size = 0;
        std::array<QuorindVoice*, numVoices> voices;
        std::array<int, numVoices> slots; // the voice's place in the call's lists
        std::array<const VoiceModulation*, numVoices> modulation;
        std::array<const VoiceControls*, numVoices> controls;
        std::array<float, numVoices> sineAngle, oscillatorMix, modelOutput, signal, resonanceWeight;
        std::array<float, numVoices> voiceSample, pan, side, leftGain, rightGain, panSway;
        std::array<double, numVoices> panSwayAngle;
        std::array<EngineOutputs, numVoices> engines;
        std::array<NoiseOutputs, numVoices> noise;
    };
    VoiceBatch batch;

    // Storage the lists point into while the voice matrix runs, by the voice's place when the
    // sample started. Only such calls build (and clear) it.
    struct MatrixStores
    {
        std::array<VoiceControls, numVoices> controls;
        std::array<VoiceModulation, numVoices> modulation;
    };
    std::optional<MatrixStores> matrixStores;

    std::array<QuorindVoice*, numVoices> callVoices;
    std::array<VoiceCallTerms, numVoices> voiceTerms;
    int numCallVoices = 0;

    static constexpr int shapingRunLength = 64;
    std::array<float, shapingRunLength> runLeft, runRight;

    JUCE_DECLARE_NON_COPYABLE (VoiceRenderPass)
};
} // namespace

RenderCallContext makeRenderCallContext (const PresetData& sound, const MacroFrame& frame, double sampleRate,
                                         int performanceMode, int activeVoices, bool modulationActive) noexcept
{
    const auto& profile = performanceProfile (performanceMode);
    const bool reducedQuality = activeVoices >= profile.reducedQualityFrom;
    const bool reducedModels = activeVoices >= profile.reducedModelsFrom;
    const bool reducedDetail = activeVoices >= profile.reducedDetailFrom;
    const int controlRefreshMask = reducedDetail ? profile.reducedDetailRefreshMask : profile.controlRefreshMask;

    const auto& limits = profile.endThresholds (activeVoices);
    const double dt = sampleRate > 0.0 ? 1.0 / sampleRate : 1.0 / 44100.0;

    return { sound, frame, sampleRate, (float) sampleRate, dt, performanceMode, activeVoices, modulationActive,
             reducedQuality, reducedModels, reducedDetail, controlRefreshMask,
             computeEffectiveUnisonVoices (sound.unisonVoices, performanceMode, activeVoices), limits.skipAmp, limits.skipLevel,
             knee (frame.drift, 0.55f, 0.4f), knee (frame.motion, 0.45f, 0.2f) };
}

void QuorindEngine::renderQuorindVoices (juce::AudioBuffer<float>& buffer, const EngineContext& context) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() <= 0 || numSamples <= 0)
        return;

    const int activeVoices = countActiveVoices();
    if (activeVoices == 0)
        return;

    VoiceRenderPass pass (*this, buffer, context, activeVoices);
    pass.render (numSamples);
}
