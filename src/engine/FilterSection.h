#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
#include "engine/ResonatorEngines.h"

// The voice's filter section: pre-filter sum, pre-drive, FILT1..FILT3 and the final drive,
// with the cutoff and resonance targets refreshed on control refresh samples.

// Highest cutoff any filter is given: 20 kHz, and below 0.45 x the sample rate, where the
// state-variable filters still behave (at 22.05 and 32 kHz 20 kHz would be past Nyquist).
float filterCutoffCeiling (double sampleRate) noexcept;

// A cutoff within [20, filterCutoffCeiling].
float limitFilterCutoff (float cutoffHz, double sampleRate) noexcept;

// Values fixed for one render call (macro factors, drive gains, ripple settings...).
struct FilterCallSetup
{
    float cutoffMacroFactor = 1.0f;
    float baseCutoff = 1000.0f;   // the sound's cutoff x cutoffMacroFactor
    float keyTrack = 0.0f;        // the sound's values the refresh takes within 0..1
    float slowDriftDepth = 0.0f;
    float motionLfoDepth = 0.0f;
    float resonanceMax = 2.35f;
    float resonanceDriveFactor = 1.0f;
    float cutoffCeiling = 20000.0f;

    float preDriveMix = 0.0f;
    float preDriveGain = 1.0f;
    float preDriveNorm = 1.0f;
    float finalDriveGain = 0.85f;
    float finalDriveMix = 0.15f;

    float rippleFeedbackBase = 0.14f;
    float rippleMix = 0.1f;
    float filter2CutoffScale = 0.8f;

    int filter1Mode = 0;   // 0 Off, 1 SVF, 2 Ladder, 3 Ripple
    int filter2Mode = 0;   // 0 Off, 1 low-pass, 2 band-pass, 3 high-pass
    int filter3Mode = 0;   // 0 Off, 1 Clip, 2 Ladder Tone, 3 Allpass
    bool bypass = false;

    // The key track's cutoff factor of every MIDI key, formed once for a call whose voices
    // refresh (not under reducedQuality): the refresh would otherwise take the same
    // exponential for each voice on every refresh sample.
    static constexpr int numKeys = 128;
    bool keyTrackFactorsFormed = false;
    float keyTrackFactors[numKeys];
};

FilterCallSetup prepareFilterCall (const RenderCallContext& call) noexcept;

// Values fixed for one sample, before the voices (all-pass coefficient, resonance scale,
// the voice-independent motion terms and the resonance target every voice shares).
struct FilterSampleSetup
{
    float allpassCoefficient = 0.42f;
    float resonanceScale = 1.0f;
    float motionTerm = 0.0f;
    float motionLfoTerm = 0.0f;
    float resonanceTarget = 0.7f; // set on refresh samples only
};

FilterSampleSetup prepareFilterSample (const FilterCallSetup& setup, const RenderCallContext& call,
                                       const SampleContext& sample) noexcept;

// Refresh samples only: moves smoothedCutoff and smoothedResonance toward their targets
// and re-tunes filter1.
void refreshFilterTargets (QuorindVoice& voice, const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                           const VoiceControls& controls, const RenderCallContext& call,
                           const SampleContext& sample) noexcept;

// The same for count voices at once, each as it would be alone.
void refreshFilterTargetsOfVoices (QuorindVoice* const* voices, const VoiceControls* const* controls, int count,
                                   const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                   const RenderCallContext& call, const SampleContext& sample) noexcept;

// preFilterSum: the weighted engine outputs, the model, the noise and the air noise
// (inline: a few operations for every voice and sample).
inline float formPreFilterSum (const EngineOutputs& engines, float modelOutput, const NoiseOutputs& noise) noexcept
{
    return (engines.weight[0] * engines.output[0] + engines.weight[1] * engines.output[1]
            + engines.weight[2] * engines.output[2] + modelOutput + noise.noiseSignal + noise.airNoise)
         * 1.08f;
}

// filteredSignal from preFilterSum for each of count voices (not called under
// reducedQuality), the same as processFilterSection voice by voice: the section touches no
// state shared between voices, so it runs stage by stage over all of them. The two signal
// arrays may be one.
void processFilterSectionVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                 const float* preFilterSums, float* filteredSignals, int count,
                                 const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                                 const RenderCallContext& call, const SampleContext& sample) noexcept;

// filteredSignal from preFilterSum for one voice (not called under reducedQuality).
float processFilterSection (QuorindVoice& voice, float preFilterSum, const FilterCallSetup& setup,
                            const FilterSampleSetup& sampleSetup, const VoiceControls& controls,
                            const RenderCallContext& call, const SampleContext& sample) noexcept;

// One sample of the ladder low-pass of slot 0 (FILT1) or 1 (FILT3).
float processLegacyLadderSample (QuorindVoice& voice, float input, float cutoffHz, float resonance, int slot,
                                 double sampleRate) noexcept;
