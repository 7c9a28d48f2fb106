#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
#include "engine/ResonatorEngines.h"

// The voice's filter section: pre-filter sum, pre-drive, FILT1..FILT3 and the final drive,
// with the cutoff and resonance targets refreshed on control refresh samples.

// Values fixed for one render call (macro factors, drive gains, ripple settings...).
struct FilterCallSetup
{
    float cutoffMacroFactor = 1.0f;
    float resonanceMax = 2.35f;
};

FilterCallSetup prepareFilterCall (const RenderCallContext& call) noexcept;

// Values fixed for one sample, before the voices (all-pass coefficient, resonance scale,
// motion term).
struct FilterSampleSetup
{
    float allpassCoefficient = 0.42f;
    float resonanceScale = 1.0f;
    float motionTerm = 0.0f;
};

FilterSampleSetup prepareFilterSample (const FilterCallSetup& setup, const RenderCallContext& call,
                                       const SampleContext& sample) noexcept;

// Refresh samples only: moves smoothedCutoff and smoothedResonance toward their targets
// and re-tunes filter1.
void refreshFilterTargets (QuorindVoice& voice, const FilterCallSetup& setup, const FilterSampleSetup& sampleSetup,
                           const VoiceControls& controls, const RenderCallContext& call,
                           const SampleContext& sample) noexcept;

// preFilterSum: the weighted engine outputs, the model, the noise and the air noise.
float formPreFilterSum (const EngineOutputs& engines, float modelOutput, const NoiseOutputs& noise) noexcept;

// filteredSignal from preFilterSum (not called under reducedQuality).
float processFilterSection (QuorindVoice& voice, float preFilterSum, const FilterCallSetup& setup,
                            const FilterSampleSetup& sampleSetup, const VoiceControls& controls,
                            const RenderCallContext& call, const SampleContext& sample) noexcept;

// One sample of the ladder low-pass of slot 0 (FILT1) or 1 (FILT3).
float processLegacyLadderSample (QuorindVoice& voice, float input, float cutoffHz, float resonance, int slot,
                                 double sampleRate) noexcept;
