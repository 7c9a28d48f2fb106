/*
 * Evaluates the preset's modulation matrix and steps the global LFO and random sources every
 * sample. prepareModulationCall reads each matrix slot once per render call and sorts its routes
 * into global ones, which reshape LFO and random-source settings, and per-voice ones.
 * advanceGlobalModulationAndLfos re-evaluates global routes on samples picked by the performance
 * profile's mask, rebuilding those settings from the sound, then steps and smooths the three LFOs
 * into the sample context. advanceRandomSources and stepVoiceRandomWalks glide random values
 * toward redrawn targets. evaluateVoiceModulation folds the voice routes into per-voice offsets,
 * and evaluateNoteOnModulation sums note-start routes without voice state.
 */
#include "engine/ModulationMatrix.h"
#include "engine/EngineMath.h"
#include "engine/ModulationTarget.h"
#include "engine/PerformanceProfile.h"
#include "engine/QuorindEngine.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// These are source numbers as stored in the matrix slots, with 0 meaning no source. The numbers
// between named ones belong to the range the named one starts: 1..3 are the LFOs, 4..6 the random
// sources and 17..25 the nine macros.
enum Source
{
    sourceLfo1 = 1,
    sourceRandom1 = 4,
    sourceAmpEnv = 7,
    sourceFilterEnv = 8,
    sourceResonanceEnv = 9,
    sourceBrightnessFollower = 10,
    sourceFilterFollower = 11,
    sourceVelocity = 12,
    sourceKeyTrack = 13,
    sourceNoteNumber = 14,
    sourceResonanceDrift = 15,
    sourceSlowMotion = 16,
    sourceMacroExciter = 17,
    sourceMacroWarmth = 25,
    sourceMacroGlass = 26,
    sourceMacroGlow = 27
};

// Global targets form one contiguous range, and a target's distance from its start indexes
// globalModulation: six entries per LFO, then four per random source.
constexpr int firstGlobalTarget = ModulationTarget::lfo1Rate;
constexpr int lastGlobalTarget = ModulationTarget::rnd3Bias;

bool isVoiceTarget (int target) noexcept
{
    return (target >= ModulationTarget::tone && target <= ModulationTarget::bodyDrive)
        || target == ModulationTarget::filterEnvAmount || target == ModulationTarget::env2Amount
        || target == ModulationTarget::env2Rate;
}

bool isNoteOnTarget (int target) noexcept
{
    return (target >= ModulationTarget::attack && target <= ModulationTarget::env2Release)
        || target == ModulationTarget::velocityToFilter;
}

// Maps 0..1 to -1..1.
float bipolar (float value) noexcept { return 2.0f * value - 1.0f; }

// The macros of sources 17..25 in source order.
float macroOf (const MacroFrame& frame, int source) noexcept
{
    const float lanes[] { frame.aether, frame.drift, frame.tone,  frame.motion, frame.depth,
                          frame.width,  frame.space, frame.air,   frame.warmth };
    // Sources 17..25 index the nine lanes directly; callers check that range before calling.
    return lanes[source - sourceMacroExciter];
}

// Note 60 gives 0, notes 108 and above give 1, and notes 12 and below give -1.
float keyTrackOf (int note) noexcept { return clampValue ((float) (note - 60) / 48.0f, -1.0f, 1.0f); }
// Note 0 gives -1, note 127 gives 1, and note 64 gives about 0.008.
float notePositionOf (int note) noexcept { return clampValue (2.0f * (float) note / 127.0f - 1.0f, -1.0f, 1.0f); }

int lfoShapeOf (const PresetData& sound, int k) noexcept
{
    const int shapes[] { sound.lfo1Shape, sound.lfo2Shape, sound.lfo3Shape };
    return shapes[k];
}

