/*
 * Turns the sound's modulation matrix into one offset per effect target for the block. Slots are
 * kept only with an amount beyond 0.0001, a source and a target, and a target at or past the first
 * effect target; voices are scanned only when a kept route uses a voice-based source (7..14). Each
 * route adds its source value times its amount into its target's slot, and every slot is clamped
 * to -1..1 at the end, so routes sharing a target sum before the clamp. Source values read the
 * engine's LFO phases, smoothed random values, drift phase and voices, plus the sound's macro
 * values.
 */
#include "engine/EffectModulation.h"

#include "engine/EffectControls.h"
#include "engine/EngineMath.h"
#include "engine/ModulationTarget.h"
#include "engine/QuorindEngine.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// Sources above 27 become 27 and targets above the last become the last, rather than being
// dropped.
constexpr int maxSource = 27;
constexpr int maxTarget = ModulationTarget::count - 1;

struct EffectRoute
{
    int source;
    int target;
    float amount;
};

struct EffectRouteList
{
    // One entry per matrix slot, so count cannot exceed the slot count.
    std::array<EffectRoute, PresetData::numMatrixSlots> routes {};
    int count = 0;
    bool needsVoices = false;
};

EffectRouteList collectEffectRoutes (const PresetData& sound) noexcept
{
    EffectRouteList list;

    for (int slot = 0; slot < PresetData::numMatrixSlots; ++slot)
    {
        const float amount = clampValue (sound.matrixAmount[(size_t) slot], -1.0f, 1.0f);
        const int rawSource = sound.matrixSource[(size_t) slot];
        const int rawTarget = sound.matrixTarget[(size_t) slot];

        // A source or target of 0 or below marks an empty slot.
        if (std::abs (amount) <= 0.0001f || rawSource <= 0 || rawTarget <= 0)
            continue;

        const int source = std::min (rawSource, maxSource);
        const int target = std::min (rawTarget, maxTarget);

        if (target < EffectBlockControls::firstEffectTarget)
            continue;

        list.routes[(size_t) list.count++] = { source, target, amount };
        list.needsVoices = list.needsVoices || (source >= 7 && source <= 14);
    }

    return list;
}

// The largest of each voice value over the active voices, each starting from 0.
struct VoiceMaxima
{
    // Needed because an empty note-position maximum of 0 would still give bipolar -1.
    bool anyActive = false;
    float velocity = 0.0f, keyTrack = 0.0f, notePosition = 0.0f;
    float ampEnvelope = 0.0f, env2 = 0.0f, env3 = 0.0f, brightness = 0.0f, filter = 0.0f;
};

VoiceMaxima findVoiceMaxima (const QuorindEngine& engine) noexcept
{
    VoiceMaxima maxima;

    for (const auto& voice : engine.voices)
    {
        if (! voice.active)
            continue;

        const auto note = (float) voice.note;
        maxima.anyActive = true;
        maxima.velocity = std::max (maxima.velocity, voice.velocity);
        // Note 60 gives 0, note 108 gives 1, note 12 gives -1; as the maximum starts at 0, low
        // notes alone yield 0.
        maxima.keyTrack = std::max (maxima.keyTrack, clampValue ((note - 60.0f) / 48.0f, -1.0f, 1.0f));
        maxima.notePosition = std::max (maxima.notePosition, clamp01 (note / 127.0f));
        maxima.ampEnvelope = std::max (maxima.ampEnvelope, voice.ampEnvelopeValue);
        maxima.env2 = std::max (maxima.env2, voice.env2Value);
        maxima.env3 = std::max (maxima.env3, voice.env3Value);
        maxima.brightness = std::max (maxima.brightness, voice.brightnessFollower);
        maxima.filter = std::max (maxima.filter, voice.filterFollower);
    }

    return maxima;
}

