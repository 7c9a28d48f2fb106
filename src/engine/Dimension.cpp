#include "engine/Dimension.h"

#include "engine/EffectHelpers.h"
#include "engine/QuorindEngine.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

bool processDimension (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                       const EffectBlockControls& controls) noexcept
{
    if (controls.dimensionIdle)
        return false;

    auto& leftLine = engine.dimensionLines[0];
    auto& rightLine = engine.dimensionLines[1];
    const auto length = (int) leftLine.size();

    if (rightLine.size() != leftLine.size() || length < 8)
        return false;
    if (! (controls.dimensionWet > 0.0001f || engine.dimensionWetMix > 0.0001f))
        return false;

    const double sampleRate = std::max (context.sampleRate, 1.0);
    const float samplesPerMs = 0.001f * (float) sampleRate;
    const float c22 = onePoleCoefficient (22.0, sampleRate);
    const float bandLow = std::max (120.0f + 120.0f * clamp01 (controls.dimensionSpread), 1.0f);
    const float bandHigh = std::max (3800.0f + 12700.0f * clamp01 (controls.dimensionTone), 1.0f);
    const float cA = onePoleCoefficient (bandLow, sampleRate);
    const float cB = onePoleCoefficient (bandHigh, sampleRate);

    const std::array<float, 4> targets { controls.dimensionRate, controls.dimensionDepth, controls.dimensionSpread,
                                         controls.dimensionTone };
    auto settings = engine.dimensionSettings;
    float wetMix = engine.dimensionWetMix;
    auto filters = engine.dimensionFilterStates; // band left, right, high-pass left, right

    float* left = leftLine.data();
    float* right = rightLine.data();
    int w = engine.dimensionWriteIndex;
    double p1 = engine.dimensionPhases[0];
    double p2 = engine.dimensionPhases[1];

    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t k = 0; k < settings.size(); ++k)
            settings[k] += (targets[k] - settings[k]) * c22;
        wetMix += (controls.dimensionWet - wetMix) * c22;

        const float s = clamp01 (settings[2]);
        const float swing = 0.35f + 5.8f * clamp01 (settings[1]);
        const float cross = 0.01f + 0.055f * s;
        const double offset = (0.55f + 0.38f * s) * piF;

        // The first tap's delay can fall below a sample at low spread and full depth; it
        // would then read ahead of the write position.
        const float delay1 = std::max ((4.8f + 8.8f * s + swing * fastSine (p1)) * samplesPerMs, 1.0f);
        const float tap1 = readFractionalDelay (right, length, w, delay1);
        const float tap2 = readFractionalDelay (left, length, w, (6.2f + 11.5f * s + swing * fastSine (p1 + offset)) * samplesPerMs);
        const float tap3 = readFractionalDelay (left, length, w,
                                                (12.0f + 13.5f * s + 0.72f * swing * fastSine (p2 + 0.73)) * samplesPerMs);
        const float tap4 = readFractionalDelay (right, length, w,
                                                (15.0f + 15.0f * s + 0.72f * swing * fastSine (p2 + 0.73 + offset)) * samplesPerMs);

        const float xL = outL[i];
        const float xR = outR[i];
        left[w] = (1.0f - cross) * xL + cross * xR;
        right[w] = (1.0f - cross) * xR + cross * xL;
        w = w + 1 < length ? w + 1 : 0;

        const float wetL = 0.62f * tap1 + 0.38f * tap3;
        const float wetR = 0.62f * tap2 + 0.38f * tap4;

        filters[2] += (wetL - filters[2]) * cA;
        filters[3] += (wetR - filters[3]) * cA;
        filters[0] += (wetL - filters[2] - filters[0]) * cB;
        filters[1] += (wetR - filters[3] - filters[1]) * cB;

        const float mid = 0.42f * (filters[0] + filters[1]) / 2.0f;
        const float side = (filters[0] - filters[1]) / 2.0f * (1.0f + 1.25f * s);

        const float wet = clampValue (wetMix, 0.0f, 0.62f);
        outL[i] = xL * (1.0f - wet) + floatTanh (1.08f * (mid + side)) * wet;
        outR[i] = xR * (1.0f - wet) + floatTanh (1.08f * (mid - side)) * wet;

        const float rate = settings[0] < 0.01f ? 0.01f : std::min (settings[0], 1.2f);
        p1 = advancePhase (p1, effectPhaseStep (rate, sampleRate));
        p2 = advancePhase (p2, effectPhaseStep (rate * (0.43f + 0.24f * s), sampleRate));
    }

    engine.dimensionSettings = settings;
    engine.dimensionWetMix = wetMix;
    engine.dimensionPhases = { p1, p2 };
    engine.dimensionWriteIndex = w;
    engine.dimensionFilterStates = filters;
    flushInaudibleStates (engine.dimensionFilterStates);

    if (! controls.dimensionRuns && engine.dimensionWetMix <= 0.0001f)
    {
        std::fill (leftLine.begin(), leftLine.end(), 0.0f);
        std::fill (rightLine.begin(), rightLine.end(), 0.0f);
        engine.dimensionWriteIndex = 0;
        engine.dimensionFilterStates = {};
    }

    return true;
}
