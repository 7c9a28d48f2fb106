#include "engine/QuorindEngine.h"

#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/FilterSection.h"
#include "engine/ModulationMatrix.h"
#include "engine/OutputStage.h"
#include "engine/PhysicalModel.h"
#include "engine/ResonanceEngine.h"
#include "engine/ResonatorEngines.h"

#include <cmath>

using namespace quorind;

namespace
{
// When a voice may end early, and when its model may rest, by performance mode.
struct VoiceEndThresholds
{
    float earlyAmp, earlyLevel, earlyEnv2;
    float timedRelease, timedAmp, timedLevel;
    float skipAmp, skipLevel;
    float saverLevel, saverAmp, saverRelease;
};

constexpr float never = 1.0e30f;

// Full (and Optimal with one active voice), busy Optimal, CPU Saver, Ultra Saver.
constexpr VoiceEndThresholds voiceEndThresholds[] {
    { 0.00018f, 0.00022f, 0.00035f, 0.3f,   0.00018f, 0.00022f, 0.0f,   0.0f,   0.00035f, 0.00025f, never },
    { 0.0022f,  0.0028f,  0.0022f,  0.12f,  0.03f,    0.026f,   0.016f, 0.02f,  0.00035f, 0.00025f, never },
    { 0.0035f,  0.0048f,  0.0035f,  0.07f,  0.0035f,  0.0048f,  0.01f,  0.014f, 0.004f,   0.003f,   1.1f },
    { 0.006f,   0.008f,   0.006f,   0.045f, 0.006f,   0.008f,   0.02f,  0.026f, 0.0065f,  0.0048f,  0.62f },
};

const VoiceEndThresholds& thresholdsFor (int performanceMode, int activeVoices) noexcept
{
    if (performanceMode == performanceOptimal)
        return voiceEndThresholds[activeVoices >= 2 ? 1 : 0];
    return voiceEndThresholds[clampValue (performanceMode, 0, 3)];
}

float knee (float x, float threshold, float slope) noexcept
{
    return x > threshold ? threshold + (x - threshold) * slope : x;
}

// The plain controls with the voice's matrix offsets (targets 1..7, 63, 65, 66) applied.
VoiceControls modulatedVoiceControls (const VoiceControls& plain, const MacroFrame& frame, const PresetData& sound,
                                      const VoiceModulation& modulation) noexcept
{
    const auto& m = modulation.offsets;
    auto controls = plain;
    controls.tone = clamp01 (frame.tone + 0.35f * m[1]);
    controls.motion = clamp01 (frame.motion + 0.35f * m[2]);
    controls.depth = clamp01 (frame.depth + 0.35f * m[3]);
    controls.width = clamp01 (frame.width + 0.35f * m[4]);
    controls.space = clamp01 (frame.space + 0.35f * m[5]);
    controls.air = clamp01 (frame.air + 0.35f * m[6]);
    controls.warmth = clamp01 (frame.warmth + 0.35f * m[7]);
    controls.filterEnvAmount = clampValue (sound.filterEnvAmount + 0.35f * m[63], 0.0f, 1.5f);
    controls.env2Amount = clamp01 (sound.env2Amount + 0.35f * m[65]);
    controls.env2Rate = clamp01 (sound.env2Rate + 0.35f * m[66]);
    return controls;
}

const VoiceModulation noVoiceModulation {};
} // namespace

