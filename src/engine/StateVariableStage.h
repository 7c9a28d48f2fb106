#pragma once

#include "engine/ColumnGather.h"
#include "engine/FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// The framework's TPT state-variable filter (juce::dsp::StateVariableTPTFilter<float>) for
// one channel, step for step and so bit for bit: the same coefficients from the same double
// expressions, the same float steps. Its coefficients and states are its own members rather
// than behind the framework's interface and a heap vector, so that the filter section can
// run the stage of every voice in one loop (processStages).
class StateVariableStage
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    StateVariableStage() noexcept { update(); }

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        sampleRate = spec.sampleRate;
        reset();
        update();
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void setCutoffFrequency (float newCutoffHz) noexcept
    {
        cutoffFrequency = newCutoffHz;
        update();
    }
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }
    float getResonance() const noexcept { return resonance; }

    // Both setters' work with one update, where both values move.
    void setCutoffFrequencyAndResonance (float newCutoffHz, float newResonance) noexcept
    {
        cutoffFrequency = newCutoffHz;
        resonance = newResonance;
        update();
    }

    // setCutoffFrequencyAndResonance for count stages (at most maxStages) at once. The
    // coefficients are a function of the two values and the rate alone, so a stage whose
    // values did not move gets the ones it holds. The tangents are taken in one pass.
    [[gnu::always_inline]] static void retuneStages (StateVariableStage* const* stages, const float* cutoffs,
                                                     const float* resonances, int count) noexcept
    {
        double angles[maxStages];
        float g[maxStages];
        for (int n = 0; n < count; ++n)
            angles[n] = angleOf (cutoffs[n], stages[n]->sampleRate);
        quorind::fastmath::detail::tangentsRoundedToFloat (angles, g, count);
        for (int n = 0; n < count; ++n)
        {
            auto& stage = *stages[n];
            stage.cutoffFrequency = cutoffs[n];
            stage.resonance = resonances[n];
            stage.setCoefficients (g[n]);
        }
    }

    float processSample (float input) noexcept
    {
        StateVariableStage* const self[] { this };
        float output;
        processStages (self, &input, &output, 1);
        return output;
    }

    // The most stages processStages takes at once.
    static constexpr int maxStages = 16;

    // One sample of count stages (at most maxStages, each with its own coefficients, states
    // and type): outputs[n] from inputs[n] through *stages[n]. Every lane forms all three
    // outputs and selects its type's, so the loop has no branch and vectorises across the
    // stages. Always inlined, so a caller built for a wider instruction set gets its own copy.
    [[gnu::always_inline]] static void processStages (StateVariableStage* const* stages, const float* inputs,
                                                      float* outputs, int count) noexcept
    {
        float g[maxStages], h[maxStages], r2[maxStages], s1[maxStages], s2[maxStages];
        int band[maxStages], high[maxStages];
        using quorind::gatherIntoColumn;
        gatherIntoColumn (count, [stages] (int n) { return stages[n]->g; }, g);
        gatherIntoColumn (count, [stages] (int n) { return stages[n]->h; }, h);
        gatherIntoColumn (count, [stages] (int n) { return stages[n]->R2; }, r2);
        gatherIntoColumn (count, [stages] (int n) { return stages[n]->s1; }, s1);
        gatherIntoColumn (count, [stages] (int n) { return stages[n]->s2; }, s2);
        // The framework returns the low-pass for any type it does not name.
        gatherIntoColumn (count, [stages] (int n) { return (int) (stages[n]->type == Type::bandpass); }, band);
        gatherIntoColumn (count, [stages] (int n) { return (int) (stages[n]->type == Type::highpass); }, high);

        for (int n = 0; n < count; ++n)
        {
            const float yHP = h[n] * (inputs[n] - s1[n] * (g[n] + r2[n]) - s2[n]);
            const float yBP = yHP * g[n] + s1[n];
            s1[n] = yHP * g[n] + yBP;
            const float yLP = yBP * g[n] + s2[n];
            s2[n] = yBP * g[n] + yLP;
            outputs[n] = band[n] != 0 ? yBP : high[n] != 0 ? yHP : yLP;
        }

        for (int n = 0; n < count; ++n)
        {
            stages[n]->s1 = s1[n];
            stages[n]->s2 = s2[n];
        }
    }

private:
    // The framework's update(), expression for expression.
    void update() noexcept { setCoefficients (static_cast<float> (std::tan (angleOf (cutoffFrequency, sampleRate)))); }

    static double angleOf (float cutoffHz, double rate) noexcept
    {
        return juce::MathConstants<double>::pi * cutoffHz / rate;
    }

    // The rest of update() from g, (float) tan (angleOf (cutoffFrequency, sampleRate)).
    void setCoefficients (float newG) noexcept
    {
        g = newG;
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffFrequency = static_cast<float> (1000.0), resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
