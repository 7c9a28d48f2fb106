#pragma once

#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

// The physical model of a voice: exciter, two-line string waveguide and modal body, run
// once per active voice and sample in a fixed stage order.

// The model's controls for one render call, from the sound and the macro frame; the
// voice's per-note values are applied per sample. The part that follows the LFOs
// (controls.lfo) is retaken by the render functions whenever an LFO output moves, so it
// may change under a const setup.
struct PhysicalModelSetup
{
    explicit PhysicalModelSetup (const RenderCallContext& call) noexcept;

    mutable ModelControls controls;

    // The note controls of the velocities met during the call, each in the slot its bits
    // hash to, so a note's values are taken once rather than at every sample. A velocity
    // whose slot holds another takes the slot over, so a reference from noteFor holds
    // only until the next lookup.
    static constexpr int numNoteSlots = 32;
    mutable std::array<ModelNoteControls, numNoteSlots> notes {};
    mutable std::array<bool, numNoteSlots> noteTaken {};

    const ModelNoteControls& noteFor (float velocity) const noexcept;

    // The lanes of the voices the call's last sample ran, in their order: while the next
    // sample runs the same voices, their filter states and note values stay in the lanes
    // and only what the renderer moves is gathered again. The records take the states back
    // only when the lanes change hands (a sample that runs other voices, or none, or a
    // voice rendered on its own) and at returnHeldStates, which the renderer calls when its
    // call ends. So within a call nothing but the model may change a running voice's filter
    // states or velocity, and nothing reads them from the record but the model; a voice
    // that has ended since (reset, no longer active) keeps the states its reset gave it.
    // A sample's running voices are listed here as they are found.
    struct HeldLanes
    {
        HeldLanes() noexcept {} // the lanes are left unset: a gather fills them before any use
        ModelLanes lanes;
        std::array<QuorindVoice*, numQuorindVoices> voices;
        size_t count = 0;
        bool statesOwed = false; // the lanes' filter states are newer than the records'
    };
    mutable HeldLanes held {};

    // The held lanes' filter states back into their voices' records, where they are newer.
    void returnHeldStates() const noexcept;

    // A voice rendered on its own leaves the lanes out of date if they hold it; its record
    // takes its states back first.
    void forgetLanesOf (const QuorindVoice& voice) const noexcept;
};

PhysicalModelSetup preparePhysicalModelCall (const RenderCallContext& call) noexcept;

// The 48 model parameters as the model reads them; with a voice's modulation each
// target's offset is added (x 0.35) before the 0..1 limit.
ModelValues takeModelValues (const PresetData& sound, const VoiceModulation* modulation) noexcept;

// The model's controls from the model values (what preparePhysicalModelCall does for
// the plain sound, and a modulated voice does for itself), their LFO part for LFO
// outputs of 0.
ModelControls prepareModelControls (const ModelValues& values, const RenderCallContext& call) noexcept;

// The values of a note at a velocity, from the model's controls.
ModelNoteControls prepareNoteControls (const ModelControls& controls, float velocity) noexcept;

// The controls' LFO part retaken for these LFO outputs, unless it was taken for them.
void followModelLfos (ModelControls& controls, const MacroFrame& frame, float lfo1, float lfo2) noexcept;

// Whether the model rests for this voice and sample: reducedModels, a quiet released
// voice under reducedDetail, or a sample rate of 1 or less.
bool isPhysicalModelSkipped (const QuorindVoice& voice, const RenderCallContext& call) noexcept;

// The voices' values and filter states into the lanes of a sample (with the voices' note
// controls); the padding lanes repeat the first voice's.
void gatherModelLanes (ModelLanes& lanes, QuorindVoice* const* voices, const ModelNoteControls* const* notes,
                       size_t count) noexcept;

// modelOutput for one voice and sample; 0 without touching any state when skipped.
float renderPhysicalModel (QuorindVoice& voice, const PhysicalModelSetup& setup, const RenderCallContext& call,
                           const SampleContext& sample, const VoiceModulation& modulation) noexcept;

// modelOutput of several voices for one sample, each as renderPhysicalModel gives it.
void renderPhysicalModelVoices (QuorindVoice* const* voices, const VoiceModulation* const* modulations, int count,
                                const PhysicalModelSetup& setup, const RenderCallContext& call,
                                const SampleContext& sample, float* outputs) noexcept;
