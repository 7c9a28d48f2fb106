/*
 * Runs a modulated four-tap stereo delay whose wet signal is band-limited and widened into the
 * sides, following the block's targets with a per-sample glide. prepare sizes the shared
 * ModulatedStereoDelay; reset returns the smoothed settings to the sound's values and the wet
 * level to 0, panic also clears the lines, and release hands the lines to the delay's own release.
 * process works on local copies of the settings, wet level, filters, write index and phases and
 * writes them all back, so its silent and audible paths leave the same kind of state. It returns
 * false without touching anything when idle or when the delay declines the block.
 */
#include "engine/Dimension.h"

#include "engine/EffectHelpers.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// The settings and the wet level as one group of glided values.
struct Glided
{
    // Rate, depth, spread and tone in that order, as reset and the targets fill them.
    std::array<float, 4> settings;
    float wet;
};

// The settings' glide, then the wet level's, towards their targets.
void glide (std::array<float, 4>& smoothed, float& wet, const std::array<float, 4>& targets, float wetTarget,
            float c) noexcept
{
    // process passes the 22 Hz coefficient and calls this once per sample, so each call moves
    // every value that fraction of the way to its target.
    for (size_t k = 0; k < smoothed.size(); ++k)
        smoothed[k] += (targets[k] - smoothed[k]) * c;
    wet += (wetTarget - wet) * c;
}

// The taps' modulation phase steps at the glided rate and spread.
std::array<double, 2> phaseSteps (const std::array<float, 4>& smoothed, double sampleRate) noexcept
{
    // Spread 0..1 maps the second argument to 0.43..0.67.
    return ModulatedStereoDelay::phaseSteps (smoothed[0], 0.43f + 0.24f * clamp01 (smoothed[2]), sampleRate);
}
} // namespace

void Dimension::prepare (double sampleRate, int maximumBlockSize)
{
    delay.prepare (sampleRate, maximumBlockSize, 0.09);
}

void Dimension::reset (const PresetData& sound) noexcept
{
    delay.reset (twoPi * 0.305);
    filterStates.fill (0.0f);
    settings = { sound.dimensionRate, sound.dimensionDepth, sound.dimensionSpread, sound.dimensionTone };
    // Starting at 0 makes a reset dimension fade in along the glide instead of jumping to its
    // target.
    wetMix = 0.0f;
}

void Dimension::panic (const PresetData& sound) noexcept
{
    delay.clear();
    reset (sound);
}

void Dimension::release (const PresetData& sound) noexcept
{
    reset (sound);
    delay.release();
}

