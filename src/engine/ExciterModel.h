#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

// The physical model of a voice: exciter, two-line string waveguide and modal body. The
// exciter unit also runs the model's sample in its fixed stage order.

// modelOutput for one voice and sample; 0 without touching any state when the model is
// skipped (reducedModels, a quiet released voice under reducedDetail, or a sample rate
// of 1 or less).
float renderPhysicalModel (QuorindVoice& voice, const RenderCallContext& call, const SampleContext& sample,
                           const VoiceModulation& modulation) noexcept;

// The exciter: type profile with its material variant, mixes, controls, envelope, noise,
// contact filters and the excitation signal.
class QuorindExciterModel
{
public:
    // excitation for this sample (stub: none).
    static float renderExcitation (QuorindVoice& voice, const RenderCallContext& call,
                                   const SampleContext& sample) noexcept;
};
