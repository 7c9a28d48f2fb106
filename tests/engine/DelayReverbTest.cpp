/*
 * Drives the delay and reverb stages of the effect chain through the shared test harness and
 * checks their output block by block. respond() feeds one stereo impulse followed by silent
 * blocks, and folds every processed block into an ImpulseResponse summary of finiteness, peaks and
 * the first echo's position. Most tests set delay or reverb fields on a preset, call prepareFor,
 * then runChain, and afterwards read the engine's delay and reverb state directly.
 */
#include "engine/EffectTestSupport.h"

#include "engine/EngineMath.h"
#include "engine/QuorindEngine.h"
#include "engine/ReverbStage.h"

// Adds impulse-response helpers to the effect chain harness. blockSize, rate and the block helpers
// used below come from that base.
class DelayReverbTest : public EffectChainHarness
{
protected:
    // An impulse on the left (full scale) and the right (half), then silence.
    static juce::AudioBuffer<float> impulseBlock()
    {
        auto buffer = silentBlock (2);
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 0.5f);
        return buffer;
    }

    // Summary of one impulse run. The defaults are what a run with no output leaves behind, so a
    // firstWetSample of -1 means no echo ever appeared.
    struct ImpulseResponse
    {
        bool finite = true;
        float largest = 0.0f;
        float largestAfterImpulse = 0.0f; // every sample but the impulse's own
        int firstWetSample = -1;          // first non-zero sample after the impulse
    };

    // Prepares the chain for the sound in the given mode, then runs `blocks` blocks: the first
    // carries the impulse and the rest are silent. Each processed block is folded into the
    // summary. Both channels are read, so buffers must have two.
    ImpulseResponse respond (const PresetData& sound, int mode, int blocks)
    {
        prepareFor (sound, mode);
        ImpulseResponse response;

        for (int block = 0; block < blocks; ++block)
        {
            auto buffer = block == 0 ? impulseBlock() : silentBlock (2);
            runChain (buffer, sound, mode);

            // Once any block holds a non-finite sample, finite stays false for the rest of the
            // run.
            response.finite = response.finite && allFinite (buffer);
            response.largest = std::max (response.largest, largestMagnitude (buffer));

            // In block 0 the scan starts at sample 1, so the impulse's own sample never counts as
            // an echo.
            for (int i = block == 0 ? 1 : 0; i < blockSize; ++i)
            {
                const float magnitude = std::max (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i)));
                response.largestAfterImpulse = std::max (response.largestAfterImpulse, magnitude);
                // The position is counted from the start of the run: sample 10 of block 2 is 2 ×
                // blockSize + 10.
                if (magnitude != 0.0f && response.firstWetSample < 0)
                    response.firstWetSample = block * blockSize + i;
            }
        }

        return response;
    }
};

//==============================================================================
TEST_F (DelayReverbTest, EveryDelayCharacterStaysFiniteAndBoundedOnAnImpulse)
{
    // The shorter of the two lines gives the first echo.
    const float shorterLine[] { 0.97f, 0.995f, 1.0f, 0.82f, 0.75f, 0.93f };

    for (int type = 0; type < 6; ++type)
    {
        // Expected first echo in samples: the 0.05 s delay time scaled by the type's entry. Type 3
        // gives 0.05 × 0.82 = 0.041 s worth of samples at the harness rate.
        const double echoSamples = 0.05 * rate * shorterLine[type];
        SCOPED_TRACE ("delay type " + std::to_string (type));
        auto sound = soundWithoutEffects();
        sound.delayEnabled = true;
        sound.delayType = type;
        sound.delayTime = 0.05f;
        sound.delayFeedback = 1.0f; // held at the character's limit
        sound.delayMix = 1.0f;      // held at 0.7

        // About three seconds of blocks, integer-divided so the run stops on a whole block.
        const auto response = respond (sound, performanceFull, (int) (3.0 * rate) / blockSize);
        EXPECT_TRUE (response.finite);
        EXPECT_LE (response.largest, 2.0f);
        EXPECT_GT (response.largestAfterImpulse, 0.01f);
        // The first echo must land within 1% of the expected sample position.
        EXPECT_NEAR (response.firstWetSample, echoSamples, 0.01 * echoSamples);
    }
}