// A source as the global matrix and the note-on modulation see it: no voice, so the
// envelope, follower and walk sources give 0; a note start passes its note and velocity.
float sourceWithoutVoice (int source, const QuorindEngine& engine, const PresetData& sound, const MacroFrame& frame,
                          const int* note, float velocity) noexcept
{
    if (source >= sourceLfo1 && source < sourceRandom1)
    {
        const int k = source - sourceLfo1;
        // Without a voice, an LFO source is the raw shape at the engine's phase, without the phase
        // offset, bend, bias, smoothing or depth the per-sample path applies.
        return lfoRawShape (lfoShapeOf (sound, k), (float) engine.lfoPhases[(size_t) k]);
    }
    if (source >= sourceRandom1 && source < sourceAmpEnv)
        return engine.randomSourceSmoothed[(size_t) (source - sourceRandom1)];
    if (source == sourceResonanceDrift)
        return std::sin ((float) engine.driftPhase);
    if (source >= sourceMacroExciter && source <= sourceMacroWarmth)
        return bipolar (macroOf (frame, source));
    if (source == sourceMacroGlass)
        return bipolar (frame.glass);
    if (source == sourceMacroGlow)
        return bipolar (frame.glow);

    // Velocity, key and note sources need a note; the global matrix passes nullptr and gets 0 from
    // them.
    if (note != nullptr)
    {
        if (source == sourceVelocity)
            return std::min (velocity, 1.0f);
        if (source == sourceKeyTrack)
            return keyTrackOf (*note);
        if (source == sourceNoteNumber)
            return notePositionOf (*note);
    }

    return 0.0f;
}

float sourceOfVoice (int source, const QuorindVoice& voice, const RenderCallContext& call,
                     const SampleContext& sample) noexcept
{
    const auto& frame = call.frame;

    switch (source)
    {
        // LFO sources read the per-sample outputs, which already include depth, while random
        // sources read the bipolar values before depth is applied.
        case 1: case 2: case 3:        return sample.lfoOutputs[(size_t) (source - sourceLfo1)];
        case 4: case 5: case 6:        return sample.randomBipolar[(size_t) (source - sourceRandom1)];
        case sourceAmpEnv:             return voice.ampEnvelopeValue;
        case sourceFilterEnv:          return voice.env2Value;
        case sourceResonanceEnv:       return clamp01 (voice.env3Follower);
        case sourceBrightnessFollower: return voice.brightnessFollower;
        case sourceFilterFollower:     return voice.filterFollower;
        case sourceVelocity:           return voice.velocity;
        case sourceKeyTrack:           return keyTrackOf (voice.note);
        case sourceNoteNumber:         return notePositionOf (voice.note);
        case sourceResonanceDrift:     return sample.driftMix;
        case sourceSlowMotion:         return voice.motionWalk;
        case sourceMacroGlass:         return bipolar (call.sound.sparkleAmount);
        case sourceMacroGlow:          return bipolar (frame.glow);
        default:
            return source >= sourceMacroExciter && source <= sourceMacroWarmth ? bipolar (macroOf (frame, source)) : 0.0f;
    }
}

// One glide step of a random walk toward its target, with a fresh target drawn whenever
// the value has come within 0.02 of the old one.
void stepWalk (float& value, float& target, std::uint32_t& state, float rate) noexcept
{
    if (std::abs (target - value) < 0.02f)
        target = xorshiftNoise (state);
    // The value covers the fraction rate of the remaining distance each call; at rate 0.001 it
    // covers about 63% in 1000 calls.
    value += (target - value) * rate;
}

// The sound's settings of LFO k, unclamped.
LfoSettings lfoSettingsOf (const PresetData& sound, int k) noexcept
{
    switch (k)
    {
        case 0:  return { sound.lfo1Rate, sound.lfo1Depth, sound.lfo1Phase, sound.lfo1Smooth, sound.lfo1Bend, sound.lfo1Bias };
        case 1:  return { sound.lfo2Rate, sound.lfo2Depth, sound.lfo2Phase, sound.lfo2Smooth, sound.lfo2Bend, sound.lfo2Bias };
        default: return { sound.lfo3Rate, sound.lfo3Depth, sound.lfo3Phase, sound.lfo3Smooth, sound.lfo3Bend, sound.lfo3Bias };
    }
}

