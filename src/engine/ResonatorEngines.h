#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>
#include <cstdint>

struct MorphWavetableBank;

// The three resonator engines (RES1..RES3) between the core oscillators and the model,
// and the voice noise with its optional air noise.

// Values fixed for one render call.
struct ResonatorCallSetup
{
    const MorphWavetableBank* bank = nullptr;
    std::array<int, 3> modes {};         // engine1Mode..engine3Mode within 0..4
    std::array<float, 3> mixes {};       // engine1Mix..engine3Mix within 0..1

    float tableRate = 0.0f;              // table oscillator speed, in multiples of the note
    float tablePositionBase = 0.0f;      // table position before the velocity term
    float tableGain = 0.0f;
    float modalPitch = 0.0f;             // semitones of the modal cluster before the walk
    double modalRatio = 1.0;             // its frequency ratio while the walk rests at 0
    float modalGain = 0.0f;
    float sineDetune = 0.0f;             // cents of the sine source before the walk
    double sineRatio = 1.0;              // its frequency ratio while the walk rests at 0
    float sineGain = 0.0f;

    float whiteMix = 0.0f;
    float pinkMix = 0.0f;
    float noiseColourGain = 1.0f;
    float noiseFilterCoefficient = 1.0f;
    bool airNoiseEnabled = false;
    float airNoiseLevel = 0.0f;          // from the air and aether macros
    float airNoiseMotion = 0.0f;         // 0.5 .. 1 with the motion macro

    bool singleModalPartial = false;     // the mode's profile plays one modal partial

    // Every voice's resonatorPhaseSteps and table position are formed for this call and its
    // frequency (formResonatorPhaseSteps); else each sample forms them.
    bool phaseStepsFormed = false;
    // Every voice's modal and sine walks stay at 0 for the whole call (while modulation is
    // off the renderer holds them there): with phaseStepsFormed, no sample looks at them.
    bool walksRest = false;
};

ResonatorCallSetup prepareResonatorCall (const RenderCallContext& call) noexcept;

// The voice's phase steps with the walks at rest, and its table position (with that
// position's half of the table reads), for the call and the voice's current frequency.
void formResonatorPhaseSteps (QuorindVoice& voice, const RenderCallContext& call, const ResonatorCallSetup& setup) noexcept;

struct EngineOutputs
{
    std::array<float, 3> output {};  // engineOutput1..3
    std::array<float, 3> weight {};  // engineWeight1..3
};

// engineOutput1..3 with their normalised weights, from oscillatorMix and the voice's
// table, modal and sine sources. Engine 2's low modal mode reads the sine of
// internalPhases[VoicePhase::slowLayer] as the resonance engine left it the sample before.
EngineOutputs renderResonatorEngines (QuorindVoice& voice, float oscillatorMix, const RenderCallContext& call,
                                      const ResonatorCallSetup& setup, const VoiceModulation& modulation) noexcept;

// The engines of several voices at once, each exactly as renderResonatorEngines gives it;
// the sines of all their sources are taken in one loop.
void renderResonatorEnginesOfVoices (QuorindVoice* const* voices, const float* oscillatorMixes, int numVoices,
                                     const RenderCallContext& call, const ResonatorCallSetup& setup,
                                     EngineOutputs* outputs) noexcept;

// renderResonatorEnginesOfVoices under reduced quality, where each voice's oscillator mix
// is its plain sine (advanceReducedQualityAngle then renderReducedQualitySines): the sines
// of those angles are taken in the engines' own loop of sines.
void renderResonatorEnginesOfPlainSines (QuorindVoice* const* voices, const float* plainSineAngles, int numVoices,
                                         const RenderCallContext& call, const ResonatorCallSetup& setup,
                                         EngineOutputs* outputs) noexcept;

struct NoiseOutputs
{
    float noiseSignal = 0.0f;
    float airNoise = 0.0f;
};

// White and pink voice noise through each voice's one-pole, then air noise when the call
// enables it; every voice draws from the generator that all voices share, in the order
// given: white, pink, then the two air draws.
void renderVoiceNoiseOfVoices (QuorindVoice* const* voices, int numVoices, std::uint32_t& sharedNoiseState,
                               std::array<float, 3>& pinkNoiseStates, const ResonatorCallSetup& setup,
                               NoiseOutputs* outputs) noexcept;
