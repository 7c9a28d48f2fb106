/*
 * Adds two parallel wet signals to a stereo buffer in place: a glow built from each channel's
 * low-passed body, and a glass built from its high band with noise and a slow shimmer.
 * GlassGlow::process copies the smoothed settings, wet levels, twelve filter states, shimmer
 * phases and the shared noise state into locals. It runs every sample through glowSample and
 * glassSample, mixes both into a tanh-saturated output, then writes the locals back. reset loads
 * the sound's settings after silence zeroes levels, filters and phases, and process calls silence
 * itself once targets and levels are inaudible.
 */
#include "engine/GlassGlow.h"

#include "engine/EffectHelpers.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// Pairs of left and right states in filterStates.
enum GlassGlowState : size_t
{
    // Each value is the left index and base + ch addresses the channel, so the values step by two
    // and the last pair ends at index 11, filling the 12 floats.
    glassHighPass = 0,
    glassColourLowPass = 2,
    glassMotionLowPass = 4,
    glowWarmthLowPass = 6,
    glowBloomLowPass = 8,
    glowSlowFollower = 10
};

// The glow of one sample pair: each channel's warm and bloom low-passes, saturated and
// followed slowly.
void glowSample (std::array<float, 12>& st, const float (&x)[2], float g, float w, float b, float cWarm, float cBloom,
                 float cSlow, float (&glowOut)[2]) noexcept
{
    // The two channels share no state, so left and right glow are computed independently.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        float& warm = st[glowWarmthLowPass + ch];
        float& bloomLp = st[glowBloomLowPass + ch];
        float& slow = st[glowSlowFollower + ch];
        // Both lines are one-pole low-passes: each state moves the fraction c of the way toward
        // the input every sample.
        warm += (x[ch] - warm) * cWarm;
        bloomLp += (x[ch] - bloomLp) * cBloom;
        // pre mixes the warm low-pass with the bloom band minus part of the warm band, so bloom
        // mostly raises what lies between the two cutoffs; with w = b = 0 it is 0.72 warm + 0.34
        // (bloomLp - 0.45 warm).
        const float pre = (0.72f + 0.62f * w) * warm + (0.34f + 0.42f * b) * (bloomLp - 0.45f * warm);
        // Drive into tanh grows with amount and warmth, and the output scale runs 0.62..0.84 with
        // amount, so t stays within ±0.84.
        const float t = (0.62f + 0.22f * g) * floatTanh ((1.05f + 0.62f * g + 0.32f * w) * pre);
        slow += (t - slow) * cSlow;
        // Bloom moves weight from the direct tanh to the slow follower: at b = 0 the output is
        // 0.64 t + 0.38 slow, and at b = 1 it is 0.46 t + 0.72 slow.
        glowOut[ch] = (0.64f - 0.18f * b) * t + (0.38f + 0.34f * b) * slow;
    }
}

// The glass of one sample pair: the high band with noise `n`, saturated, shimmering and
// smoothed by the colour and motion low-passes.
void glassSample (std::array<float, 12>& st, const float (&x)[2], float a, float c, float mo, const float (&shimmer)[2],
                  float n, float cHigh, float cColour, float cMotion, float (&glassOut)[2]) noexcept
{
    float h[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        float& high = st[glassHighPass + ch];
        // high is a one-pole low-pass, and subtracting it from the input leaves the band above
        // cHigh's cutoff.
        high += (x[ch] - high) * cHigh;
        h[ch] = x[ch] - high;
    }

    // Drive runs from 1.18 at a = c = 0 up to 1.18 + 1.26 + 0.44 = 2.88 at a = c = 1.
    const float drive = 1.18f + 1.26f * a + 0.44f * c;
    // The noise enters the two channels with opposite signs.
    const float t[2] { floatTanh ((h[0] + n) * drive), floatTanh ((h[1] - n) * drive) };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float v = t[ch] - 0.18f * h[ch];
        // shimmer lies in 0.24..1.0, so at full motion the gain swings from about 0.62 to 0.88; at
        // mo = 0 it is a fixed 0.54.
        const float y = v * (0.54f + 0.34f * mo * shimmer[ch]);
        float& colourLp = st[glassColourLowPass + ch];
        float& motionLp = st[glassMotionLowPass + ch];
        colourLp += (y - colourLp) * cColour;
        // motionLp follows colourLp rather than y, making a second, slower stage in series with
        // the colour filter.
        motionLp += (colourLp - motionLp) * cMotion;
    }

    // Each side's motion term takes the other channel's motion low-pass.
    const float k = 0.58f + 0.22f * c;
    // Overall glass level runs 0.42..0.78 with amount.
    const float level = 0.42f + 0.36f * a;
    glassOut[0] = level * (k * st[glassColourLowPass] - 0.32f * mo * st[glassMotionLowPass + 1]);
    glassOut[1] = level * (k * st[glassColourLowPass + 1] - 0.32f * mo * st[glassMotionLowPass]);
}

