/*
 * Shapes the synth's stereo output. prepareOutputShaping turns one render call's macro frame and
 * sound into drive, soft-clip, gain and slew settings. renderGlassTexture is called per sample and
 * adds randomly timed high sine grains to a stereo mix. Its phase, level, filter, pan and
 * countdown live in members between calls. shape then processes a run of sample pairs in place.
 * smoothedCoreGain and slewLastOutput carry across runs, and panic and resetSlew put that state
 * back to silence.
 */
#include "engine/OutputStage.h"
#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

OutputShaping prepareOutputShaping (const RenderCallContext& call) noexcept
{
    const auto& frame = call.frame;
    OutputShaping shaping;
    // With depthBipolar, space and preDrive at 0 the drive is 1.13; with preDrive at 1 it is 1.13
    // × 0.86 ≈ 0.97.
    shaping.drive = (1.13f + 0.035f * frame.depthBipolar + 0.025f * frame.space) * (1.0f - 0.13999999f * frame.preDrive);
    shaping.softClip = call.sound.softClipEnabled;
    shaping.gain = call.sound.gain;
    shaping.slewLimit = ! call.reducedQuality;
    return shaping;
}

void OutputStage::resetSlew() noexcept
{
    slewLastOutput.fill (0.0f);
}

void OutputStage::panic (const PresetData& sound) noexcept
{
    texturePhase = 0.0;
    texturePhaseStep = 0.0;
    textureLevel = 0.0f;
    textureTarget = 0.0f;
    textureFilter = 0.0f;
    texturePan = 0.0f;
    textureCountdown = 0;
    slewLastOutput.fill (0.0f);
    // The gain jumps straight to the sound's, so no ramp follows a panic.
    smoothedCoreGain = sound.gain;
}

void OutputStage::renderGlassTexture (const RenderCallContext& call, float driftOffset, bool textureRuns,
                                      std::uint32_t& noiseState, float& mixLeft, float& mixRight) noexcept
{
    const auto& frame = call.frame;
    const float sampleRate = call.sampleRateF;

    if (! textureRuns)
    {
        textureLevel = 0.0f;
        textureTarget = 0.0f;
        textureFilter *= 0.9f;
        // A restart waits at least 0.1 s of samples, e.g. 4800 at 48 kHz.
        textureCountdown = std::max (textureCountdown, (int) (0.1f * sampleRate));
        return;
    }

    const float glass = frame.glass;
    // With glass near zero, all state freezes and nothing is added.
    if (glass <= 0.001f)
        return;

    bool decisionDue = true;
    if (textureCountdown > 0)
        decisionDue = --textureCountdown == 0;

    if (decisionDue)
    {
        auto& noise = noiseState;
        const float g = glass * glass * glass;
        const float u1 = std::abs (xorshiftNoise (noise));
        const float rate = 0.1f + 10.0f * g + 1.8f * frame.motion * g + 1.2f * frame.drift * g;
        const float longest = 3.6f - 1.2f * glass;
        const float spacing = longest + (0.62f - longest) * u1;
        // With glass 1, motion and drift 0 at 48 kHz: rate 10.1 and longest 2.4 give about 11405
        // samples when u1 is 0, and about 2946 when u1 is 1.
        const int countdown = (int) (spacing * sampleRate / rate);
        textureCountdown = countdown < 65 ? 64 : countdown;

        // Higher glass lowers the grain threshold from 0.76 toward 0.34, so grains come more
        // often.
        if (u1 > 0.76f - 0.42f * g)
        {
            const float u2 = std::abs (xorshiftNoise (noise));
            texturePhaseStep = twoPi * (double) (1900.0f + u2 * (4200.0f + 2800.0f * frame.air)) / call.sampleRate;
            const float u3 = std::abs (xorshiftNoise (noise));
            texturePhase = twoPi * (double) u3;
            const float u4 = std::abs (xorshiftNoise (noise));
            textureTarget = clampValue (glass * (0.04f + 0.08f * u4), 0.0f, 0.11f);
            const float u5 = xorshiftNoise (noise);
            // u5 keeps its sign, so a grain can land on either side.
            texturePan = (0.3f + 0.68f * frame.width) * u5;
        }
    }

    textureLevel += (textureTarget - textureLevel) * 0.035f;
    // The level eases toward the target while the target decays, so each grain rises, then fades.
    textureTarget *= clampValue (0.994f + 0.003f * frame.space + 0.002f * glass, 0.987f, 0.9996f);

    // This keeps running while the level or the filter's tail is still audible.
    if (textureLevel > 0.00001f || textureFilter > 0.00001f)
    {
        texturePhase = advancePhase (texturePhase, texturePhaseStep * (1.0 + 0.01 * (double) driftOffset));
        const double f = texturePhase;
        const double e = 0.503 * f + 1.1;
        const float a = 0.72f * fastmath::sine ((float) f) + 0.18f * fastmath::sine ((float) (2.013 * f + 0.7));
        const float h = 0.58f * fastmath::sine ((float) e) + 0.12f * fastmath::sine ((float) (2.0 * e))
                      + (0.16f / 3.0f) * fastmath::sine ((float) (3.0 * e)) + 0.025f * fastmath::sine ((float) (4.0 * e));
        const float v = (a + 0.1f * h + 0.06f * xorshiftNoise (noiseState)) * textureLevel * 0.42f;
        const float t = textureFilter + (v - textureFilter) * 0.18f;
        // Equal-power pan: a pan of 0 gives √0.5 ≈ 0.707 to each side.
        mixLeft += std::sqrt ((1.0f - texturePan) * 0.5f) * t;
        mixRight += std::sqrt ((1.0f + texturePan) * 0.5f) * t;
        textureLevel *= clampValue (0.992f + 0.003f * frame.space + 0.002f * glass, 0.986f, 0.9995f);
        // Storing 0.998 × t makes the one-pole filter leak toward zero.
        textureFilter = 0.998f * t;
    }
}

