#pragma once

#include "engine/ModulationTarget.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>

class QuorindEngine;

// The modulation stage: LFO 1..3, RND 1..3, the per-voice random walks and the twelve
// matrix slots acting per voice, per note start and on the LFO and random settings.
// While the modulation switch is set only the random sources move, and nothing reaches
// a stage.
//
// What the effect chain reads of this stage stays in the engine: lfoPhases,
// randomSourceSmoothed (and driftPhase); readModulationSlot and lfoRawShape are shared.

struct ModulationRoute
{
    int source = 0;     // 1..27
    int target = 0;     // 1..126
    float amount = 0.0f;
};

inline constexpr int numModulationSources = 27;
inline constexpr int numModulationTargets = ModulationTarget::count - 1; // "Off" is no target

// Slot 0..11 of the sound as a route: amount within -1..1, source and target capped at
// 27 and 126. False for a slot that is no route (amount 0.0001 or less in size, source
// or target 0 or below).
bool readModulationSlot (const PresetData& sound, int slot, ModulationRoute& route) noexcept;

// An LFO's shape (0 Sine, 1 Triangle, 2 Saw, 3 Stepped; clamped) at a phase in radians,
// before phase offset, bend, bias, smoothing and depth.
float lfoRawShape (int shape, float phase) noexcept;

struct ModulationRouteList
{
    std::array<ModulationRoute, 12> routes {};
    int count = 0;
};

struct LfoSettings
{
    float rate = 0.0f, depth = 0.0f, phase = 0.0f, smooth = 0.0f, bend = 0.0f, bias = 0.0f;
};

struct RandomSourceSettings
{
    float rate = 0.0f, depth = 0.0f, smooth = 0.0f, bias = 0.0f;
};

// State of one render call: the route lists, the effective LFO and random settings and
// the global offsets of targets 67..96.
struct ModulationCallState
{
    ModulationRouteList globalRoutes;
    ModulationRouteList voiceRoutes;
    std::array<LfoSettings, 3> lfos {};
    std::array<RandomSourceSettings, 3> randomSources {};
    std::array<RandomSourceSettings, 3> randomSourceBase {};  // before the global offsets
    // What each random source's step takes from randomSources, formed whenever they change:
    // its glide coefficient and its bias's offset.
    std::array<float, 3> randomGlides {}, randomOffsets {};
    std::array<float, ModulationTarget::rnd3Bias - ModulationTarget::lfo1Rate + 1> globalModulation {};
    int globalRefreshMask = 7;                                // the global matrix runs when (i & mask) == 0
};

ModulationCallState prepareModulationCall (const RenderCallContext& call) noexcept;

// Per sample before the voices, only while the switch is 0: the global matrix at its
// interval, then LFO 1..3 into sample.lfoOutputs.
void advanceGlobalModulationAndLfos (QuorindEngine& engine, ModulationCallState& state,
                                     const RenderCallContext& call, SampleContext& sample) noexcept;

// The global matrix: the offsets of targets 67..96 from the global routes, then the
// effective LFO and random settings from them.
void evaluateGlobalModulation (const QuorindEngine& engine, ModulationCallState& state,
                               const RenderCallContext& call) noexcept;
void applyGlobalModulation (ModulationCallState& state, const PresetData& sound) noexcept;

// Per sample whatever the switch: RND 1..3 glide and draw; their outputs reach
// sample.randomBipolar and sample.randomOutputs (both left 0 while the switch is set).
void advanceRandomSources (QuorindEngine& engine, const ModulationCallState& state, const RenderCallContext& call,
                           SampleContext& sample) noexcept;

// Per voice and sample, only while the switch is 0: the slow-motion walk and the two
// per-voice random walks.
void stepVoiceRandomWalks (QuorindVoice& voice, const RenderCallContext& call) noexcept;

// Per voice and sample, only while the switch is 0 and a per-voice route exists.
VoiceModulation evaluateVoiceModulation (const QuorindVoice& voice, const ModulationCallState& state,
                                         const RenderCallContext& call, const SampleContext& sample) noexcept;

// Offsets of the note-start targets 54..62 and 64, indexed by target number.
struct NoteOnModulation
{
    std::array<float, ModulationTarget::env2Rate + 1> offsets {};
};

// Once per note start, only while the switch is 0.
NoteOnModulation evaluateNoteOnModulation (const QuorindEngine& engine, const EngineContext& context,
                                           const MacroFrame& noteFrame, int note, float velocity) noexcept;