TEST_F (DelayReverbTest, PingPongFeedsBothInputsHalvedIntoTheFirstLineOnly)
{
    auto sound = soundWithoutEffects();
    sound.delayEnabled = true;
    // Type 2 is the ping-pong character named in the test. With no feedback, only the first pass
    // through the lines can be heard.
    sound.delayType = 2;
    sound.delayTime = 0.02f;
    sound.delayFeedback = 0.0f;
    sound.delayMix = 0.5f;
    prepareFor (sound);

    // With no feedback both outputs come from line 1: mid and side are equal halves.
    auto buffer = silentBlock (2);
    buffer.setSample (0, 0, 1.0f);
    runChain (buffer, sound, performanceFull);
    for (int block = 0; block < 4; ++block)
    {
        auto next = silentBlock (2);
        runChain (next, sound, performanceFull);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (next.getSample (1, i), 0.0f);
        // The first block holding anything is the echo; its left peak is checked and the test ends
        // there.
        if (largestMagnitude (next) > 0.0f)
        {
            // The expected peak is 0.5 × tanh(0.5), about 0.231, within 0.01.
            EXPECT_NEAR (next.getMagnitude (0, 0, blockSize), 0.5f * std::tanh (0.5f), 0.01f);
            return;
        }
    }
    // Reached only when four blocks after the impulse brought no echo.
    FAIL() << "no echo";
}

TEST_F (DelayReverbTest, SwitchingTheDelayOffClearsItsLinesInTheSameBlock)
{
    auto sound = soundWithoutEffects();
    sound.delayEnabled = true;
    sound.delayTime = 0.05f;
    sound.delayFeedback = 0.6f;
    sound.delayMix = 0.5f;
    prepareFor (sound);

    auto buffer = noiseBlock (2, 0.5f);
    runChain (buffer, sound, performanceFull);
    // One block of noise must leave the delay running with a non-zero tail estimate, so the
    // switch-off has something to clear.
    EXPECT_TRUE (engine().delay.active);
    EXPECT_GT (engine().delay.tailLevel, 0.0f);

    sound.delayEnabled = false;
    auto silent = silentBlock (2);
    // The switch-off must act within this single block: the stage inactive, the tail estimate zero
    // and the output exactly silent.
    runChain (silent, sound, performanceFull);
    EXPECT_FALSE (engine().delay.active);
    EXPECT_EQ (engine().delay.tailLevel, 0.0f);
    EXPECT_TRUE (isExactlySilent (silent));

    // Back on, the old echoes are gone.
    sound.delayEnabled = true;
    // Twenty silent blocks with the delay back on must stay exactly silent. That shows the lines
    // were emptied, not just muted.
    for (int block = 0; block < 20; ++block)
    {
        auto next = silentBlock (2);
        runChain (next, sound, performanceFull);
        ASSERT_TRUE (isExactlySilent (next));
    }
}

TEST_F (DelayReverbTest, AMonoBufferHearsTheDelayOnItsOneChannel)
{
    auto sound = soundWithoutEffects();
    sound.delayEnabled = true;
    sound.delayTime = 0.02f;
    sound.delayFeedback = 0.3f;
    sound.delayMix = 0.5f;
    prepareFor (sound);

    // A one-channel buffer with an impulse; an echo above 0.1 must appear on that channel within
    // the next eight blocks.
    auto buffer = silentBlock (1);
    buffer.setSample (0, 0, 1.0f);
    runChain (buffer, sound, performanceFull);
    float echo = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        auto next = silentBlock (1);
        runChain (next, sound, performanceFull);
        echo = std::max (echo, largestMagnitude (next));
    }
    EXPECT_GT (echo, 0.1f);
}