bool Dimension::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                         const EffectBlockControls& controls) noexcept
{
    if (controls.dimensionIdle)
        return false;

    if (! delay.mayProcess (controls.dimensionWet, wetMix))
        return false;
    const int length = delay.length();

    // Raised to at least 1 so the per-millisecond scale and the coefficients stay finite.
    const double sampleRate = std::max (context.sampleRate, 1.0);
    const float samplesPerMs = 0.001f * (float) sampleRate;
    const float c22 = onePoleCoefficient (22.0, sampleRate);
    // Spread moves the band's low corner from 120 to 240 Hz; tone moves its high corner from 3800
    // to 16500 Hz.
    const float bandLow = std::max (120.0f + 120.0f * clamp01 (controls.dimensionSpread), 1.0f);
    const float bandHigh = std::max (3800.0f + 12700.0f * clamp01 (controls.dimensionTone), 1.0f);
    const float cA = onePoleCoefficient (bandLow, sampleRate);
    const float cB = onePoleCoefficient (bandHigh, sampleRate);

    const std::array<float, 4> targets { controls.dimensionRate, controls.dimensionDepth, controls.dimensionSpread,
                                         controls.dimensionTone };
    auto smoothed = settings;
    float wet = wetMix;
    auto filters = filterStates;

    float* left = delay.lines[0].data();
    float* right = delay.lines[1].data();
    int w = delay.writeIndex;
    double p1 = delay.phases[0];
    double p2 = delay.phases[1];

    const int numSamples = buffer.getNumSamples();
    const bool silentInput = buffer.hasBeenCleared();

    if (silentInput && delay.holdsOnlyZeros() && allPositiveZero (filterStates))
    {
        // +0 in, +0 lines and filters: every tap, band filter and blend gives +0 and the
        // writes rewrite zeros, so only the glides and the phases move; the block stays clear.
        Glided values { smoothed, wet };
        delay.stepSilentBlock (
            values, numSamples, p1, p2, w,
            [&] (Glided& v) { glide (v.settings, v.wet, targets, controls.dimensionWet, c22); },
            [&] (const Glided& v) { return phaseSteps (v.settings, sampleRate); });
        smoothed = values.settings;
        wet = values.wet;
    }
    else
    {
        float* outL = buffer.getWritePointer (0);
        float* outR = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            glide (smoothed, wet, targets, controls.dimensionWet, c22);

            // Spread sets the tap delays, the cross-feed and the tap phase offset; depth sets the
            // swing from 0.35 to 6.15 ms.
            const float s = clamp01 (smoothed[2]);
            const float swing = 0.35f + 5.8f * clamp01 (smoothed[1]);
            const float cross = 0.01f + 0.055f * s;
            // Puts the second tap 0.55π..0.93π out of step with the first, so left and right move
            // apart.
            const double offset = (0.55f + 0.38f * s) * piF;

            // The first tap's delay can fall below a sample at low spread and full depth; it
            // would then read ahead of the write position.
            const float delay1 = std::max ((4.8f + 8.8f * s + swing * fastSine (p1)) * samplesPerMs, 1.0f);
            const float tap1 = readFractionalDelay (right, length, w, delay1);
            const float tap2 = readFractionalDelay (left, length, w, (6.2f + 11.5f * s + swing * fastSine (p1 + offset)) * samplesPerMs);
            // Taps 3 and 4 follow the second phase at 0.72 of the swing.
            const float tap3 = readFractionalDelay (left, length, w,
                                                    (12.0f + 13.5f * s + 0.72f * swing * fastSine (p2 + 0.73)) * samplesPerMs);
            const float tap4 = readFractionalDelay (right, length, w,
                                                    (15.0f + 15.0f * s + 0.72f * swing * fastSine (p2 + 0.73 + offset)) * samplesPerMs);

            const float xL = outL[i];
            const float xR = outR[i];
            ModulatedStereoDelay::writeCrossed (left, right, w, length, xL, xR, cross);

            // Each side mixes a tap from each line: left takes tap 1 from the right line and tap 3
            // from the left, right takes taps 2 and 4.
            const float wetL = 0.62f * tap1 + 0.38f * tap3;
            const float wetR = 0.62f * tap2 + 0.38f * tap4;

            // filters[2] and [3] follow the wet at the low corner; subtracting them high-passes
            // it, and filters[0] and [1] low-pass that at the high corner.
            filters[2] += (wetL - filters[2]) * cA;
            filters[3] += (wetR - filters[3]) * cA;
            filters[0] += (wetL - filters[2] - filters[0]) * cB;
            filters[1] += (wetR - filters[3] - filters[1]) * cB;

            // Mid is cut to 0.42 while the side is raised by 1..2.25 with spread, pushing the wet
            // into the sides.
            const float mid = 0.42f * (filters[0] + filters[1]) / 2.0f;
            const float side = (filters[0] - filters[1]) / 2.0f * (1.0f + 1.25f * s);

            // Capped at 0.62, so at most 62% wet replaces the dry; tanh bounds the wet part.
            const float wetLevel = clampValue (wet, 0.0f, 0.62f);
            outL[i] = xL * (1.0f - wetLevel) + floatTanh (1.08f * (mid + side)) * wetLevel;
            outR[i] = xR * (1.0f - wetLevel) + floatTanh (1.08f * (mid - side)) * wetLevel;

            ModulatedStereoDelay::advancePhases (p1, p2, phaseSteps (smoothed, sampleRate));
        }
    }

    // Written back on both paths; the silent path changed only the glides, phases and write index.
    settings = smoothed;
    wetMix = wet;
    delay.phases = { p1, p2 };
    delay.finishWrites (w, numSamples, silentInput);
    filterStates = filters;
    flushInaudibleStates (filterStates);

    // Zeroing the filters with the lines lets the next silent block take the fast path, which
    // needs every filter state at +0.
    if (delay.clearWhenFaded (controls.dimensionRuns, wetMix))
        filterStates = {};

    // True on both paths, silent blocks included.
    return true;
}