RandomSourceSettings randomSourceBaseOf (const PresetData& sound, int k, bool modulationActive) noexcept
{
    const float rates[] { sound.rnd1Rate, sound.rnd2Rate, sound.rnd3Rate };
    const float depths[] { sound.rnd1Depth, sound.rnd2Depth, sound.rnd3Depth };
    const float smooths[] { sound.rnd1Smooth, sound.rnd2Smooth, sound.rnd3Smooth };
    const float biases[] { sound.rnd1Bias, sound.rnd2Bias, sound.rnd3Bias };
    // Rate is held to 0.001..1, and depth is forced to 0 when modulation is off, so random outputs
    // vanish while the glides go on.
    return { clampValue (rates[k], 0.001f, 1.0f), modulationActive ? clamp01 (depths[k]) : 0.0f, clamp01 (smooths[k]),
             clamp01 (biases[k]) };
}

// Glide speed of RND 1..3: rate factor and floor.
constexpr float randomGlideRate[] { 0.0018f, 0.0014f, 0.001f };
constexpr float randomGlideFloor[] { 0.00009f, 0.00007f, 0.00005f };

void formRandomSourceSteps (ModulationCallState& state) noexcept
{
    for (size_t k = 0; k < 3; ++k)
    {
        const auto& settings = state.randomSources[k];
        // For RND 1 at rate 1 and smooth 0, the per-sample glide is 0.0018 + 0.00009 = 0.00189;
        // smooth 1 scales that by 0.16 to about 0.0003. The result is held to 0.00001..0.025.
        state.randomGlides[k] = clampValue ((randomGlideRate[k] * settings.rate + randomGlideFloor[k]) * (1.0f - 0.84f * settings.smooth),
                                            0.00001f, 0.025f);
        // Bias 0..1 becomes an offset of -0.625..0.625 added to the smoothed value.
        state.randomOffsets[k] = 1.25f * (clamp01 (settings.bias) - 0.5f);
    }
}
} // namespace

bool readModulationSlot (const PresetData& sound, int slot, ModulationRoute& route) noexcept
{
    const auto s = (size_t) slot;
    const float amount = clampValue (sound.matrixAmount[s], -1.0f, 1.0f);

    // A slot counts as empty when its clamped amount is within 0.0001 of zero or its source or
    // target is 0 or negative; route is left untouched then.
    if (std::abs (amount) <= 0.0001f || sound.matrixSource[s] <= 0 || sound.matrixTarget[s] <= 0)
        return false;

    // A source or target above the highest known number is clamped down to it.
    route = { std::min (sound.matrixSource[s], numModulationSources), std::min (sound.matrixTarget[s], numModulationTargets),
              amount };
    return true;
}

float lfoRawShape (int shape, float x) noexcept
{
    // x is a phase in radians, and cycles counts the turns it spans.
    const float cycles = x / twoPiF;

    // Shape 0 is a sine, 1 a triangle from -1 at a whole turn to 1 at a half turn, 2 a line
    // through -1 at 0 and 1 at one turn, and 3 a sine held on each of 16 steps per turn.
    switch (clampValue (shape, 0, 3))
    {
        case 0:  return std::sin (x);
        case 1:  return 1.0f - 4.0f * std::abs (cycles - std::floor (cycles) - 0.5f);
        case 2:  return 2.0f * cycles - 1.0f;
        default: return std::sin (std::floor (16.0f * (cycles - std::floor (cycles))) * 0.0625f * twoPiF);
    }
}

