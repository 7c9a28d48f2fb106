#pragma once

#include "engine/MacroFrame.h"
#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "processor/PresetData.h"

// The exciter: type profile with its material variant, mixes, controls, envelope, noise,
// contact filters and the excitation signal that drives both string lines and the body.
class QuorindExciterModel
{
public:
    // Type profile, mixes and the controls that the voice does not change (call-level);
    // needs the string's controls.
    static void prepareControls (ModelControls& controls, const ModelValues& values, const PresetData& sound,
                                 const MacroFrame& frame) noexcept;

    // The voice's strike, click level, envelope and pitchBrightness for this sample.
    static void beginSample (const QuorindVoice& voice, const ModelControls& controls, ModelSample& sample) noexcept;

    // The voice's noise draw, the noise and contact filters and the excitation signal.
    static void renderExcitation (QuorindVoice& voice, const ModelControls& controls, ModelSample& sample) noexcept;
};
