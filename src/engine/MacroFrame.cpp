/*
 * Turns the live macro parameters into the MacroFrame the render call uses. MacroParameterSource
 * binds the eleven parameter values by identifier once in its constructor, and read loads them
 * atomically on each call, falling back to the sound's field for any identifier the state lacks.
 * buildMacroFrame shapes each input with a power or smoothstep curve and couples tone, warmth,
 * air, motion and space. It then pulls the lanes toward targets picked by the sound's body type,
 * with a strength set by aether and depth. Last it derives bipolar forms and a few controls
 * clamped to fixed ranges.
 */
#include "engine/MacroFrame.h"

#include <algorithm>
#include <cmath>

namespace
{
// The order matches MacroInputs and the indices read uses, and the constructor looks up one entry
// for each of the 11 slots in values.
constexpr const char* macroParameterIds[] { "aether", "drift", "tone", "motion", "depth", "width",
                                            "space", "air", "warmth", "sparkleAmount", "glowAmount" };

float unit (float x) noexcept { return std::min (std::max (x, 0.0f), 1.0f); }
// An exponent below 1 lifts the low end and one above 1 lowers it; for example, 0.5 with exponent
// 0.38 gives about 0.77.
float shapedPower (float x, float exponent) noexcept { return unit (std::pow (x, exponent)); }

float smoothStep (float x) noexcept
{
    const float s = unit (x);
    // Cubic ease: 0, 0.5 and 1 map to themselves with zero slope at both ends, and 0.25 gives
    // 0.15625.
    return s * s * (3.0f - 2.0f * s);
}

// The lanes a body type pulls on, each toward a target built from the unbiased lane.
struct MacroLanes
{
    float tone, motion, depth, width, space, air, warmth, glass, glow;
};

// Cases 0..5 pick a table entry, and any other value, including the 6 the caller can pass, takes
// the Crystal case; only the lanes a case names change.
MacroLanes bodyTypeTargets (int bodyType, const MacroLanes& x) noexcept
{
    MacroLanes t = x; // lanes the type does not name keep their value

    switch (bodyType)
    {
        case 0: // Wood
            t.tone = unit (0.82f * x.tone + 0.1f);
            t.depth = unit (1.08f * x.depth + 0.16f);
            t.air = 0.72f * x.air;
            t.warmth = unit (1.18f * x.warmth + 0.24f);
            t.glow = unit (x.glow + 0.1f);
            break;
        case 1: // Glass
            t.tone = unit (x.tone + 0.1f);
            t.width = unit (x.width + 0.12f);
            t.air = unit (1.16f * x.air + 0.24f);
            t.warmth = 0.7f * x.warmth;
            t.glass = unit (1.2f * x.glass + 0.2f);
            break;
        case 2: // Metal
            t.tone = unit (1.12f * x.tone + 0.18f);
            t.motion = unit (0.76f * x.motion + 0.08f);
            t.depth = unit (x.depth + 0.1f);
            t.warmth = 0.62f * x.warmth;
            t.glass = unit (x.glass + 0.16f);
            break;
        case 3: // Hybrid
            t.tone = unit (0.94f * x.tone + 0.08f);
            t.warmth = unit (0.94f * x.warmth + 0.08f);
            t.air = unit (0.94f * x.air + 0.08f);
            t.depth = unit (0.96f * x.depth + 0.08f);
            break;
        case 4: // Hollow
            t.space = unit (1.12f * x.space + 0.18f);
            t.depth = unit (1.12f * x.depth + 0.16f);
            t.tone = 0.78f * x.tone;
            t.glass = 0.58f * x.glass;
            t.width = unit (x.width + 0.1f);
            break;
        case 5: // Dark Body
            t.warmth = unit (1.1f * x.warmth + 0.22f);
            t.depth = unit (1.18f * x.depth + 0.2f);
            t.tone = 0.58f * x.tone;
            t.air = 0.46f * x.air;
            t.glass = 0.42f * x.glass;
            t.glow = unit (x.glow + 0.16f);
            break;
        default: // Crystal
            t.tone = unit (1.08f * x.tone + 0.16f);
            t.width = unit (x.width + 0.18f);
            t.air = unit (1.2f * x.air + 0.3f);
            t.warmth = 0.42f * x.warmth;
            t.glass = unit (1.24f * x.glass + 0.26f);
            break;
    }

    return t;
}

// A lane the type leaves alone has target == value and so keeps its value.
float pull (float value, float target, float strength) noexcept
{
    // Strength 0 keeps the value and strength 1 takes the target; the result is clamped to 0..1.
    return unit (value + strength * (target - value));
}
} // namespace

MacroParameterSource::MacroParameterSource (juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = parameters.getRawParameterValue (macroParameterIds[i]);
        if (auto* parameter = parameters.getParameter (macroParameterIds[i]))
            limits[i] = HostValueLimits::of (*parameter);
    }
}

