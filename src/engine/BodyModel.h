#pragma once

#include "engine/MacroFrame.h"
#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "sound/PresetData.h"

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

    // The body values that follow LFO 2 and pitchBrightness: coloration, mode radii and
    // gains, the coloration coefficients and the body voices' and output mix's weights.
    static void followLfos (ModelControls& controls, const MacroFrame& frame) noexcept;

    // The running modes' angles at the voice's pitch.
    static void tuneModes (const ModelControls& controls, float sampleRate, ModelSample& sample) noexcept;

    // The saturator argument of line A's coloration, for the first batch.
    static void saturateLineA (const ModelControls& controls, const ModelSample& sample, float* firstSaturators) noexcept;

    // The coloration filters of line A's signal; the warm signal's and five body voices'
    // arguments go to the second batch.
    static void colorLineA (QuorindVoice& voice, const ModelControls& controls, ModelSample& sample,
                            const float* firstSaturators, float* secondSaturators) noexcept;

    // The body's input and the modes: the running ones ring on, the others decay. Gives
    // the argument of the mode signal's saturator.
    static float runModes (QuorindVoice& voice, const ModelControls& controls, ModelSample& sample,
                           const float* secondSaturators) noexcept;

    // The other four body voices' arguments, for the fourth batch, once the mode signal
    // is saturated.
    static void driveBodyVoices (const ModelControls& controls, const ModelSample& sample,
                                 float* fourthSaturators) noexcept;

    // The saturated body voices into bodyMixCore and bodyMix.
    static void mixBodyVoices (const ModelControls& controls, ModelSample& sample, const float* secondSaturators,
                               const float* fourthSaturators) noexcept;

    // The stages above for every voice of a sample: the modes' signals go to modeSignals,
    // whose saturated values driveBodyVoicesOfVoices takes, and each voice's output to its
    // place in outputs. beginBodyOfVoices tunes the modes and forms line A's saturator
    // argument; mixOfVoices mixes the body voices, takes the ring signal from the first
    // batch and mixes the output.
    static void beginBodyOfVoices (const ModelVoices& voices, const ModelControls& controls, float sampleRate) noexcept;
    static void colorLineAOfVoices (const ModelVoices& voices, const ModelControls& controls) noexcept;
    static void runModesOfVoices (const ModelVoices& voices, const ModelControls& controls, float* modeSignals) noexcept;
    static void driveBodyVoicesOfVoices (const ModelVoices& voices, const ModelControls& controls,
                                         const float* tanhModeSignals) noexcept;
    static void mixOfVoices (const ModelVoices& voices, const ModelControls& controls, float* const* outputs) noexcept;

    // The output mix's level shape, which follows the voice's velocity alone.
    static void takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept;

    // modelOutput from the line taps, the body, the coloration states and the ring signal.
    static float mixOutput (const QuorindVoice& voice, const ModelControls& controls,
                            const ModelSample& sample) noexcept;
};
