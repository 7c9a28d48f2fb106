#include "engine/Ensemble.h"

#include "engine/EffectHelpers.h"
#include "engine/QuorindEngine.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

bool processEnsemble (QuorindEngine& engine, const EngineContext& context, juce::AudioBuffer<float>& buffer,
                      const EffectBlockControls& controls) noexcept
{
    if (controls.ensembleIdle)
        return false;

    auto& leftLine = engine.ensembleLines[0];
    auto& rightLine = engine.ensembleLines[1];
    const auto length = (int) leftLine.size();

    if (rightLine.size() != leftLine.size() || length < 8)
        return false;
    if (! (controls.ensembleWet > 0.0001f || engine.ensembleWetMix > 0.0001f))
        return false;

    const double sampleRate = std::max (context.sampleRate, 1.0);
    const float samplesPerMs = 0.001f * (float) sampleRate;
    const float c18 = onePoleCoefficient (18.0, sampleRate);
    const float cOut = onePoleCoefficient (11500.0, sampleRate);

    const std::array<float, 4> targets { controls.ensembleRate, controls.ensembleDepth, controls.ensembleSpread,
                                         controls.ensembleWet };
    std::array<float, 4> smoothed { engine.ensembleSettings[0], engine.ensembleSettings[1],
                                    engine.ensembleSettings[2], engine.ensembleWetMix };

    float* left = leftLine.data();
    float* right = rightLine.data();
    int w = engine.ensembleWriteIndex;
    double p1 = engine.ensemblePhases[0];
    double p2 = engine.ensemblePhases[1];
    float filterL = engine.ensembleFilterStates[0];
    float filterR = engine.ensembleFilterStates[1];

    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t k = 0; k < smoothed.size(); ++k)
            smoothed[k] += (targets[k] - smoothed[k]) * c18;

        const float s = clamp01 (smoothed[2]);
        const float d = clamp01 (smoothed[1]);
        const float cross = 0.025f + 0.075f * s;
        const float nearBase = 8.5f + 3.5f * s;
        const float nearSwing = 0.8f + 4.2f * d;
        const float farBase = 15.0f + 6.0f * s;
        const float farSwing = 1.2f + 6.0f * d;
        const double offsetA = (0.42f + 0.46f * s) * piF;
        const double offsetC = (0.58f + 0.34f * s) * piF;

        const float tapA = readFractionalDelay (left, length, w, (nearBase + nearSwing * fastSine (p1)) * samplesPerMs);
        const float tapB = readFractionalDelay (right, length, w, (nearBase + nearSwing * fastSine (p1 + offsetA)) * samplesPerMs);
        const float tapC = readFractionalDelay (left, length, w, (farBase + farSwing * fastSine (p2 + 1.17)) * samplesPerMs);
        const float tapD = readFractionalDelay (right, length, w,
                                                (farBase + farSwing * fastSine (p2 + 1.17 + offsetC)) * samplesPerMs);

        const float xL = outL[i];
        const float xR = outR[i];
        left[w] = (1.0f - cross) * xL + cross * xR;
        right[w] = (1.0f - cross) * xR + cross * xL;
        w = w + 1 < length ? w + 1 : 0;

        const float wetL = 0.58f * tapA + 0.42f * tapC;
        const float wetR = 0.58f * tapB + 0.42f * tapD;
        const float mid = (wetL + wetR) / 2.0f;
        const float side = (wetL - wetR) / 2.0f * (1.0f + 0.72f * s);

        filterL += (mid + side - filterL) * cOut;
        filterR += (mid - side - filterR) * cOut;

        const float yL = 0.94f * floatTanh (1.08f * filterL);
        const float yR = 0.94f * floatTanh (1.08f * filterR);
        const float wet = clampValue (smoothed[3], 0.0f, 0.72f);
        outL[i] = xL * (1.0f - wet) + yL * wet;
        outR[i] = xR * (1.0f - wet) + yR * wet;

        const float rate = smoothed[0] < 0.01f ? 0.01f : std::min (smoothed[0], 1.2f);
        p1 = advancePhase (p1, effectPhaseStep (rate, sampleRate));
        p2 = advancePhase (p2, effectPhaseStep (rate * (0.61f + 0.22f * s), sampleRate));
    }

    engine.ensembleSettings = { smoothed[0], smoothed[1], smoothed[2] };
    engine.ensembleWetMix = smoothed[3];
    engine.ensemblePhases = { p1, p2 };
    engine.ensembleWriteIndex = w;
    engine.ensembleFilterStates = { filterL, filterR };
    flushInaudibleStates (engine.ensembleFilterStates);

    if (! controls.ensembleRuns && engine.ensembleWetMix <= 0.0001f)
    {
        std::fill (leftLine.begin(), leftLine.end(), 0.0f);
        std::fill (rightLine.begin(), rightLine.end(), 0.0f);
        engine.ensembleWriteIndex = 0;
        engine.ensembleFilterStates = {};
    }

    return true;
}