void OutputStage::shape (const OutputShaping& shaping, float* left, float* right, int count) noexcept
{
    // The saturation has no memory, so it runs over the whole run in loops that vectorise;
    // only the gain follower and the slew limit go sample by sample.
    const float drive = 0.96f * shaping.drive;
    for (auto* channel : { left, right })
    {
        for (int i = 0; i < count; ++i)
            channel[i] = drive * channel[i];
        fastmath::hyperbolicTangents (channel, count);

        if (shaping.softClip)
        {
            // The second tanh only rounds off what the first let through; 0.98 trims the level
            // back.
            for (int i = 0; i < count; ++i)
                channel[i] = 1.02f * channel[i];
            fastmath::hyperbolicTangents (channel, count);
            for (int i = 0; i < count; ++i)
                channel[i] = 0.98f * channel[i];
        }
    }

    const auto limit = [] (float value, float last)
    {
        if (value - last > 0.14f)
            return last + 0.14f;
        if (value - last < -0.14f)
            return last - 0.14f;
        return value;
    };

    for (int i = 0; i < count; ++i)
    {
        // The gain follows its target by 0.15% per sample, so changes glide over thousands of
        // samples.
        smoothedCoreGain += (shaping.gain - smoothedCoreGain) * 0.0015f;
        float l = left[i] * smoothedCoreGain * 2.05f;
        float r = right[i] * smoothedCoreGain * 2.05f;

        // Non-finite values are zeroed before the slew, so NaN never reaches slewLastOutput.
        if (! std::isfinite (l))
            l = 0.0f;
        if (! std::isfinite (r))
            r = 0.0f;

        if (shaping.slewLimit)
        {
            l = limit (l, slewLastOutput[0]);
            r = limit (r, slewLastOutput[1]);
        }

        // This is stored even with the limit off, so re-enabling it starts from the real last
        // output.
        slewLastOutput = { l, r };
        left[i] = l;
        right[i] = r;
    }
}
