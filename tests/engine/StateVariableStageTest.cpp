#include "engine/EngineMath.h"
#include "engine/StateVariableStage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using Type = juce::dsp::StateVariableTPTFilterType;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

// The stage stands in for the framework's filter: sample for sample the same bits, for
// each type, through retuning (cutoff and resonance, one by one or together, as the filter
// section does every refresh), a reset and sample rates from 22.05 to 192 kHz.
TEST (StateVariableStage, GivesTheFrameworkFiltersBitsForEveryTypeAndTuning)
{
    for (const auto type : { Type::lowpass, Type::bandpass, Type::highpass })
        for (const double rate : { 22050.0, 48000.0, 192000.0 })
        {
            StateVariableStage stage;
            juce::dsp::StateVariableTPTFilter<float> framework;
            const juce::dsp::ProcessSpec spec { rate, 64, 1 };
            stage.prepare (spec);
            framework.prepare (spec);
            stage.setType (type);
            framework.setType (type);

            std::uint32_t noise = 0x13579BDFu;
            for (int i = 0; i < 3000; ++i)
            {
                if (i % 7 == 0)
                {
                    const float cutoff = 30.0f + (float) ((i * 37) % 9000);
                    const float resonance = 0.01f + 0.002f * (float) (i % 1000);
                    // The retunings take turns: both setters, the combined setter, and
                    // the several-stage retune with this one stage.
                    if (i % 21 == 0)
                    {
                        stage.setCutoffFrequency (cutoff);
                        stage.setResonance (resonance);
                    }
                    else if (i % 21 == 7)
                    {
                        stage.setCutoffFrequencyAndResonance (cutoff, resonance);
                    }
                    else
                    {
                        StateVariableStage* const self[] { &stage };
                        StateVariableStage::retuneStages (self, &cutoff, &resonance, 1);
                    }
                    framework.setCutoffFrequency (cutoff);
                    framework.setResonance (resonance);
                }
                if (i == 1500)
                {
                    stage.reset();
                    framework.reset();
                }

                const float x = 1.5f * quorind::xorshiftNoise (noise);
                const float expected = framework.processSample (0, x);
                ASSERT_TRUE (sameBits (stage.processSample (x), expected))
                    << "type " << (int) type << ", rate " << rate << ", sample " << i;
            }
        }
}

// Stages of different types and tunings in one call each keep to their own filter, also
// when they are retuned together (every stage's values moving, or only some).
TEST (StateVariableStage, StagesTakenTogetherEachFollowTheirOwnFilter)
{
    constexpr int count = StateVariableStage::maxStages;
    std::vector<StateVariableStage> stages ((size_t) count), alone ((size_t) count);
    std::array<StateVariableStage*, count> pointers;
    for (int n = 0; n < count; ++n)
    {
        auto& stage = stages[(size_t) n];
        stage.prepare ({ 48000.0, 64, 1 });
        stage.setType (n % 3 == 0 ? Type::lowpass : n % 3 == 1 ? Type::bandpass : Type::highpass);
        stage.setCutoffFrequency (100.0f + 700.0f * (float) n);
        stage.setResonance (0.3f + 0.1f * (float) n);
        alone[(size_t) n] = stage;
        pointers[(size_t) n] = &stage;
    }

    std::uint32_t noise = 0x2468ACE1u;
    for (int i = 0; i < 500; ++i)
    {
        std::array<float, count> inputs, outputs;
        for (auto& x : inputs)
            x = quorind::xorshiftNoise (noise);
        // Fewer stages on some samples: the lanes past the count stand still.
        const int taken = i % 5 == 0 ? count - 3 : count;
        if (i % 25 == 3)
        {
            std::array<float, count> cutoffs, resonances;
            for (int n = 0; n < taken; ++n)
            {
                auto& stage = alone[(size_t) n];
                // Every third stage keeps its values.
                cutoffs[(size_t) n] = n % 3 == 2 ? stage.getCutoffFrequency() : 40.0f + (float) ((i * 53 + n * 811) % 21000);
                resonances[(size_t) n] = n % 3 == 2 ? stage.getResonance() : 0.02f + 0.003f * (float) ((i + 7 * n) % 700);
                stage.setCutoffFrequencyAndResonance (cutoffs[(size_t) n], resonances[(size_t) n]);
            }
            StateVariableStage::retuneStages (pointers.data(), cutoffs.data(), resonances.data(), taken);
        }
        StateVariableStage::processStages (pointers.data(), inputs.data(), outputs.data(), taken);
        for (int n = 0; n < taken; ++n)
            ASSERT_TRUE (sameBits (outputs[(size_t) n], alone[(size_t) n].processSample (inputs[(size_t) n])))
                << "stage " << n << ", sample " << i;
    }
}
