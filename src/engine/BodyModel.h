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

    // The modes' angles at a voice's pitch (its base frequency in single precision).
    static void tuneModes (const ModelControls& controls, float sampleRate, float baseFrequency,
                           std::array<float, BodyControls::numModes>& angles) noexcept;

    // The body's stages for every voice of a sample. beginBodyOfVoices tunes the modes and
    // forms line A's saturator argument; colorLineAOfVoices runs the coloration filters of
    // line A's signal, and the warm signal's and five body voices' arguments go to the
    // second batch; runModesOfVoices takes the body's input and the modes (the running
    // ones ring on, the others decay) into the mode signals' arguments;
    // driveBodyVoicesOfVoices gives the other four body voices' arguments, once the mode
    // signal is saturated; mixOfVoices mixes the saturated body voices into bodyMixCore
    // and bodyMix, then the output.
    static void beginBodyOfVoices (ModelLanes& lanes, const ModelControls& controls, float sampleRate) noexcept;
    static void colorLineAOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;
    static void runModesOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;
    static void driveBodyVoicesOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;
    static void mixOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;

    // The output mix's level shape, which follows the voice's velocity alone.
    static void takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept;
};
