#pragma once

#include "engine/MacroFrame.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
#include "engine/VoiceRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

// The modulation of a voice whose routes are all idle.
inline const VoiceModulation noModulation {};

// One render call's context for driving a single voice stage directly: a sound, its macro
// frame and the call's flags, all editable before context() is taken.
struct VoiceStageCall
{
    PresetData sound;
    MacroFrame frame;
    double sampleRate = 48000.0;
    int performanceMode = 0;
    int activeVoices = 1;
    bool modulationActive = false;
    bool reducedQuality = false;
    bool reducedModels = false;
    bool reducedDetail = false;
    int controlRefreshMask = 1;
    int effectiveUnisonVoices = 4;

    VoiceStageCall() { rebuildFrame(); }

    // The frame as the renderer builds it from the sound's own macros.
    void rebuildFrame()
    {
        const MacroInputs inputs { sound.aether, sound.drift, sound.tone, sound.motion, sound.depth, sound.width,
                                   sound.space, sound.air, sound.warmth, sound.sparkleAmount, sound.glowAmount };
        frame = buildMacroFrame (inputs, sound);
    }

    // The renderer's own call set-up, then the flags as this call holds them.
    RenderCallContext context() const
    {
        auto call = makeRenderCallContext (sound, frame, sampleRate, performanceMode, activeVoices, modulationActive);
        call.reducedQuality = reducedQuality;
        call.reducedModels = reducedModels;
        call.reducedDetail = reducedDetail;
        call.controlRefreshMask = controlRefreshMask;
        call.effectiveUnisonVoices = effectiveUnisonVoices;
        call.skipAmp = 0.0f; // the model's skip of quiet released voices: off unless a test sets it
        call.skipLevel = 0.0f;
        return call;
    }

    // A freshly sounding voice at a MIDI note, its filters prepared at the call's rate.
    QuorindVoice& startVoice (QuorindVoice& voice, int note = 60, float velocity = 0.8f) const
    {
        voice.reset();
        voice.filter1.prepare ({ sampleRate, 512, 1 });
        voice.filter2.prepare ({ sampleRate, 512, 1 });
        voice.note = note;
        voice.velocity = velocity;
        voice.active = voice.gate = true;
        voice.currentFrequency = voice.targetFrequency = voice.noteFrequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        voice.smoothedCutoff = sound.cutoff;
        voice.smoothedResonance = sound.resonance;
        voice.voiceNoiseState = 0x1234567u;
        return voice;
    }
};

// The voice's working copies as the renderer forms them while the modulation switch is set.
inline VoiceControls plainControlsOf (const VoiceStageCall& call)
{
    const auto unit = [] (float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
    const auto& f = call.frame;
    const auto& s = call.sound;
    return { unit (f.aether), unit (f.drift), unit (f.tone), unit (f.motion), unit (f.depth), unit (f.width),
             unit (f.space), unit (f.air), unit (f.warmth), unit (s.env2Amount), unit (s.env2Rate),
             s.filterEnvAmount < 0.0f ? 0.0f : (s.filterEnvAmount > 1.5f ? 1.5f : s.filterEnvAmount),
             unit (s.internalMotion1), unit (s.internalMotion2), unit (s.internalMotion3), unit (s.slowDriftAmount) };
}