// An LFO's shape at its bare phase: no phase offset, bend, bias or smoothing.
float lfoShapeAt (int shape, double phase) noexcept
{
    // Phase is in radians; fraction is the position within the current cycle, 0..1.
    const double cycles = phase / twoPi;
    const auto fraction = (float) (cycles - std::floor (cycles));

    switch (shape)
    {
        // Triangle: -1 at the cycle start, 1 halfway.
        case 1:  return 1.0f - 4.0f * std::abs (fraction - 0.5f);
        case 2:  return 2.0f * (float) cycles - 1.0f;
        // The sine sampled at 16 steps per cycle.
        case 3:  return fastmath::sine (twoPiF * std::floor (16.0f * fraction) / 16.0f);
        default: return fastmath::sine ((float) phase);
    }
}

float bipolar (float unipolar) noexcept { return 2.0f * unipolar - 1.0f; }

float sourceValue (int source, const QuorindEngine& engine, const PresetData& sound, const VoiceMaxima& maxima) noexcept
{
    const auto lfo = [&] (size_t k, float depth, int shape)
    {
        // Shape clamped to 0..3; the depth, clamped to 0..1, scales the shape.
        return lfoShapeAt (clampValue (shape, 0, 3), engine.lfoPhases[k]) * clamp01 (depth);
    };

    const auto random = [&] (size_t k, float bias, float depth)
    {
        // Bias 0..1 shifts the smoothed random value by -0.625..+0.625 before the clamp.
        return clampValue (engine.randomSourceSmoothed[k] + 1.25f * (clamp01 (bias) - 0.5f), -1.0f, 1.0f)
               * clamp01 (depth);
    };

    switch (source)
    {
        case 1:  return lfo (0, sound.lfo1Depth, sound.lfo1Shape);
        case 2:  return lfo (1, sound.lfo2Depth, sound.lfo2Shape);
        case 3:  return lfo (2, sound.lfo3Depth, sound.lfo3Shape);
        case 4:  return random (0, sound.rnd1Bias, sound.rnd1Depth);
        case 5:  return random (1, sound.rnd2Bias, sound.rnd2Depth);
        case 6:  return random (2, sound.rnd3Bias, sound.rnd3Depth);
        case 7:  return maxima.ampEnvelope;
        case 8:  return maxima.env2;
        case 9:  return maxima.env3;
        case 10: return maxima.brightness;
        case 11: return maxima.filter;
        case 12: return maxima.velocity;
        case 13: return maxima.keyTrack;
        // Note position maps notes 0..127 to -1..1, only while a voice plays.
        case 14: return maxima.anyActive ? bipolar (maxima.notePosition) : 0.0f;
        case 15: return fastSine (engine.driftPhase);
        case 16: return clampValue (sound.slowDriftAmount * engine.randomSourceSmoothed[2], -1.0f, 1.0f);
        // Macro values map through 2x-1: 0.5 gives 0, 1 gives 1.
        case 17: return bipolar (sound.aether);
        case 18: return bipolar (sound.drift);
        case 19: return bipolar (sound.tone);
        case 20: return bipolar (sound.motion);
        case 21: return bipolar (sound.depth);
        case 22: return bipolar (sound.width);
        case 23: return bipolar (sound.space);
        case 24: return bipolar (sound.air);
        case 25: return bipolar (sound.warmth);
        case 26: return bipolar (sound.sparkleAmount);
        case 27: return bipolar (sound.glowAmount);
        default: return 0.0f;
    }
}
} // namespace

EffectBlockControls::Offsets computeEffectModulationOffsets (const QuorindEngine& engine, const EngineContext& context) noexcept
{
    EffectBlockControls::Offsets offsets {};

    const auto list = collectEffectRoutes (context.sound);
    if (list.count == 0)
        return offsets;

    // Without voice routes every maximum stays 0.
    const VoiceMaxima maxima = list.needsVoices ? findVoiceMaxima (engine) : VoiceMaxima {};

    for (int i = 0; i < list.count; ++i)
    {
        const auto& route = list.routes[(size_t) i];
        // Routes on one target add up before the clamp below: 0.8 and 0.6 give 1.4, clamped to 1.
        offsets[(size_t) (route.target - EffectBlockControls::firstEffectTarget)]
            += sourceValue (route.source, engine, context.sound, maxima) * route.amount;
    }

    for (auto& offset : offsets)
        offset = clampValue (offset, -1.0f, 1.0f);

    return offsets;
}