ModulationCallState prepareModulationCall (const RenderCallContext& call) noexcept
{
    const auto& sound = call.sound;
    ModulationCallState state;

    // With modulation off, no routes are collected, so every global and voice offset stays 0.
    if (call.modulationActive)
    {
        for (int slot = 0; slot < PresetData::numMatrixSlots; ++slot)
        {
            ModulationRoute route;
            if (! readModulationSlot (sound, slot, route))
                continue;

            // Routes aimed at any other target are left out here; note-start targets are read from
            // the slots by evaluateNoteOnModulation.
            if (route.target >= firstGlobalTarget && route.target <= lastGlobalTarget)
                state.globalRoutes.routes[(size_t) state.globalRoutes.count++] = route;
            else if (isVoiceTarget (route.target))
                state.voiceRoutes.routes[(size_t) state.voiceRoutes.count++] = route;
        }
    }

    for (int k = 0; k < 3; ++k)
    {
        state.lfos[(size_t) k] = lfoSettingsOf (sound, k);
        state.randomSourceBase[(size_t) k] = randomSourceBaseOf (sound, k, call.modulationActive);
    }
    // Until a global route is applied, the working random settings equal the base settings.
    state.randomSources = state.randomSourceBase;
    formRandomSourceSteps (state);

    // Global routes re-evaluate on samples where index & mask is 0, so a mask of 15 refreshes
    // every 16th sample.
    state.globalRefreshMask = performanceProfile (call.performanceMode).globalRefreshMask;
    return state;
}

void evaluateGlobalModulation (const QuorindEngine& engine, ModulationCallState& state,
                               const RenderCallContext& call) noexcept
{
    auto& offsets = state.globalModulation;
    // Offsets are zeroed on every evaluation, so sums from earlier refreshes never carry over.
    offsets.fill (0.0f);

    for (int i = 0; i < state.globalRoutes.count; ++i)
    {
        const auto& route = state.globalRoutes.routes[(size_t) i];
        offsets[(size_t) (route.target - firstGlobalTarget)]
            += sourceWithoutVoice (route.source, engine, call.sound, call.frame, nullptr, 0.0f) * route.amount;
    }

    for (auto& offset : offsets)
        offset = clampValue (offset, -1.0f, 1.0f);
}

void applyGlobalModulation (ModulationCallState& state, const PresetData& sound) noexcept
{
    const auto& g = state.globalModulation;
    const auto c = [&g] (int i) { return clampValue (g[(size_t) i], -1.0f, 1.0f); };

    // Always from the sound and the base values, so offsets never accumulate.
    for (int k = 0; k < 3; ++k)
    {
        const auto plain = lfoSettingsOf (sound, k);
        const int o = 6 * k;
        auto& lfo = state.lfos[(size_t) k];
        // Rate scales by 2^(1.5 c): c = 1 multiplies it by about 2.83 and c = -1 divides it by
        // that, within 0.001..20.
        lfo.rate = clampValue (plain.rate * std::exp2 (1.5f * c (o)), 0.001f, 20.0f);
        lfo.depth = clamp01 (plain.depth + 0.35f * c (o + 1));
        lfo.phase = clamp01 (plain.phase + 0.5f * c (o + 2));
        lfo.smooth = clamp01 (plain.smooth + 0.45f * c (o + 3));
        lfo.bend = clamp01 (plain.bend + 0.45f * c (o + 4));
        lfo.bias = clamp01 (plain.bias + 0.35f * c (o + 5));
    }

    for (int k = 0; k < 3; ++k)
    {
        const auto& base = state.randomSourceBase[(size_t) k];
        const int o = 18 + 4 * k;
        auto& source = state.randomSources[(size_t) k];
        // The rate offset works in semitones: full modulation moves it 16 semitones, a factor of
        // about 2.52.
        source.rate = clampValue (base.rate * std::exp2 (16.0f * c (o) / 12.0f), 0.001f, 1.0f);
        source.depth = clamp01 (base.depth + 0.35f * c (o + 1));
        source.smooth = clamp01 (base.smooth + 0.55f * c (o + 2));
        source.bias = clamp01 (base.bias + 0.5f * c (o + 3));
    }
    // Glides and offsets are recomputed because the random settings have just changed.
    formRandomSourceSteps (state);
}