MacroInputs MacroParameterSource::read (const PresetData& sound) const noexcept
{
    const auto live = [this] (size_t i, float fallback)
    {
        // Each loaded value passes through its parameter's limits; a null pointer means the
        // identifier was not found, and the sound's field is used instead.
        return values[i] != nullptr ? limits[i].apply (values[i]->load (std::memory_order_relaxed)) : fallback;
    };

    return { live (0, sound.aether), live (1, sound.drift),  live (2, sound.tone),
             live (3, sound.motion), live (4, sound.depth),  live (5, sound.width),
             live (6, sound.space),  live (7, sound.air),    live (8, sound.warmth),
             live (9, sound.sparkleAmount), live (10, sound.glowAmount) };
}

MacroFrame buildMacroFrame (const MacroInputs& in, const PresetData& sound) noexcept
{
    const float a = shapedPower (in.aether, 0.9f);
    const float d = shapedPower (in.drift, 1.28f);
    const float ts = smoothStep (in.tone);
    const float ws = smoothStep (in.width);
    const float wm = smoothStep (in.warmth);
    const float ap = shapedPower (in.air, 1.08f);
    const float dp = shapedPower (in.depth, 0.82f);
    const float sp = shapedPower (in.sparkleAmount, 1.16f);
    const float gl = shapedPower (in.glowAmount, 1.04f);
    const float sc = shapedPower (in.space, 0.92f);
    // Motion gets the strongest lift, exponent 0.38, so small settings already move it a lot.
    const float mo = shapedPower (in.motion, 0.38f);

    MacroLanes lanes;
    // Tone gains up to 0.04 from air above half and loses up to 0.03 from warmth above half.
    lanes.tone = unit (ts + 0.08f * std::max (ap - 0.5f, 0.0f) - 0.06f * std::max (wm - 0.5f, 0.0f));
    // Warmth gains up to 0.08 as tone falls from 0.5 to 0, and nothing once tone reaches 0.5.
    lanes.warmth = unit (wm + 0.08f * std::max (1.0f - 2.0f * ts, 0.0f));
    // Motion also takes drift, depth and the sound's fixed internal motion and slow drift amounts,
    // clamped to 0..1.
    lanes.motion = unit (mo + 0.14f * d + 0.08f * dp + 0.24f * sound.internalMotion1 + 0.34f * sound.internalMotion2
                         + 0.18f * sound.internalMotion3 + 0.26f * sound.slowDriftAmount);
    lanes.space = unit (sc + 0.06f * ws + 0.08f * lanes.motion);
    lanes.air = unit (ap + 0.05f * std::max (ts - 0.5f, 0.0f));
    lanes.depth = dp;
    lanes.width = ws;
    lanes.glass = sp;
    lanes.glow = gl;

    // Pull strength runs from 0.32 with aether and depth at 0 up to 1.0 with both full, where
    // every lane lands on its target.
    const float strength = unit (0.32f + 0.42f * a + 0.26f * dp);
    const int bodyType = std::min (std::max (sound.morphMode, 0), 6);
    const auto targets = bodyTypeTargets (bodyType, lanes);

    MacroFrame frame;
    frame.aether = a;
    frame.drift = d;
    frame.tone = pull (lanes.tone, targets.tone, strength);
    frame.motion = pull (lanes.motion, targets.motion, strength);
    frame.depth = pull (lanes.depth, targets.depth, strength);
    frame.width = pull (lanes.width, targets.width, strength);
    frame.space = pull (lanes.space, targets.space, strength);
    frame.air = pull (lanes.air, targets.air, strength);
    frame.warmth = pull (lanes.warmth, targets.warmth, strength);
    frame.glass = pull (lanes.glass, targets.glass, strength);
    frame.glow = pull (lanes.glow, targets.glow, strength);

    // Maps 0..1 to -1..1; for example, 0.25 gives -0.5.
    const auto bipolar = [] (float lane) { return 2.0f * (lane - 0.5f); };
    frame.aetherBipolar = bipolar (frame.aether);
    frame.toneBipolar = bipolar (frame.tone);
    frame.motionBipolar = bipolar (frame.motion);
    frame.depthBipolar = bipolar (frame.depth);
    frame.airBipolar = bipolar (frame.air);
    frame.warmthBipolar = bipolar (frame.warmth);

    // The spread in cents adds motion, drift, width and depth to the sound's own value and is held
    // to 0..44.
    frame.unisonSpreadCents = std::min (std::max (sound.unisonSpread + 8.0f * frame.motion + 3.0f * frame.drift
                                                      + 3.0f * frame.width + 4.0f * frame.depth, 0.0f), 44.0f);
    frame.coreOscMix = std::min (std::max (sound.oscMix + 0.06f * frame.aether + 0.08f * frame.depth, 0.18f), 0.82f);
    const float drive = std::min (std::max (sound.filterDrive + 0.65f * frame.aether + 0.3f * frame.warmth, 0.0f), 5.0f);
    // Drive is held to 0..5 and then scaled to 0..1.
    frame.preDrive = unit (drive / 5.0f);
    frame.airSquared = std::min (frame.air * frame.air, 1.0f);
    frame.waveBrightness = unit (0.58f * frame.tone + 0.42f * frame.air);
    frame.waveWarmth = unit (0.78f * frame.warmth + 0.18f * (1.0f - frame.tone));
    return frame;
}
