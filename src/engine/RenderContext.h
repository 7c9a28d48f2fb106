#pragma once

#include "engine/EngineMath.h"
#include "engine/MacroFrame.h"
#include "engine/ModulationTarget.h"
#include "sound/PresetData.h"

#include <array>

// What the processor hands the engine for one block: its own members, read-only here.
struct EngineContext
{
    const PresetData& sound;   // currentSound
    double sampleRate;         // currentSampleRate
    int performanceMode;       // currentPerformanceMode, 0..3
    int modulationBypassState; // non-zero: LFOs, random sources and matrix inert
};

enum PerformanceModeIndex
{
    performanceFull = 0,
    performanceOptimal = 1,
    performanceCpuSaver = 2,
    performanceUltraSaver = 3
};

// Everything fixed for one call of the voice renderer (one stretch between MIDI events).
struct RenderCallContext
{
    const PresetData& sound;
    const MacroFrame& frame;
    double sampleRate;      // as the processor holds it
    float sampleRateF;      // single precision, for the per-voice coefficients
    double dt;              // 1 / sample rate
    int performanceMode;
    int activeVoiceCount;   // voices active when the call started
    bool modulationActive;  // the modulation switch is 0
    bool reducedQuality;
    bool reducedModels;
    bool reducedDetail;
    int controlRefreshMask;
    int effectiveUnisonVoices;
    float skipAmp;          // model skip of quiet released voices under reducedDetail
    float skipLevel;
    float driftShaped;      // frame drift and motion through their knees
    float motionShaped;
};

// Values of one sample shared by every voice.
struct SampleContext
{
    int index = 0;          // sample index within the call
    bool refresh = false;   // control refresh sample
    float driftMix = 0.0f;
    float driftOffset = 0.0f;
    float motionPitchOffset = 0.0f;
    std::array<float, 3> lfoOutputs {};
    std::array<float, 3> randomBipolar {};
    std::array<float, 3> randomOutputs {};
};

// A voice's working copies of the macros and a few sound values, each within 0..1
// (filterEnvAmount within 0..1.5); they carry the voice's modulation while it runs.
struct VoiceControls
{
    float aether, drift, tone, motion, depth, width, space, air, warmth;
    float env2Amount, env2Rate, filterEnvAmount;
    float internalMotion1, internalMotion2, internalMotion3, slowDriftAmount;
};

// The controls every voice plays while its modulation matrix does not run.
inline VoiceControls plainVoiceControls (const MacroFrame& frame, const PresetData& sound) noexcept
{
    using quorind::clamp01;
    return { clamp01 (frame.aether),  clamp01 (frame.drift),  clamp01 (frame.tone),
             clamp01 (frame.motion),  clamp01 (frame.depth),  clamp01 (frame.width),
             clamp01 (frame.space),   clamp01 (frame.air),    clamp01 (frame.warmth),
             clamp01 (sound.env2Amount), clamp01 (sound.env2Rate), quorind::clampValue (sound.filterEnvAmount, 0.0f, 1.5f),
             clamp01 (sound.internalMotion1), clamp01 (sound.internalMotion2), clamp01 (sound.internalMotion3),
             clamp01 (sound.slowDriftAmount) };
}

// Per-voice modulation of one sample: an offset per per-voice target (indexed by target
// number, 1..66) and the combined offsets; all 0 while the matrix does not run.
struct VoiceModulation
{
    std::array<float, ModulationTarget::env2Rate + 1> offsets {};
    std::array<float, 4> combinedVoiceModulation {};
    float bodyMotionModulation = 0.0f;
};