// Floors every cutoff at 1 Hz before the shared one-pole coefficient is formed; all the per-block
// cutoffs in process go through here.
float coefficientAbove1Hz (float frequency, double sampleRate) noexcept
{
    return onePoleCoefficient (std::max (frequency, 1.0f), sampleRate);
}
} // namespace

void GlassGlow::reset (const PresetData& sound) noexcept
{
    // silence runs first, and the settings assigned afterwards become the starting point the
    // per-sample smoothing moves away from.
    silence();
    glassSettings = { sound.sparkleAmount, sound.sparkleColor, sound.sparkleMotion };
    glowSettings = { sound.glowAmount, sound.glowWarmth, sound.glowBloom };
}

void GlassGlow::silence() noexcept
{
    glassLevel = 0.0f;
    glowLevel = 0.0f;
    filterStates.fill (0.0f);
    // The right shimmer starts 0.29π ahead of the left, so the two sides begin out of step.
    phases = { 0.0, 0.29 * pi };
}

bool GlassGlow::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                         const EffectBlockControls& controls, std::uint32_t& noiseState) noexcept
{
    constexpr float silent = 0.0001f;
    // The block is skipped, and the buffer left untouched, only when both wet targets and both
    // smoothed levels are at or below 0.0001; a level still fading keeps the stage running after
    // its target has reached 0.
    if (! (controls.glassWet > silent || glassLevel > silent || controls.glowWet > silent || glowLevel > silent))
        return false;

    // Flooring the rate at 1 keeps every coefficient finite when the context reports 0.
    const double sampleRate = std::max (context.sampleRate, 1.0);
    // One 18 Hz one-pole smooths every setting and both wet levels toward the controls.
    const float c18 = onePoleCoefficient (18.0, sampleRate);

    const float colourTarget = clamp01 (controls.glassColour);
    const float motionTarget = clamp01 (controls.glassMotion);
    const float warmthTarget = clamp01 (controls.glowWarmth);
    const float bloomTarget = clamp01 (controls.glowBloom);
    // Cutoffs come from the raw control targets once per block, not from the smoothed settings.
    // For colour 0.5, cColour uses 6200 + 6750 = 12950 Hz and cHigh uses 1450 + 7600 × 0.25 = 3350
    // Hz.
    const float cColour = coefficientAbove1Hz (6200.0f + 13500.0f * colourTarget, sampleRate);
    const float cHigh = coefficientAbove1Hz (1450.0f + 7600.0f * colourTarget * colourTarget, sampleRate);
    const float cSlow = coefficientAbove1Hz (1.6f + 9.5f * bloomTarget, sampleRate);
    const float cBloom = coefficientAbove1Hz (1050.0f + 2450.0f * bloomTarget, sampleRate);
    const float cWarm = coefficientAbove1Hz (95.0f + 420.0f * warmthTarget, sampleRate);
    const float cMotion = coefficientAbove1Hz (5.0f + 22.0f * motionTarget, sampleRate);

    // All state is worked on in locals and stored back after the loop.
    auto glass = glassSettings;
    auto glow = glowSettings;
    float glassWet = glassLevel;
    float glowWet = glowLevel;
    auto st = filterStates;
    double phaseL = phases[0];
    double phaseR = phases[1];
    std::uint32_t noise = noiseState;

    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        glass[0] += (controls.glassAmount - glass[0]) * c18;
        glass[1] += (controls.glassColour - glass[1]) * c18;
        glass[2] += (controls.glassMotion - glass[2]) * c18;
        glassWet += (controls.glassWet - glassWet) * c18;
        glow[0] += (controls.glowAmount - glow[0]) * c18;
        glow[1] += (controls.glowWarmth - glow[1]) * c18;
        glow[2] += (controls.glowBloom - glow[2]) * c18;
        glowWet += (controls.glowWet - glowWet) * c18;

        // x keeps the dry pair because the output overwrites it, and both helpers and the mix read
        // it.
        const float x[2] { outL[i], outR[i] };
        float glowOut[2] {};
        float glassOut[2] {};

        const float g = clamp01 (glow[0]);
        const float b = clamp01 (glow[2]);
        const float mo = clamp01 (glass[2]);

        // Each effect's filters advance only while its wet level or amount is above 0.00001;
        // otherwise its output stays 0 and its states hold.
        if (glowWet > 0.00001f || g > 0.00001f)
            glowSample (st, x, g, clamp01 (glow[1]), b, cWarm, cBloom, cSlow, glowOut);

        const float a = clamp01 (glass[0]);
        if (glassWet > 0.00001f || a > 0.00001f)
        {
            const float shimmer[2] { 0.62f + 0.38f * fastSine (phaseL), 0.62f + 0.38f * fastSine (phaseR) };
            // Noise scales with amount squared: at a = 0.5 it is 0.25 × 0.0022 = 0.00055 times the
            // draw.
            const float n = xorshiftNoise (noise) * a * a * 0.0022f;
            glassSample (st, x, a, clamp01 (glass[1]), mo, shimmer, n, cHigh, cColour, cMotion, glassOut);
        }

        // Wet levels are capped at 0.48 and 0.42 in the mix, and norm offsets the added energy.
        // Both at their caps give 1 / (1 + 0.1248 + 0.0756) ≈ 0.833.
        const float wG = clampValue (glowWet, 0.0f, 0.48f);
        const float wS = clampValue (glassWet, 0.0f, 0.42f);
        const float norm = 1.0f / (1.0f + 0.26f * wG + 0.18f * wS);
        // tanh bounds the sum to ±1 before norm, so each output sample stays within ±norm.
        outL[i] = floatTanh (1.04f * (x[0] + wG * glowOut[0] + wS * glassOut[0])) * norm;
        outR[i] = floatTanh (1.04f * (x[1] + wG * glowOut[1] + wS * glassOut[1])) * norm;

        // Shimmer rates rise with glass motion and glow bloom, and the right side runs at 0.71 r1
        // + 0.011 instead of r1.
        const float r1 = 0.025f + 0.165f * mo + 0.045f * b;
        const float r2 = 0.71f * r1 + 0.011f;
        phaseL = advancePhase (phaseL, effectPhaseStep (r1, sampleRate));
        phaseR = advancePhase (phaseR, effectPhaseStep (r2, sampleRate));
    }

    glassSettings = glass;
    glowSettings = glow;
    glassLevel = glassWet;
    glowLevel = glowWet;
    filterStates = st;
    // Flushing touches only the stored copy, after the block's processing is done.
    flushInaudibleStates (filterStates);
    phases = { phaseL, phaseR };
    noiseState = noise;

    // This is checked against the stored levels after the block, so the reset lands once the
    // fade-out ends, while true is still returned for this block.
    if (controls.glassWet <= silent && glassLevel <= silent && controls.glowWet <= silent && glowLevel <= silent)
        silence();

    return true;
}
