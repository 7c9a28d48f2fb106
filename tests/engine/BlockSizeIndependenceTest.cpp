#include "engine/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct NoteEvent
{
    int sample;
    int key;
    bool on;
};

// Overlapping notes on a 4096-sample grid, so that every block length starts each stage
// in the same sample, and no silence until the last release.
const std::vector<NoteEvent> phrase {
    { 4096, 48, true }, { 12288, 55, true }, { 24576, 60, true }, { 73728, 48, false },
    { 94208, 55, false }, { 102400, 64, true }, { 114688, 60, false }, { 143360, 64, false },
};
constexpr int renderLength = 47 * 4096; // about 4 s at 48 kHz

class BlockSizeIndependenceTest : public EffectChainHarness
{
protected:
    // The phrase through a fresh engine at one block length, straight through the engine
    // so that the hand-made sound keeps the effects the safety step would switch off.
    std::vector<float> render (const PresetData& sound, int blockLength)
    {
        auto& engine = engineOf (makeHost (rate));
        const auto context = contextFor (sound, performanceFull);
        engine.prepare (context, 1, blockLength);

        std::vector<float> out;
        out.reserve ((size_t) renderLength * 2);
        juce::AudioBuffer<float> buffer (2, blockLength);
        juce::MidiBuffer midi;

        for (int start = 0; start < renderLength; start += blockLength)
        {
            midi.clear();
            for (const auto& note : phrase)
                if (note.sample >= start && note.sample < start + blockLength)
                {
                    const juce::uint8 bytes[] { (juce::uint8) (note.on ? 0x90 : 0x80), (juce::uint8) note.key,
                                                (juce::uint8) (note.on ? 100 : 0) };
                    midi.addEvent (bytes, 3, note.sample - start);
                }

            const juce::ScopedNoDenormals noDenormals;
            engine.processBlock (buffer, midi, context, 1.0f);
            for (int i = 0; i < blockLength; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    out.push_back (buffer.getSample (channel, i));
        }

        return out;
    }

    // The RMS of the difference over the RMS of the reference.
    static double relativeDifference (const std::vector<float>& output, const std::vector<float>& reference)
    {
        double difference = 0.0, level = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            const double d = (double) output[i] - (double) reference[i];
            difference += d * d;
            level += (double) reference[i] * (double) reference[i];
        }
        return std::sqrt (difference / level);
    }
};
} // namespace

// A bounce at any host block length sounds like playback at 512-sample blocks. With every
// effect on, the output may differ from 512 by what the voices alone differ (nothing
// here) plus the chain's own per-block decisions: a stage starts or stops in the block
// where its level crosses a threshold, and the chorus holds its mix over each block.
// Stepping a fade once per block with a per-sample rate made this 3 to 17 %.
TEST_F (BlockSizeIndependenceTest, EveryEffectOnDiffersFrom512NoMoreThanTheVoicesDo)
{
    constexpr double perBlockDecisions = 0.01;
    const auto withEffects = soundWithEveryEffect();
    const auto withoutEffects = soundWithoutEffects();

    const auto referenceWith = render (withEffects, 512);
    const auto referenceWithout = render (withoutEffects, 512);
    ASSERT_EQ (relativeDifference (render (withEffects, 512), referenceWith), 0.0);

    for (const int blockLength : { 32, 64, 256, 1024, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockLength));
        const double effectsOff = relativeDifference (render (withoutEffects, blockLength), referenceWithout);
        const double effectsOn = relativeDifference (render (withEffects, blockLength), referenceWith);

        EXPECT_LT (effectsOff, 1.0e-4);
        EXPECT_LE (effectsOn, effectsOff + perBlockDecisions);
    }
}
