#include "engine/EngineTestSupport.h"

class PreparationTest : public EngineHostTest
{
protected:
    QuorindHalvoAudioProcessor& processor()
    {
        if (host == nullptr)
            host = &makeHost();
        return host->getQuorindProcessor();
    }

    OfflineHost* host = nullptr;
};

TEST_F (PreparationTest, ANonPositiveRateRunsTheEngineAt44100)
{
    processor().prepareToPlay (0.0, 512);
    EXPECT_EQ (processor().currentSampleRate, 44100.0);
    EXPECT_FALSE (processor().presetApplyPending.load());
    EXPECT_EQ (processor().currentSound.seed, processor().pendingPresetSeed.load());
}

TEST_F (PreparationTest, EffectLinesFollowTheRateAndTheBlockSize)
{
    struct SizeCase { double rate; int block; size_t ensemble, dimension, preDelay; };

    for (const auto& sizeCase : { SizeCase { 44100.0, 512, 3536, 3977, 52920 },
                                  SizeCase { 44100.0, 4096, 16384, 16384, 52920 },
                                  SizeCase { 48000.0, 256, 3848, 4328, 57600 } })
    {
        processor().prepareToPlay (sizeCase.rate, sizeCase.block);
        const auto& engine = processor().engine;

        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ (engine.ensemble.delay.lines[(size_t) side].size(), sizeCase.ensemble);
            EXPECT_EQ (engine.dimension.delay.lines[(size_t) side].size(), sizeCase.dimension);
            EXPECT_EQ (engine.reverb.preLines[(size_t) side].size(), sizeCase.preDelay);
        }
        EXPECT_EQ (engine.effectScratchBuffer.getNumChannels(), 2);
        EXPECT_GE (engine.effectScratchBuffer.getNumSamples(), sizeCase.block);
    }
}

TEST_F (PreparationTest, APreparationKeepsLinesOfTheRightSizeAndAReleaseEmptiesThem)
{
    auto& engine = processor().engine;
    processor().prepareToPlay (44100.0, 512);
    engine.ensemble.delay.lines[0][5] = 0.5f;
    engine.dimension.delay.lines[1][7] = -0.5f;
    engine.reverb.preLines[0][9] = 0.25f;
    engine.ensemble.delay.writeIndex = 11;
    engine.reverb.preWriteIndex = 13;

    processor().prepareToPlay (44100.0, 512);
    EXPECT_EQ (engine.ensemble.delay.lines[0][5], 0.5f);
    EXPECT_EQ (engine.dimension.delay.lines[1][7], -0.5f);
    EXPECT_EQ (engine.reverb.preLines[0][9], 0.25f);
    EXPECT_EQ (engine.ensemble.delay.writeIndex, 0);
    EXPECT_EQ (engine.reverb.preWriteIndex, 13); // reset only when resized

    processor().releaseResources();
    EXPECT_TRUE (engine.ensemble.delay.lines[0].empty());
    EXPECT_TRUE (engine.dimension.delay.lines[1].empty());
    EXPECT_TRUE (engine.reverb.preLines[0].empty());
    EXPECT_EQ (engine.effectiveUnisonVoices, 1);

    processor().prepareToPlay (44100.0, 512);
    EXPECT_EQ (engine.ensemble.delay.lines[0][5], 0.0f);
    EXPECT_EQ (engine.dimension.delay.lines[1][7], 0.0f);
    EXPECT_EQ (engine.reverb.preLines[0][9], 0.0f);
    EXPECT_EQ (engine.reverb.preWriteIndex, 0);
}

TEST_F (PreparationTest, PreparationResetsVoicesAndCountsAndPushesTheFilters)
{
    auto& engine = processor().engine;
    processor().prepareToPlay (48000.0, 256);
    host->prepare();
    renderBlock (*host, { noteOnAt (0, 60), noteOnAt (0, 64) });
    ASSERT_EQ (activeVoices (*host), 2);

    processor().prepareToPlay (48000.0, 256);
    EXPECT_EQ (activeVoices (*host), 0);
    EXPECT_EQ (engine.heldNoteCounts[60], 0);

    const auto& sound = processor().currentSound;
    for (const auto& voice : engine.voices)
    {
        EXPECT_EQ (voice.filter1.getCutoffFrequency(), sound.cutoff);
        EXPECT_EQ (voice.filter2.getResonance(), std::max (sound.resonance, 0.01f));
    }
}