void advanceGlobalModulationAndLfos (QuorindEngine& engine, ModulationCallState& state,
                                     const RenderCallContext& call, SampleContext& sample) noexcept
{
    // Between refresh samples, the settings from the last evaluation hold.
    if (state.globalRoutes.count > 0 && (sample.index & state.globalRefreshMask) == 0)
    {
        evaluateGlobalModulation (engine, state, call);
        applyGlobalModulation (state, call.sound);
    }

    const auto& sound = call.sound;
    const double sampleRate = call.sampleRate;

    for (size_t k = 0; k < 3; ++k)
    {
        const auto& lfo = state.lfos[k];
        auto& phase = engine.lfoPhases[k];

        // The phase offset is added and the sum wrapped to 0..2π before shaping.
        const auto x = (float) std::fmod (phase + twoPi * (double) clamp01 (lfo.phase), twoPi);
        float u = clamp01 (0.5f * lfoRawShape (lfoShapeOf (sound, (int) k), x) + 0.5f);

        // A bend setting of 0.5 is neutral. Above it, u is raised to a power of up to 5, pulling
        // it toward 0; below it, the mirror image pulls it toward 1. Bend 1 turns u = 0.5 into
        // 0.03125.
        const float bend = clampValue (2.0f * (lfo.bend - 0.5f), -1.0f, 1.0f);
        if (bend > 0.001f)
            u = std::pow (u, 1.0f + 4.0f * bend);
        else if (bend < -0.001f)
            u = 1.0f - std::pow (1.0f - u, 1.0f - 4.0f * bend);

        // Bias 0..1 shifts the bipolar value by -0.6..0.6 before clamping.
        const float y = clampValue (2.0f * u - 1.0f + 1.2f * (clamp01 (lfo.bias) - 0.5f), -1.0f, 1.0f);

        // The phase advances after it is read, so this sample's output uses the phase from before
        // the step.
        phase = advancePhase (phase, twoPi * (double) clampValue (lfo.rate, 0.001f, 20.0f) / sampleRate);

        // tau runs 1.5..70 ms with smoothing. At 48000 Hz, tau 0.0015 gives a coefficient of 1/72
        // ≈ 0.0139.
        const float tau = 0.0015f + 0.0685f * clamp01 (lfo.smooth);
        const float c = clampValue (1.0f / (tau * (float) std::max (sampleRate, 1.0)), 0.00005f, 1.0f);
        engine.lfoSmoothed[k] += (y - engine.lfoSmoothed[k]) * c;
    }

    sample.lfoOutputs[0] = engine.lfoSmoothed[0] * state.lfos[0].depth;
    sample.lfoOutputs[1] = engine.lfoSmoothed[1] * state.lfos[1].depth;
    // LFO 3's gain never drops below 0.55, even at depth 0, and the sound's internal motion adds
    // to it.
    sample.lfoOutputs[2] = engine.lfoSmoothed[2] * (0.55f + 0.45f * state.lfos[2].depth + 0.12f * sound.internalMotion3);
}

void advanceRandomSources (QuorindEngine& engine, const ModulationCallState& state, const RenderCallContext& call,
                           SampleContext& sample) noexcept
{
    for (size_t k = 0; k < 3; ++k)
    {
        auto& value = engine.randomSourceSmoothed[k];
        auto& target = engine.randomSourceTargets[k];

        // This follows the same redraw-and-glide law as stepWalk, using the glide the call state
        // formed for each source.
        if (std::abs (target - value) < 0.02f)
            target = xorshiftNoise (engine.randomSourceStates[k]);

        value += (target - value) * state.randomGlides[k];
    }

    // While the switch is set only the glides and draws move: the sample's outputs stay 0
    // and nothing reads its bipolar values.
    if (! call.modulationActive)
        return;

    for (size_t k = 0; k < 3; ++k)
    {
        sample.randomBipolar[k] = clampValue (engine.randomSourceSmoothed[k] + state.randomOffsets[k], -1.0f, 1.0f);
        sample.randomOutputs[k] = sample.randomBipolar[k] * state.randomSources[k].depth;
    }
}

