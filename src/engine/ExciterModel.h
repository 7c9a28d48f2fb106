#pragma once

#include "engine/MacroFrame.h"
#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "sound/PresetData.h"

// The exciter: type profile with its material variant, mixes, controls, envelope, noise,
// contact filters and the excitation signal that drives both string lines and the body.
class QuorindExciterModel
{
public:
    // Type profile, mixes and the controls that the voice does not change (call-level);
    // needs the string's controls.
    static void prepareControls (ModelControls& controls, const ModelValues& values, const PresetData& sound,
                                 const MacroFrame& frame) noexcept;

    // pitchBrightness and the bow's phase scale for the LFO outputs in controls.lfo.
    static void followLfos (ModelControls& controls) noexcept;

    // The exciter's values that follow the voice's velocity alone.
    static void takeNote (const ModelControls& controls, float velocity, ModelNoteControls& note) noexcept;

    // The envelope from its exponents, four at once: fastmath::exponential lane by lane
    // (the same operations, two lanes of doubles at a time), and 0 where an exponent lies
    // below -104; there the exponential is 0 in single precision anyway, and the library
    // would take its slow underflow path every sample once the envelope has died away.
    static ModelQuad envelopesOf (ModelQuad exponents) noexcept;

    // For every voice of a sample: the envelope, the noise draw, the noise and contact
    // filters and every part of the excitation but the thump, whose saturator argument goes
    // to the first batch, and the bow's sine, whose phase goes to bowPhase so every voice's
    // sine is taken at once.
    static void renderContacts (ModelLanes& lanes, const ModelControls& controls) noexcept;

    // The bow and the excitation signal, with the thump saturated by the first batch and
    // the sine of the bow's phase.
    static void finishExcitationOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;
};
