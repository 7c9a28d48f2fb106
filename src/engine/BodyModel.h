#pragma once

#include "engine/MacroFrame.h"
#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "processor/PresetData.h"

// The modal body: type profile, body controls, coloration filters, up to four two-pole
// mode resonators, the saturating body voices and the output mix that yields modelOutput.
class QuorindHalvoBodyModel
{
public:
    // Body profile with its variant, body controls, mode ratios and how many modes run
    // (call-level); needs the string's and the exciter's controls.
    static void prepareControls (ModelControls& controls, const ModelValues& values, const PresetData& sound,
                                 const MacroFrame& frame, int performanceMode, int activeVoiceCount) noexcept;

    // How many of the four modes run for a performance mode and voice count.
    static int modeCountFor (int performanceMode, int activeVoiceCount) noexcept;

    // The body values that follow LFO 2 and pitchBrightness, and the modes' tuning to
    // the voice's pitch.
    static void tuneModes (const ModelControls& controls, float sampleRate, ModelSample& sample) noexcept;

    // Coloration filters of line A's signal and the body's input.
    static void colorBodyInput (QuorindVoice& voice, const ModelControls& controls, const MacroFrame& frame,
                                ModelSample& sample) noexcept;

    // The modes that run ring on; the others decay.
    static void runModes (QuorindVoice& voice, const ModelControls& controls, ModelSample& sample) noexcept;

    // The saturating body voices into bodyMixCore and bodyMix; reads line B's smoother as
    // the previous sample left it.
    static void renderBodyVoices (const QuorindVoice& voice, const ModelControls& controls,
                                  ModelSample& sample) noexcept;

    // modelOutput from the line taps, the body, the coloration states and the ring signal.
    static float mixOutput (const QuorindVoice& voice, const ModelControls& controls,
                            const ModelSample& sample) noexcept;
};