//==============================================================================
TEST_F (DelayReverbTest, EveryReverbCharacterStaysFiniteAndBoundedOnAnImpulseInEveryForm)
{
    // Every reverb type runs in each of the three listed performance modes, 18 runs in all.
    for (const int mode : { performanceFull, performanceCpuSaver, performanceUltraSaver })
        for (int type = 0; type < 6; ++type)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", reverb type " + std::to_string (type));
            auto sound = soundWithoutEffects();
            sound.reverb = true;
            sound.reverbType = type;
            sound.reverbAmount = 1.0f;
            sound.reverbMix = 1.0f;
            sound.reverbSize = 1.0f;
            sound.reverbDamp = 0.0f;

            const auto response = respond (sound, mode, (int) (2.0 * rate) / blockSize);
            EXPECT_TRUE (response.finite);
            // The peak may reach 1.5 at most, and something above 0.0001 must follow the impulse.
            EXPECT_LE (response.largest, 1.5f);
            EXPECT_GT (response.largestAfterImpulse, 0.0001f);
        }
}

TEST_F (DelayReverbTest, ThePlateShapingHoldsAFullScaleInputBelow094)
{
    auto sound = soundWithoutEffects();
    sound.reverb = true;
    // Type 3 is the plate character named in the test.
    sound.reverbType = 3;
    sound.reverbAmount = 1.0f;
    sound.reverbMix = 1.0f; // wet held at 0.76
    sound.reverbSize = 1.0f;
    prepareFor (sound);

    for (int block = 0; block < 40; ++block)
    {
        auto buffer = noiseBlock (2, 1.0f);
        // A second noiseBlock call serves as the dry reference. The subtraction below assumes it
        // returns the same samples that went into the processed block.
        const auto dry = noiseBlock (2, 1.0f);
        runChain (buffer, sound, performanceFull);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                // At the 0.76 wet mix the dry share is 1 - 0.76 = 0.24 of the input; removing it
                // leaves the wet part.
                const float wetPart = buffer.getSample (channel, i) - dry.getSample (channel, i) * (1.0f - 0.76f);
                // The wet part may not exceed 0.94 × 0.76 ≈ 0.714, plus a little float slack.
                ASSERT_LE (std::abs (wetPart), 0.94f * 0.76f + 1.0e-5f);
            }
    }
}

TEST_F (DelayReverbTest, SwitchingTheReverbOffCutsItInTheNextBlock)
{
    auto sound = soundWithoutEffects();
    sound.reverb = true;
    sound.reverbType = 4;
    sound.reverbAmount = 0.8f;
    sound.reverbMix = 0.5f;
    prepareFor (sound);

    for (int block = 0; block < 8; ++block)
    {
        auto buffer = noiseBlock (2, 0.5f);
        runChain (buffer, sound, performanceFull);
    }
    // Eight blocks of noise leave the reverb running with a tail, so the next block's switch-off
    // has something to cut.
    ASSERT_TRUE (engine().reverb.active);
    ASSERT_GT (engine().reverb.tailLevel, 0.0f);

    sound.reverb = false;
    auto buffer = silentBlock (2);
    // One silent block with the reverb off must come out exactly silent, with the stage inactive
    // and the tail estimate at zero.
    runChain (buffer, sound, performanceFull);
    EXPECT_TRUE (isExactlySilent (buffer));
    EXPECT_FALSE (engine().reverb.active);
    EXPECT_EQ (engine().reverb.tailLevel, 0.0f);
    // Every pre-delay line must already be zeroed after that same block.
    for (const auto& line : engine().reverb.preLines)
        EXPECT_TRUE (std::all_of (line.begin(), line.end(), [] (float x) { return x == 0.0f; }));

    // Switched on again in silence, nothing rings.
    sound.reverb = true;
    auto again = silentBlock (2);
    runChain (again, sound, performanceFull);
    // Turned straight back on, the cleared stage must give nothing from silence.
    EXPECT_TRUE (isExactlySilent (again));
}