void QuorindEngine::renderQuorindVoices (juce::AudioBuffer<float>& buffer, const EngineContext& context) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    const double sampleRate = context.sampleRate;
    const double dt = sampleRate > 0.0 ? 1.0 / sampleRate : 1.0 / 44100.0;

    const int activeVoices = countActiveVoices();
    if (activeVoices == 0)
        return;

    //==============================================================================
    // Call set-up: quality flags, refresh mask, frame, unison count, thresholds.
    const auto& sound = context.sound;
    const int mode = context.performanceMode;
    const bool reducedQuality = mode >= performanceCpuSaver || (mode == performanceOptimal && activeVoices >= 6);
    const bool reducedModels = mode == performanceUltraSaver || (mode >= performanceOptimal && activeVoices >= 5);
    const bool reducedDetail = mode >= performanceCpuSaver || (mode == performanceOptimal && activeVoices >= 2);

    int controlRefreshMask = 1;
    if (mode == performanceUltraSaver)
        controlRefreshMask = 15;
    else if (reducedDetail)
        controlRefreshMask = 7;
    else if (mode == performanceOptimal)
        controlRefreshMask = 3;

    const MacroFrame frame = buildMacroFrame (sound);
    effectiveUnisonVoices = computeEffectiveUnisonVoices (sound.unisonVoices, mode, activeVoices);
    const auto& limits = thresholdsFor (mode, activeVoices);

    const float sr = (float) sampleRate;
    const float driftShaped = knee (frame.drift, 0.55f, 0.4f);
    const float motionShaped = knee (frame.motion, 0.45f, 0.2f);

    const RenderCallContext call { sound, frame, sampleRate, sr, dt, mode, activeVoices,
                                   context.modulationBypassState == 0,
                                   reducedQuality, reducedModels, reducedDetail, controlRefreshMask,
                                   effectiveUnisonVoices, limits.skipAmp, limits.skipLevel,
                                   driftShaped, motionShaped };

    const float driftRate = 0.014f + 0.065f * driftShaped + 0.02f * motionShaped;
    const double driftStep = twoPi * (double) driftRate * dt;
    const float driftDepth = 0.03f + 0.1f * driftShaped + 0.04f * motionShaped;
    const float motionPitchScale = 0.045f + 0.055f * frame.motion;

    const float gateFollowerCoefficient1 = clampValue (1.0f / (sr * ((1.2f * frame.drift + 2.2f) * (1.0f - sound.env2Rate) + 0.18f)), 0.000001f, 1.0f);
    const float gateFollowerCoefficient2 = clampValue (1.0f / (sr * (3.4f * (1.0f - sound.env3Rate) + 0.3f)), 0.000001f, 1.0f);
    const float fadeInStep = timeCoefficient (0.0035f, sr, 0.0002f);
    const float panCoefficient = timeCoefficient (0.012f, sr, 0.0003f);
    const float sideCoefficient = timeCoefficient (0.0075f, sr, 0.0004f);
    const float riseCoefficient = timeCoefficient (0.0055f - 0.0037f * frame.drift, sr, 0.0008f);
    const float fallCoefficient = timeCoefficient (0.0065f, sr, 0.0008f);
    const float sideEnvRate = 0.025f * clamp01 (sound.env3Rate);

    const OutputShaping shaping = prepareOutputShaping (call);
    auto modulation = prepareModulationCall (call);
    const auto oscillatorSetup = prepareCoreOscillatorCall (call);
    const auto resonatorSetup = prepareResonatorCall (call);
    const auto filterSetup = prepareFilterCall (call);
    const auto resonanceSetup = prepareResonanceCall (call);
    const auto modelSetup = preparePhysicalModelCall (call);
    const VoiceControls plainControls = plainVoiceControls (frame, sound);
    const bool voiceMatrixRuns = call.modulationActive && modulation.voiceRoutes.count > 0;

    // The voices working in this sample, as parallel lists that each stage takes whole: a
    // stage runs over every voice before the next stage starts, so the voices' dependency
    // chains overlap and the stages' loops vectorise across voices. A voice's chain
    // touches no state of another voice; the noise generator the voices share is drawn in
    // voice order, as it would be voice by voice.
    struct VoiceBatch
    {
        int size = 0;
        std::array<QuorindVoice*, numVoices> voices;
        std::array<const VoiceModulation*, numVoices> modulation;
        std::array<const VoiceControls*, numVoices> controls;
        std::array<float, numVoices> oscillatorMix, modelOutput, signal, resonanceWeight;
        std::array<float, numVoices> voiceSample, pan, side, leftGain, rightGain;
        std::array<EngineOutputs, numVoices> engines;
        std::array<NoiseOutputs, numVoices> noise;

        // Storage the lists point into, by the voice's place when the sample started.
        std::array<VoiceControls, numVoices> controlsStore;
        std::array<VoiceModulation, numVoices> modulationStore;
    };
    VoiceBatch batch;

    auto* const* channels = buffer.getArrayOfWritePointers();

    constexpr int shapingRunLength = 64;
    std::array<float, shapingRunLength> runLeft, runRight;
    const auto shapeAndFold = [&] (int start, int count)
    {
        outputStage.shape (shaping, runLeft.data(), runRight.data(), count);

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
    };

    // No voice starts during a call, so the voices to visit are known now; one that ends
    // on the way is skipped from then on.
    std::array<QuorindVoice*, numVoices> callVoices;
    int numCallVoices = 0;
    for (auto& voice : voices)
        if (voice.active)
            callVoices[(size_t) numCallVoices++] = &voice;

    for (int i = 0; i < numSamples; ++i)
    {
        //==========================================================================
        // Before the voices: global modulation and LFOs, drift, random sources.
        SampleContext sample;
        sample.index = i;
        sample.refresh = (i & controlRefreshMask) == 0 && ! reducedQuality;

        if (call.modulationActive)
            advanceGlobalModulationAndLfos (*this, modulation, call, sample);

        driftPhase = advancePhase (driftPhase, driftStep);
        sample.driftMix = 0.68f * fastSine (driftPhase) + 0.32f * fastSine (0.37 * driftPhase + 1.4);
        sample.driftOffset = driftDepth * sample.driftMix;
        sample.motionPitchOffset = clampValue (sample.driftOffset * motionPitchScale, -0.24f, 0.24f);

        advanceRandomSources (*this, modulation, call, sample);

        const auto filterSample = prepareFilterSample (filterSetup, call, sample);

        float mixLeft = 0.0f, mixRight = 0.0f;
        bool voicesAudible = false;
        batch.size = 0;

        // Sources: glide, followers, envelopes, early end, modulation, the control refresh
        // and noise.
        for (int v = 0; v < numCallVoices; ++v)
        {
            auto& voice = *callVoices[(size_t) v];
            if (! voice.active)
                continue;

            // Glide toward the target, retuning the unison every sample until it arrives.
            if (voice.currentFrequency != voice.targetFrequency)
            {
                const double glide = clampValue ((double) voice.glideTime, 0.0, 0.4);
                const double c = glide <= 0.0001 ? 1.0 : clampValue (1.0 / (glide * sampleRate), 0.0005, 1.0);
                voice.currentFrequency += (voice.targetFrequency - voice.currentFrequency) * c;
                updateVoicePhaseDelta (voice, sound, sampleRate, effectiveUnisonVoices);
            }

            if (call.modulationActive)
            {
                stepVoiceRandomWalks (voice, call);
            }
            else
            {
                voice.motionWalk = 0.0f;
                voice.voiceRandom[0] = 0.0f;
                voice.voiceRandom[2] = 0.0f;
            }

            const float gate = voice.gate ? 1.0f : 0.0f;
            const float k1 = voice.gate ? gateFollowerCoefficient1 : 0.22f * gateFollowerCoefficient1;
            const float k2 = voice.gate ? gateFollowerCoefficient2 : 0.16f * gateFollowerCoefficient2;
            voice.brightnessFollower += (gate - voice.brightnessFollower) * k1;
            voice.filterFollower += (gate - voice.filterFollower) * k2;

            voice.ampEnvelopeValue = voice.ampEnvelope.getNextSample();
            voice.env2Value = voice.env2Envelope.getNextSample();
            voice.env3Value = voice.env3Envelope.getNextSample();

            // Early end of a released voice that has fallen quiet.
            {
                const float amp = voice.ampEnvelopeValue;
                const float env2 = voice.env2Value;
                const float level = voice.outputLevel;
                const bool releasedOnly = voice.released && ! voice.gate;
                const bool envelopesIdle = ! voice.ampEnvelope.isActive() && ! voice.env2Envelope.isActive();

                if ((releasedOnly && amp < limits.earlyAmp && level < limits.earlyLevel && env2 < limits.earlyEnv2)
                    || (mode != performanceFull && releasedOnly && voice.secondsSinceRelease > (double) limits.timedRelease
                        && amp < limits.timedAmp && level < limits.timedLevel)
                    || (envelopesIdle && level < limits.earlyLevel))
                {
                    voice.reset();
                    continue;
                }
            }

            voice.env3Follower += (voice.env3Value - voice.env3Follower) * (voice.env3Value >= voice.env3Follower ? 0.0036f : 0.0018f);

            const auto w = (size_t) batch.size++;
            batch.voices[w] = &voice;
            batch.modulation[w] = &noVoiceModulation;
            batch.controls[w] = &plainControls;
            if (voiceMatrixRuns)
            {
                batch.modulationStore[w] = evaluateVoiceModulation (voice, modulation, call, sample);
                batch.modulation[w] = &batch.modulationStore[w];
                batch.controlsStore[w] = modulatedVoiceControls (plainControls, frame, sound, batch.modulationStore[w]);
                batch.controls[w] = &batch.controlsStore[w];
            }
            const VoiceControls& controls = *batch.controls[w];

            if (sample.refresh)
            {
                refreshFilterTargets (voice, filterSetup, filterSample, controls, call, sample);
                refreshUnisonIncrements (voice, oscillatorSetup, call, sample);
            }

            // The saver modes' single sine is short enough to go with the voice's other work.
            if (reducedQuality)
                batch.oscillatorMix[w] = renderReducedQualitySine (voice, oscillatorSetup, call);

            // The noise here, in voice order (the generator is shared): its chain through the
            // generator then overlaps the voices' other work.
            batch.noise[w] = reducedQuality ? NoiseOutputs {}
                                            : renderVoiceNoise (voice, sharedNoiseState, pinkNoiseStates, call, resonatorSetup);
        }
        const int numWorking = batch.size;

        // The core oscillators and the resonator engines of every voice at once.
        if (! reducedQuality)
            renderCoreOscillatorsOfVoices (batch.voices.data(), numWorking, oscillatorSetup, batch.oscillatorMix.data());

        if (reducedModels)
        {
            for (int w = 0; w < numWorking; ++w)
            {
                auto& engines = batch.engines[(size_t) w];
                engines = EngineOutputs {};
                engines.output[0] = batch.oscillatorMix[(size_t) w];
                engines.weight[0] = 1.0f;
            }
        }
        else
        {
            renderResonatorEnginesOfVoices (batch.voices.data(), batch.oscillatorMix.data(), numWorking, call, resonatorSetup,
                                            batch.engines.data());
        }

        // The physical model of every voice.
        renderPhysicalModelVoices (batch.voices.data(), batch.modulation.data(), numWorking, modelSetup, call, sample,
                                   batch.modelOutput.data());

        // The filter section of every voice, preFilterSum into filteredSignal.
        for (size_t w = 0; w < (size_t) numWorking; ++w)
            batch.signal[w] = formPreFilterSum (batch.engines[w], batch.modelOutput[w], batch.noise[w]);
        if (! reducedQuality)
            processFilterSectionVoices (batch.voices.data(), batch.controls.data(), batch.signal.data(), batch.signal.data(),
                                        numWorking, filterSetup, filterSample, call, sample);

        // Level, audibility and the saver modes' end; the voices still sounding close up at
        // the front of the lists.
        int numFinishing = 0;
        for (size_t w = 0; w < (size_t) numWorking; ++w)
        {
            auto& voice = *batch.voices[w];

            {
                const float target = (voice.velocity * voice.ampVelocityAmount + 1.0f - voice.ampVelocityAmount) * voice.ampEnvelopeValue;
                const float k = voice.outputLevel < target ? riseCoefficient : fallCoefficient;
                voice.outputLevel = clamp01 (voice.outputLevel + (target - voice.outputLevel) * k);
            }

            if (voice.outputLevel > 0.0008f || voice.ampEnvelope.isActive())
                voicesAudible = true;

            {
                const bool overdue = mode >= performanceCpuSaver && voice.released
                                  && voice.secondsSinceRelease > (double) limits.saverRelease;
                const bool quiet = ! voice.gate && voice.outputLevel < limits.saverLevel;

                if (quiet ? (voice.ampEnvelopeValue < limits.saverAmp || overdue) : overdue)
                {
                    voice.reset();
                    continue;
                }
            }

            const auto f = (size_t) numFinishing++;
            batch.voices[f] = batch.voices[w];
            batch.controls[f] = batch.controls[w];
            batch.modulation[f] = batch.modulation[w];
            batch.signal[f] = batch.signal[w];
        }

        // The resonance engine of every voice still sounding.
        if (reducedQuality)
        {
            for (int w = 0; w < numFinishing; ++w)
                batch.voices[(size_t) w]->resonanceOutput *= 0.96f;
        }
        else
        {
            processResonanceEngineVoices (batch.voices.data(), batch.controls.data(), batch.modulation.data(), numFinishing,
                                          resonanceSetup, call, sample, batch.resonanceWeight.data());
        }

        // The output stage of every voice: ramp, carry, DC blocker, pan and side.
        for (size_t w = 0; w < (size_t) numFinishing; ++w)
        {
            auto& voice = *batch.voices[w];
            const VoiceControls& controls = *batch.controls[w];
            const float filteredSignal = batch.signal[w];
            const float filteredWeight = reducedQuality ? 1.0f : batch.resonanceWeight[w];

            //======================================================================
            // Output stage: ramp, carry, DC blocker, pan and side, into the mix.
            voice.fadeInRamp = clamp01 (voice.fadeInRamp + fadeInStep);

            float x = reducedQuality ? 0.92f * filteredSignal : filteredSignal * filteredWeight + voice.resonanceOutput;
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
            if (mode != performanceUltraSaver)
                panTarget = clampValue ((0.16f + 0.56f * controls.width) * (voice.voiceBias + voice.panOffset)
                                            + 0.18f * frame.drift * fastSine (0.61 * driftPhase + 2.3 * (double) voice.voiceBias)
                                            + 0.08f * controls.slowDriftAmount * voice.motionWalk,
                                        -0.86f, 0.86f);

            const float resonance = reducedQuality ? 0.0f : voice.resonanceOutput;
            const float sideTarget = (0.16f + 0.28f * controls.width + 0.1f * controls.motion + 0.035f * controls.internalMotion2
                                      + 0.06f * controls.internalMotion3 + sideEnvRate)
                                   * (0.95f * resonance + 0.06f * sample.driftOffset * filteredSignal)
                                   * voice.outputLevel * voice.fadeInRamp * 0.62f;

            voice.sideSmoother += (sideTarget - voice.sideSmoother) * sideCoefficient;
            voice.panSmoother += (panTarget - voice.panSmoother) * panCoefficient;

            batch.voiceSample[w] = voiceSample;
            batch.pan[w] = voice.panSmoother;
            batch.side[w] = voice.sideSmoother;

            if (! voice.ampEnvelope.isActive() && ! voice.env2Envelope.isActive() && std::abs (voice.outputLevel) < 0.0005f)
            {
                voice.reset();
            }
            else
            {
                voice.secondsSinceNoteOn += dt;
                if (voice.released)
                    voice.secondsSinceRelease += dt;
            }
        }

        // Into the mix in voice order, the pan law's square roots of all voices in one loop.
        if (mode == performanceUltraSaver)
        {
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
            {
                const float both = batch.voiceSample[w] * 0.98f * 1.15f;
                mixLeft += both;
                mixRight += both;
            }
        }
        else
        {
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
            {
                batch.leftGain[w] = std::sqrt ((1.0f - batch.pan[w]) * 0.5f);
                batch.rightGain[w] = std::sqrt ((1.0f + batch.pan[w]) * 0.5f);
            }
            for (size_t w = 0; w < (size_t) numFinishing; ++w)
            {
                mixLeft += 1.15f * (batch.leftGain[w] * batch.voiceSample[w] + batch.side[w]);
                mixRight += 1.15f * (batch.rightGain[w] * batch.voiceSample[w] - batch.side[w]);
            }
        }

        //==========================================================================
        // After the voices: glass texture, shaping, channel fold.
        outputStage.renderGlassTexture (call, sample.driftOffset, voicesAudible, textureNoiseState, mixLeft, mixRight);

        // The shaping and the channel fold run on runs of samples.
        const int inRun = i % shapingRunLength;
        runLeft[(size_t) inRun] = mixLeft;
        runRight[(size_t) inRun] = mixRight;
        if (inRun == shapingRunLength - 1 || i == numSamples - 1)
            shapeAndFold (i - inRun, inRun + 1);
    }
}