void stepVoiceRandomWalks (QuorindVoice& voice, const RenderCallContext& call) noexcept
{
    // At motionShaped 0, the walk rate is 0.00055 per sample.
    const float rate = 0.00055f + 0.0014f * call.motionShaped;
    auto& walks = voice.voiceRandom;
    stepWalk (walks[VoiceWalk::modal], walks[VoiceWalk::modalTarget], voice.voiceNoiseState, rate);
    // All three walks draw from the one voice noise state, so their order decides which draw each
    // gets.
    stepWalk (walks[VoiceWalk::sine], walks[VoiceWalk::sineTarget], voice.voiceNoiseState, rate);

    // The slow-motion walk follows the same law a quarter as fast.
    stepWalk (voice.motionWalk, voice.motionWalkTarget, voice.voiceNoiseState, 0.25f * rate);
}

VoiceModulation evaluateVoiceModulation (const QuorindVoice& voice, const ModulationCallState& state,
                                         const RenderCallContext& call, const SampleContext& sample) noexcept
{
    VoiceModulation modulation;
    auto& m = modulation.offsets;

    for (int i = 0; i < state.voiceRoutes.count; ++i)
    {
        const auto& route = state.voiceRoutes.routes[(size_t) i];
        // Voice offsets are indexed by the target number itself.
        m[(size_t) route.target] += sourceOfVoice (route.source, voice, call, sample) * route.amount;
    }

    for (auto& offset : m)
        offset = clampValue (offset, -1.0f, 1.0f);

    const auto unit = [] (float x) { return clampValue (x, -1.0f, 1.0f); };
    auto& combined = modulation.combinedVoiceModulation;
    // Several targets are folded into four combined values, each clamped to -1..1.
    combined[0] = unit (0.35f * m[ModulationTarget::space]);
    combined[1] = unit (0.45f * m[ModulationTarget::tone] + 0.45f * m[ModulationTarget::warmth] + 0.35f * m[ModulationTarget::env2Amount] + 0.2f * m[ModulationTarget::env2Rate]);
    combined[2] = unit (0.25f * m[ModulationTarget::motion] + 0.55f * m[ModulationTarget::air]);
    combined[3] = unit (0.85f * m[ModulationTarget::width] + 0.35f * m[ModulationTarget::depth] + 0.25f * m[ModulationTarget::space]);
    modulation.bodyMotionModulation = unit (0.24f * m[ModulationTarget::depth] + 0.42f * m[ModulationTarget::motion]);
    return modulation;
}

NoteOnModulation evaluateNoteOnModulation (const QuorindEngine& engine, const EngineContext& context,
                                           const MacroFrame& noteFrame, int note, float velocity) noexcept
{
    NoteOnModulation noteOn;
    // Any non-zero bypass state returns all-zero offsets.
    if (context.modulationBypassState != 0)
        return noteOn;

    for (int slot = 0; slot < PresetData::numMatrixSlots; ++slot)
    {
        ModulationRoute route;
        // Only routes to note-start targets count, evaluated against the frame passed in for this
        // note.
        if (readModulationSlot (context.sound, slot, route) && isNoteOnTarget (route.target))
            noteOn.offsets[(size_t) route.target]
                += sourceWithoutVoice (route.source, engine, context.sound, noteFrame, &note, velocity) * route.amount;
    }

    for (auto& offset : noteOn.offsets)
        offset = clampValue (offset, -1.0f, 1.0f);
    return noteOn;
}
