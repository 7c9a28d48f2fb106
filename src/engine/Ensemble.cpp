/*
 * Runs a four-tap modulated stereo delay as an ensemble effect. Each sample glides rate, depth,
 * spread and wet level towards the block's control targets and reads two near and two far taps
 * from the crossed stereo lines. It then widens the taps in mid/side, low-passes them at 11.5 kHz,
 * saturates them and blends them with the dry signal. Glided settings, wet level, tap phases,
 * write index and filter states carry over between blocks, and a block of silence into empty lines
 * only steps the glides and phases.
 */
#include "engine/Ensemble.h"

#include "engine/EffectHelpers.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// The settings' and the wet level's per-sample glide towards their targets.
void glide (std::array<float, 4>& smoothed, const std::array<float, 4>& targets, float c) noexcept
{
    // One-pole step per sample. With the 18 Hz coefficient at 48 kHz, c is about 0.00235, so a
    // jump in a target is 63% covered after about 424 samples (8.8 ms).
    for (size_t k = 0; k < smoothed.size(); ++k)
        smoothed[k] += (targets[k] - smoothed[k]) * c;
}

// The taps' modulation phase steps at the glided rate and spread.
std::array<double, 2> phaseSteps (const std::array<float, 4>& smoothed, double sampleRate) noexcept
{
    // The second argument runs from 0.61 at no spread to 0.83 at full spread.
    return ModulatedStereoDelay::phaseSteps (smoothed[0], 0.61f + 0.22f * clamp01 (smoothed[2]), sampleRate);
}
} // namespace

void Ensemble::prepare (double sampleRate, int maximumBlockSize)
{
    delay.prepare (sampleRate, maximumBlockSize, 0.08);
}

void Ensemble::reset (const PresetData& sound) noexcept
{
    delay.reset (twoPi * 0.185);
    filterStates.fill (0.0f);
    settings = { sound.ensembleRate, sound.ensembleDepth, sound.ensembleSpread };
    wetMix = 0.0f;
}

void Ensemble::panic (const PresetData& sound) noexcept
{
    delay.clear();
    reset (sound);
}

void Ensemble::release (const PresetData& sound) noexcept
{
    reset (sound);
    delay.release();
}

bool Ensemble::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                        const EffectBlockControls& controls) noexcept
{
    if (controls.ensembleIdle)
        return false;

    // When the delay declines, the buffer is returned untouched and this function changes none of
    // its own state.
    if (! delay.mayProcess (controls.ensembleWet, wetMix))
        return false;
    const int length = delay.length();

    const double sampleRate = std::max (context.sampleRate, 1.0);
    const float samplesPerMs = 0.001f * (float) sampleRate;
    const float c18 = onePoleCoefficient (18.0, sampleRate);
    const float cOut = onePoleCoefficient (11500.0, sampleRate);

    const std::array<float, 4> targets { controls.ensembleRate, controls.ensembleDepth, controls.ensembleSpread,
                                         controls.ensembleWet };
    // Starts from the values the last block left, so a glide continues across block boundaries.
    std::array<float, 4> smoothed { settings[0], settings[1], settings[2], wetMix };

    float* left = delay.lines[0].data();
    float* right = delay.lines[1].data();
    int w = delay.writeIndex;
    double p1 = delay.phases[0];
    double p2 = delay.phases[1];
    float filterL = filterStates[0];
    float filterR = filterStates[1];

    const int numSamples = buffer.getNumSamples();
    const bool silentInput = buffer.hasBeenCleared();

    if (silentInput && delay.holdsOnlyZeros() && allPositiveZero (filterStates))
    {
        // +0 in, +0 lines and filters: every tap, filter and blend gives +0 and the writes
        // rewrite zeros, so only the glides and the phases move; the block stays clear.
        delay.stepSilentBlock (
            smoothed, numSamples, p1, p2, w, [&] (std::array<float, 4>& values) { glide (values, targets, c18); },
            [&] (const std::array<float, 4>& values) { return phaseSteps (values, sampleRate); });
    }
    else
    {
        float* outL = buffer.getWritePointer (0);
        float* outR = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            glide (smoothed, targets, c18);

            const float s = clamp01 (smoothed[2]);
            const float d = clamp01 (smoothed[1]);
            // Crossfeed between the lines grows from 0.025 to 0.1 with spread.
            const float cross = 0.025f + 0.075f * s;
            // Delay times are in ms. Near taps centre at 8.5 to 12 ms and swing 0.8 to 5 ms; far
            // taps centre at 15 to 21 ms and swing 1.2 to 7.2 ms. With spread and depth at 0.5 at
            // 48 kHz, a near tap moves over about 7.35 to 13.15 ms, or 353 to 631 samples.
            const float nearBase = 8.5f + 3.5f * s;
            const float nearSwing = 0.8f + 4.2f * d;
            const float farBase = 15.0f + 6.0f * s;
            const float farSwing = 1.2f + 6.0f * d;
            const double offsetA = (0.42f + 0.46f * s) * piF;
            const double offsetC = (0.58f + 0.34f * s) * piF;

            // All four taps are read before writeCrossed stores this sample's input.
            const float tapA = readFractionalDelay (left, length, w, (nearBase + nearSwing * fastSine (p1)) * samplesPerMs);
            const float tapB = readFractionalDelay (right, length, w, (nearBase + nearSwing * fastSine (p1 + offsetA)) * samplesPerMs);
            const float tapC = readFractionalDelay (left, length, w, (farBase + farSwing * fastSine (p2 + 1.17)) * samplesPerMs);
            const float tapD = readFractionalDelay (right, length, w,
                                                    (farBase + farSwing * fastSine (p2 + 1.17 + offsetC)) * samplesPerMs);

            const float xL = outL[i];
            const float xR = outR[i];
            ModulatedStereoDelay::writeCrossed (left, right, w, length, xL, xR, cross);

            const float wetL = 0.58f * tapA + 0.42f * tapC;
            const float wetR = 0.58f * tapB + 0.42f * tapD;
            const float mid = (wetL + wetR) / 2.0f;
            // Spread raises the side level by up to 72% before the filters.
            const float side = (wetL - wetR) / 2.0f * (1.0f + 0.72f * s);

            filterL += (mid + side - filterL) * cOut;
            filterR += (mid - side - filterR) * cOut;

            // The drive into tanh is 1.08, and the output stays below 0.94 in magnitude.
            const float yL = 0.94f * floatTanh (1.08f * filterL);
            const float yR = 0.94f * floatTanh (1.08f * filterR);
            // Wet is capped at 0.72, so at least 28% of the dry signal remains.
            const float wet = clampValue (smoothed[3], 0.0f, 0.72f);
            outL[i] = xL * (1.0f - wet) + yL * wet;
            outR[i] = xR * (1.0f - wet) + yR * wet;

            // Phases advance after the taps, using the steps of this sample's glided rate and
            // spread.
            ModulatedStereoDelay::advancePhases (p1, p2, phaseSteps (smoothed, sampleRate));
        }
    }

    settings = { smoothed[0], smoothed[1], smoothed[2] };
    wetMix = smoothed[3];
    delay.phases = { p1, p2 };
    delay.finishWrites (w, numSamples, silentInput);
    filterStates = { filterL, filterR };
    flushInaudibleStates (filterStates);

    if (delay.clearWhenFaded (controls.ensembleRuns, wetMix))
        filterStates = {};

    return true;
}