TEST_F (DelayReverbTest, TheLightReverbWetFollowsTheSendAndAtLeastAQuarterMix)
{
    auto sound = soundWithoutEffects();
    sound.reverb = true;
    sound.reverbAmount = 1.0f;
    sound.reverbMix = 0.1f;
    sound.reverbSize = 0.5f;
    sound.reverbDamp = 0.5f;
    // The light reverb is exercised in the ultra saver mode. The single-sample block below lets
    // its first output sample be traced by hand.
    prepareFor (sound, performanceUltraSaver);

    // One sample in: the states take c x input across the sides, the output adds
    // wet x (state - 0.18 x) x gain to the dry sample.
    auto buffer = silentBlock (2, 1);
    buffer.setSample (0, 0, 1.0f);
    runChain (buffer, sound, performanceUltraSaver);

    // The 0.1 mix is raised to the 0.25 floor, and 0.22 × 0.25 = 0.055 stays under the 0.28 cap,
    // so wet is 0.055.
    const float wet = std::min (0.28f, 0.22f * 0.25f);
    // gain = 0.16 + 0.22 × 0.5 = 0.27.
    const float gain = 0.16f + 0.22f * 0.5f;
    // Filter coefficient for a cutoff of 900 + 4200 × 0.5 = 3000 Hz at the harness rate.
    const float c = quorind::onePoleCoefficient (900.0 + 4200.0 * 0.5, rate);
    // Left keeps its dry 1.0 and adds 0.055 × (-0.18 × 0.27) ≈ -0.00267, giving about 0.99733.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f + wet * (-0.18f * gain));
    // Right had no input, so it holds only the wet term 0.055 × c × 0.27.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), wet * (c * gain));
}

TEST_F (DelayReverbTest, TheSoundPushGivesTheFrameworkReverbItsCharacter)
{
    // Each case gives the type, size and damp pushed in, plus the room size, damping and width the
    // framework reverb must then hold.
    struct PushCase { int type; float size, damp, roomSize, damping, width; };

    // The third case pushes out-of-range inputs; its expected room size equals that of size 1.0 in
    // the case above it.
    for (const auto& pushCase : { PushCase { 3, 0.5f, 0.0f, 0.71f, 0.08f, 0.94f },
                                  PushCase { 4, 1.0f, 1.0f, 0.995f, 0.84f, 1.0f },
                                  PushCase { 9, 2.0f, -1.0f, 0.995f, 0.16f, 1.0f },
                                  PushCase { 0, 0.0f, 1.0f, 0.18f, 0.88f, 0.72f } })
    {
        SCOPED_TRACE ("type " + std::to_string (pushCase.type));
        auto sound = soundWithoutEffects();
        sound.reverbType = pushCase.type;
        sound.reverbSize = pushCase.size;
        sound.reverbDamp = pushCase.damp;
        // Only the sync is called and no audio is processed, so the test reads exactly what was
        // pushed into the reverb processor.
        engine().syncLegacyEngineFromSound (contextFor (sound, performanceFull));

        const auto& parameters = engine().reverb.processor.getParameters();
        EXPECT_FLOAT_EQ (parameters.roomSize, pushCase.roomSize);
        EXPECT_FLOAT_EQ (parameters.damping, pushCase.damping);
        EXPECT_FLOAT_EQ (parameters.width, pushCase.width);
        // For every case the processor is left fully wet, with no dry level and freeze off.
        EXPECT_EQ (parameters.wetLevel, 1.0f);
        EXPECT_EQ (parameters.dryLevel, 0.0f);
        EXPECT_EQ (parameters.freezeMode, 0.0f);
    }
}
