#include "engine/EngineTestSupport.h"
#include "support/GuardedThread.h"

#include <cmath>
#include <cstdio>
#include <limits>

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

// A host may ask for any rate and block size. Sizes are taken in 64 bits and held to sane
// bounds: no size overflows, nothing huge is allocated, and a short block still plays.
// A rate too low to run at is taken as no rate at all; the lowest that runs still plays
// held notes block after block, finite and without stalling.
TEST_F (PreparationTest, AnyRateAndBlockSizePrepareSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const double smallestDenormal = std::numeric_limits<double>::denorm_min();
    const double belowTheLowest = std::nextafter (QuorindEngine::lowestSampleRate, 0.0);
    const int largestInt = std::numeric_limits<int>::max();

    struct ExtremeCase { double rate; int block; double expectedRate; };
    const ExtremeCase cases[] {
        { 1309442.0, 512, 1309442.0 },       // rate times a reverb tuning passes the int range
        { 48000.0, largestInt, 48000.0 },
        { 48000.0, 536870912, 48000.0 },     // four blocks pass the int range
        { 1309442.0, largestInt, 1309442.0 },
        { 1.0e12, 64, QuorindEngine::highestSampleRate },
        { infinity, 64, QuorindEngine::highestSampleRate },
        { nan, 64, 44100.0 },
        { -48000.0, 64, 44100.0 },
        { 1.0e-9, 64, 44100.0 },             // the chorus's oscillator would never unwind its phase
        { 1.0e-6, 64, 44100.0 },
        { 0.5, 64, 44100.0 },
        { belowTheLowest, 64, 44100.0 },
        { 1.0e-100, 64, 44100.0 },           // phase steps past every integer type
        { 1.0e-300, 64, 44100.0 },
        { smallestDenormal, 64, 44100.0 },   // one over it is infinite
        { 1.0, 1, 1.0 },
        { 1.0, 64, 1.0 },
        { 8.0, 64, 8.0 },
        { 200.0, 33, 200.0 },
        { 8000.0, 0, 8000.0 },
        { 44100.0, -7, 44100.0 },
    };

    for (const auto& c : cases)
    {
        char label[64];
        std::snprintf (label, sizeof (label), "rate %g, block %d", c.rate, c.block);
        SCOPED_TRACE (label);
        auto& processor = makeHost().getQuorindProcessor();
        processor.prepareToPlay (c.rate, c.block);
        EXPECT_EQ (processor.currentSampleRate, c.expectedRate);

        const auto& engine = processor.engine;
        EXPECT_LE (engine.effectScratchBuffer.getNumSamples(), QuorindEngine::longestPreparedBlock);
        for (const auto* lines : { &engine.ensemble.delay.lines, &engine.dimension.delay.lines, &engine.reverb.preLines })
            EXPECT_LE ((*lines)[0].size(), (size_t) (1.2 * QuorindEngine::highestSampleRate));

        // The processor clears the MIDI after the first block, so the notes are held after it.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (const auto& event : { noteOnAt (0, 48), noteOnAt (0, 60), noteOnAt (3, 67) })
            midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.position);

        int firstBlockNotFinite = -1;
        runGuardedOnThread (label, 8 * 1024 * 1024, hangGuardSeconds, [&]
        {
            for (int block = 0; block < 50 && firstBlockNotFinite < 0; ++block)
            {
                processor.processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            firstBlockNotFinite = block;
            }
        });
        EXPECT_EQ (firstBlockNotFinite, -1);
        processor.releaseResources();
    }
}

// A block longer than the stages are prepared for goes through them in runs, so the
// effects that need the scratch buffer still play across it.
TEST_F (PreparationTest, ABlockPastThePreparedBoundPlaysInRuns)
{
    auto& p = processor();
    const int length = QuorindEngine::longestPreparedBlock + 3000;
    p.prepareToPlay (48000.0, std::numeric_limits<int>::max());
    ASSERT_EQ (p.engine.effectScratchBuffer.getNumSamples(), QuorindEngine::longestPreparedBlock);

    juce::AudioBuffer<float> buffer (2, length);
    juce::MidiBuffer midi;
    for (const auto& event : { noteOnAt (0, 60), noteOffAt (2000, 60) })
        midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.position);
    p.processBlock (buffer, midi);

    float lastRunPeak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        lastRunPeak = std::max (lastRunPeak, buffer.getMagnitude (channel, QuorindEngine::longestPreparedBlock, 3000));
    EXPECT_GT (p.engine.reverb.tailLevel, 0.0f) << "the full reverb ran on the last run";
    EXPECT_GT (lastRunPeak, 0.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}
