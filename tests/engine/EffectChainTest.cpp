/*
 * Checks the effect chain as a whole. It covers how computeEffectBlockControls decides which
 * stages run for each performance mode and input level, and how the modulation matrix reaches the
 * effect targets. It also checks that once-per-block followers scale with block length, and that
 * tails, panics, idling and preparation leave every line clean. Most tests drive the harness
 * engine through prepareFor and runChain. The clearing tests instead build hosts, call prepare and
 * processEffects themselves, and compare whole output streams bit for bit against a reference run.
 * Comparisons against a fresh noiseBlock assume it yields the same samples on every call.
 */
#include "engine/EffectTestSupport.h"

#include "engine/EffectModulation.h"
#include "engine/EngineMath.h"
#include "engine/QuorindEngine.h"

#include <cstring>
#include <functional>

// Uses the shared harness unchanged; every helper and constant below comes from
// EffectChainHarness.
class EffectChainTest : public EffectChainHarness {};

//==============================================================================
TEST_F (EffectChainTest, StageDecisionsFollowThePerformanceMode)
{
    // Every effect is on, and one slot modulates target 101 at amount 0.5. That offset shows
    // whether modulation reaches the effects in each mode.
    auto sound = soundWithEveryEffect();
    sound.aether = 1.0f;
    sound.matrixSource[0] = 17;   // "Main Exciter", 2 aether - 1 = 1
    sound.matrixTarget[0] = 101;  // "FX: Ensemble Amount"
    sound.matrixAmount[0] = 0.5f;

    // For each mode: whether the modulation effects (chorus, ensemble, dimension, glass and glow,
    // delay) may run, and the factor applied to the reverb send.
    struct ModeCase { int mode; bool modulationEffects; float sendScale; };

    for (const auto& modeCase : { ModeCase { 0, true, 1.0f }, ModeCase { 1, true, 1.0f },
                                  ModeCase { 2, false, 0.35f }, ModeCase { 3, false, 0.22f } })
    {
        SCOPED_TRACE ("mode " + std::to_string (modeCase.mode));
        // The third argument is the block's input level. 0.5 counts as signal here, so only the
        // mode decides.
        const auto c = computeEffectBlockControls (engine(), contextFor (sound, modeCase.mode), 0.5f);
        const bool on = modeCase.modulationEffects;

        // The slot gives 1 × 0.5 = 0.5 in modes 0 and 1; in the saver modes the offset is forced
        // to 0.
        EXPECT_FLOAT_EQ (c.offset (101), on ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ (c.chorusEffect, on ? 0.6f : 0.0f);
        EXPECT_FLOAT_EQ (c.ensembleEffect, on ? 0.8f : 0.0f);
        EXPECT_FLOAT_EQ (c.dimensionEffect, on ? 0.6f : 0.0f);
        // The 0.6 send is scaled per mode: 0.6 × 0.35 = 0.21 in mode 2 and 0.6 × 0.22 = 0.132 in
        // mode 3.
        EXPECT_FLOAT_EQ (c.reverbSend, 0.6f * modeCase.sendScale);

        EXPECT_EQ (c.chorusRuns, on);
        EXPECT_EQ (c.ensembleRuns, on);
        EXPECT_EQ (c.dimensionRuns, on);
        EXPECT_EQ (c.glassGlowActive, on);
        EXPECT_EQ (c.delayRuns, on);
        EXPECT_EQ (c.chorusWetTarget > 0.0f, on);
        EXPECT_EQ (c.delayMix > 0.0f, on);
    }
}

TEST_F (EffectChainTest, WithoutSignalOnlyAnAudibleLevelKeepsAStageRunning)
{
    const auto sound = soundWithEveryEffect();
    // A level of 0.00003 counts as no signal, so no modulation stage runs and both ensemble and
    // dimension report idle.
    auto c = computeEffectBlockControls (engine(), contextFor (sound, 0), 0.00003f);
    EXPECT_FALSE (c.signalPresent);
    EXPECT_FALSE (c.chorusRuns || c.ensembleRuns || c.dimensionRuns || c.glassGlowActive || c.delayRuns);
    EXPECT_TRUE (c.ensembleIdle && c.dimensionIdle);

    // Each stage now gets a leftover level and the block has no input. The expectations below fix
    // which of these levels keep a stage running.
    engine().chorusStage.wetMix = 0.5f;
    engine().ensemble.wetMix = 0.0009f;
    engine().dimension.wetMix = 0.0005f; // fading, not running
    engine().glassGlow.glowLevel = 0.0009f;
    engine().delay.tailLevel = 0.0001f;
    c = computeEffectBlockControls (engine(), contextFor (sound, 0), 0.0f);
    EXPECT_TRUE (c.chorusRuns && c.ensembleRuns && c.glassGlowActive && c.delayRuns);
    // Dimension at 0.0005 neither runs nor counts as idle, and its block wet is 0. Ensemble at
    // 0.0009 still runs.
    EXPECT_FALSE (c.dimensionRuns);
    EXPECT_FALSE (c.dimensionIdle);
    EXPECT_EQ (c.dimensionWet, 0.0f);
}

//==============================================================================
TEST_F (EffectChainTest, TheEffectModulationStageReadsItsSourcesAsTheyStand)
{
    // One matrix slot's setup and the single offset it must produce. expectedTarget names the only
    // target in 97..126 that may be non-zero.
    struct SlotCase
    {
        const char* what;
        int source, target;
        float amount;
        int lfoShape;
        float expectedOffset;
        int expectedTarget;
    };

    // LFO 1 stands at phase 0 with depth 0.5; macros and glass and glow as set below.
    const SlotCase cases[] {
        { "sine at phase 0",         1, 98, 1.0f, 0, 0.0f, 98 },
        { "triangle at phase 0",     1, 98, 1.0f, 1, -0.5f, 98 },
        { "saw at phase 0",          1, 98, 0.5f, 2, -0.25f, 98 },
        { "stepped at phase 0",      1, 98, 1.0f, 3, 0.0f, 98 },
        { "amount at the threshold", 17, 99, 0.0001f, 0, 0.0f, 99 },
        { "amount above it",         17, 99, 0.0002f, 0, 0.0002f, 99 },
        { "amount beyond 1",         17, 99, 1.7f, 0, 1.0f, 99 },
        { "source 0",                0, 99, 1.0f, 0, 0.0f, 99 },
        { "source 40 is Macro Glow", 40, 99, 0.5f, 0, -0.5f, 99 },
        { "target 200 is Glow Mix",  17, 200, 0.5f, 0, 0.5f, 126 },
        { "not an effect target",    17, 96, 1.0f, 0, 0.0f, 97 },
        { "note number, no voice",   14, 100, 1.0f, 0, 0.0f, 100 },
        { "key track, no voice",     13, 100, 1.0f, 0, 0.0f, 100 },
        { "RND 1 as it drifts",      4, 116, 1.0f, 0, 0.3f, 116 },
    };

    // In the table, triangle at phase 0 reads -1, so depth 0.5 gives -0.5 and a saw at amount 0.5
    // gives -0.25. An amount of 0.0001 still counts as off while 0.0002 passes, and an offset from
    // amount 1.7 is held at 1. Target 200 lands on 126. Target 96, source 0 and voice sources with
    // no active voice leave every offset at 0.
    for (const auto& slotCase : cases)
    {
        SCOPED_TRACE (slotCase.what);
        auto sound = soundWithoutEffects();
        sound.aether = 1.0f;
        sound.glowAmount = 0.0f;
        sound.lfo1Depth = 0.5f;
        sound.lfo1Shape = slotCase.lfoShape;
        sound.rnd1Depth = 1.0f;
        sound.rnd1Bias = 0.5f;
        sound.matrixSource[4] = slotCase.source;
        sound.matrixTarget[4] = slotCase.target;
        sound.matrixAmount[4] = slotCase.amount;

        // Every case starts from LFO phase 0 with the first random source smoothed to 0.3, the
        // value RND 1 must pass through at amount 1.
        engine().lfoPhases = {};
        engine().randomSourceSmoothed = { 0.3f, 0.0f, 0.0f };

        // The modulation switch is set (as the bridge always leaves it) and does not matter.
        for (const int bypass : { 1, 0 })
        {
            // The fourth context field is tried at 1 and then 0; both must yield identical
            // offsets.
            const EngineContext context { sound, rate, performanceOptimal, bypass };
            const auto offsets = computeEffectModulationOffsets (engine(), context);

            // Offsets are indexed from target 97, so the 30 entries cover targets 97 to 126.
            for (int target = 97; target <= 126; ++target)
                EXPECT_NEAR (offsets[(size_t) (target - 97)], target == slotCase.expectedTarget ? slotCase.expectedOffset : 0.0f,
                             1.0e-6f)
                    << "target " << target;
        }
    }
}

TEST_F (EffectChainTest, VoiceSourcesTakeTheLargestValueOfTheActiveVoices)
{
    auto sound = soundWithoutEffects();
    sound.matrixSource[0] = 13; // key track: never below 0
    sound.matrixTarget[0] = 97;
    sound.matrixAmount[0] = 1.0f;
    sound.matrixSource[1] = 14; // note number: 2 x note / 127 - 1
    sound.matrixTarget[1] = 98;
    sound.matrixAmount[1] = 1.0f;
    sound.matrixSource[2] = 12; // velocity
    sound.matrixTarget[2] = 99;
    sound.matrixAmount[2] = -1.0f;

    // Voice 3 is active with note 12 and velocity 0.4. Voice 5 holds note 127 and velocity 1 but
    // stays inactive, so its larger values must be ignored.
    auto& low = engine().voices[3];
    low.active = true;
    low.note = 12;
    low.velocity = 0.4f;
    auto& idle = engine().voices[5];
    idle.note = 127;
    idle.velocity = 1.0f;

    const auto offsets = computeEffectModulationOffsets (engine(), contextFor (sound, performanceFull));
    // Key track reads 0 for this voice, note number gives 2 × 12 / 127 - 1 ≈ -0.811, and velocity
    // 0.4 at amount -1 gives -0.4.
    EXPECT_EQ (offsets[0], 0.0f);
    EXPECT_FLOAT_EQ (offsets[1], 2.0f * 12.0f / 127.0f - 1.0f);
    EXPECT_FLOAT_EQ (offsets[2], -0.4f);
}

//==============================================================================
// The chorus fade and the delay and reverb tail estimates move once per block, each as
// far as the block's length of time: every block length traces the curve that 512-sample
// blocks step along, and a 512-sample block takes the same step as ever.
TEST_F (EffectChainTest, OnceABlockFollowersMoveByTheBlocksLengthOfTime)
{
    const auto sound = soundWithoutEffects();
    const auto context = contextFor (sound, performanceFull);
    // The share of the chorus wet distance left after one 512-sample block: one minus the one-pole
    // coefficient for 24 at the harness rate.
    const double chorusKept = 1.0 - (double) quorind::onePoleCoefficient (24.0, rate);

    struct Levels
    {
        float chorusRise, chorusFall, delayTail, reverbTail;
    };

    // Each level moved by `blocks` blocks of `length` samples.
    const auto run = [&] (int length, int blocks)
    {
        // Each call re-prepares the engine, so runs with different block lengths start from the
        // same state.
        prepareFor (sound);
        auto& e = engine();
        juce::AudioBuffer<float> mono (1, length), stereo (2, length);
        mono.clear();
        stereo.clear();
        EffectBlockControls rising, idle;
        // Only the chorus target is set on `rising`. `idle` stays default-constructed, and under
        // it the chorus wet is expected to fall toward 0.
        rising.chorusWetTarget = 0.3f;

        Levels levels {};
        e.chorusStage.wetMix = 0.0f;
        for (int b = 0; b < blocks; ++b)
            e.chorusStage.process (context, mono, e.effectScratchBuffer, rising, 0.0f);
        levels.chorusRise = e.chorusStage.wetMix;

        e.chorusStage.wetMix = 0.5f;
        for (int b = 0; b < blocks; ++b)
            e.chorusStage.process (context, mono, e.effectScratchBuffer, idle, 0.0f);
        levels.chorusFall = e.chorusStage.wetMix;

        // Both tail estimates start at 0.5 and are only left to decay, since the buffer is silent
        // and the controls idle.
        e.delay.tailLevel = 0.5f;
        e.reverb.tailLevel = 0.5f;
        for (int b = 0; b < blocks; ++b)
        {
            e.delay.process (context, stereo, idle, 0.0f);
            e.reverb.process (context, stereo, e.effectScratchBuffer, idle, 0.0f);
        }
        levels.delayTail = e.delay.tailLevel;
        levels.reverbTail = e.reverb.tailLevel;
        return levels;
    };

    const auto once = run (512, 1);
    // One 512-sample block takes exactly one step. The chorus covers the coefficient's share of
    // 0.3, while the delay tail keeps 0.94 and the reverb tail 0.96 of 0.5.
    EXPECT_EQ (once.chorusRise, 0.3f * quorind::onePoleCoefficient (24.0, rate));
    EXPECT_EQ (once.delayTail, 0.5f * 0.94f);
    EXPECT_EQ (once.reverbTail, 0.5f * 0.96f);

    // Each pair spans about 4096 samples. 100 × 41 = 4100 samples is 4100 / 512 ≈ 8.008 reference
    // blocks.
    for (const auto& [length, blocks] : { std::pair { 16, 256 }, { 100, 41 }, { 512, 8 }, { 1024, 4 }, { 4096, 1 } })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (length));
        // How many 512-sample blocks the same stretch of time would take; 16 × 256 = 4096 gives
        // exactly 8.
        const double referenceBlocks = (double) (length * blocks) / 512.0;
        const auto levels = run (length, blocks);

        // Rising toward 0.3 leaves 0.3 × kept^n still to go; falling from 0.5 keeps 0.5 × kept^n.
        EXPECT_NEAR (levels.chorusRise, 0.3 * (1.0 - std::pow (chorusKept, referenceBlocks)), 1.0e-6);
        EXPECT_NEAR (levels.chorusFall, 0.5 * std::pow (chorusKept, referenceBlocks), 1.0e-6);
        // For 8 reference blocks the tails reach 0.5 × 0.94^8 ≈ 0.305 and 0.5 × 0.96^8 ≈ 0.361.
        EXPECT_NEAR (levels.delayTail, 0.5 * std::pow (0.94, referenceBlocks), 1.0e-6);
        EXPECT_NEAR (levels.reverbTail, 0.5 * std::pow (0.96, referenceBlocks), 1.0e-6);
    }
}

TEST_F (EffectChainTest, ASilentBlockSkipsTheChorusProperButNotTheBandSaturation)
{
    auto sound = soundWithoutEffects();
    sound.chorus = true;
    sound.chorusAmount = 0.6f;
    prepareFor (sound);
    // A leftover wet mix and non-zero band saturation states meet a silent block.
    engine().chorusStage.wetMix = 0.5f;
    engine().chorusStage.saturationBandStates = { 0.2f, -0.2f, 0.1f, -0.1f };

    auto buffer = silentBlock (2);
    runChain (buffer, sound, performanceFull);

    // Only the band states, decaying, reach the output.
    for (int i = 0; i < blockSize; ++i)
    {
        // Every output sample is non-zero, so the band states decay through the output instead of
        // being skipped. Right mirrors left with the sign flipped.
        ASSERT_NE (buffer.getSample (0, i), 0.0f);
        ASSERT_EQ (buffer.getSample (1, i), -buffer.getSample (0, i));
    }
}

//==============================================================================
TEST_F (EffectChainTest, TheSaverModesClearTheModulationLevelsAfterEveryBlock)
{
    const auto sound = soundWithEveryEffect();

    // Both saver modes run with stereo and mono buffers. Each run re-prepares, then plants
    // leftover levels, filter states, phases and line contents.
    for (const int mode : { performanceCpuSaver, performanceUltraSaver })
        for (const int channels : { 2, 1 })
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", channels " + std::to_string (channels));
            prepareFor (sound);
            auto& e = engine();
            e.ensemble.wetMix = 0.5f;
            e.dimension.wetMix = 0.4f;
            e.glassGlow.glassLevel = 0.3f;
            e.glassGlow.glowLevel = 0.2f;
            e.glassGlow.filterStates.fill (0.1f);
            e.glassGlow.phases = { 1.0, 2.0 };
            e.ensemble.filterStates = { 0.05f, 0.05f };
            std::fill (e.ensemble.delay.lines[0].begin(), e.ensemble.delay.lines[0].end(), 0.25f);
            // The dimension settings are copied before the block so the mono run can check they
            // come out unchanged.
            const auto settings = e.dimension.settings;

            auto buffer = noiseBlock (channels, 0.2f);
            runChain (buffer, sound, mode);

            // After one block every modulation level and glass and glow filter state is zero.
            // Glass and glow phase 0 returns to 0, while phase 1 is set to 0.29 × pi.
            EXPECT_EQ (e.ensemble.wetMix, 0.0f);
            EXPECT_EQ (e.dimension.wetMix, 0.0f);
            EXPECT_EQ (e.glassGlow.glassLevel, 0.0f);
            EXPECT_EQ (e.glassGlow.glowLevel, 0.0f);
            for (const float state : e.glassGlow.filterStates)
                EXPECT_EQ (state, 0.0f);
            EXPECT_EQ (e.glassGlow.phases[0], 0.0);
            EXPECT_NEAR (e.glassGlow.phases[1], 0.29 * quorind::pi, 1.0e-12);

            // Lines and settings keep their contents.
            EXPECT_EQ (e.ensemble.delay.lines[0].back(), 0.25f);
            // The settings are checked only on a mono buffer.
            if (channels == 1)
            {
                EXPECT_EQ (e.dimension.settings, settings);
            }
        }
}

//==============================================================================
TEST_F (EffectChainTest, AMonoBufferPassesThroughEveryStageButTheDelayUntouched)
{
    auto sound = soundWithEveryEffect();
    sound.delayEnabled = false;

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        prepareFor (sound, mode);
        // The chorus wet starts at 0, so the check after the loop shows whether it rose.
        engine().chorusStage.wetMix = 0.0f;

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = noiseBlock (1, 0.5f);
            const auto dry = noiseBlock (1, 0.5f);
            runChain (buffer, sound, mode);
            // With the delay off, the mono buffer must leave the chain bit-identical to the dry
            // noise in every mode.
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (0), dry.getReadPointer (0), sizeof (float) * blockSize), 0);
        }

        // The chorus wet mix still follows its target.
        EXPECT_EQ (engine().chorusStage.wetMix > 0.0f, mode < 2);
    }
}

TEST_F (EffectChainTest, TheMonoOutputCarriesNoEffects)
{
    // The default sound plays through the ensemble and the reverb; on a mono output the
    // same notes come out exactly as they do with every effect switched off.
    std::vector<juce::AudioBuffer<float>> renders;

    for (const bool effects : { true, false })
    {
        // The second argument builds a mono host. The first render keeps the default effects; the
        // second sets chorus, ensemble, dimension and reverb to 0.
        auto& monoHost = makeHost (rate, true);
        silenceMatrix (monoHost);
        if (! effects)
            for (const char* id : { "chorus", "ensemble", "dimension", "reverb" })
                setParameter (monoHost, id, 0.0f);

        // Both renders play the same demo phrase for 96000 samples.
        renders.push_back (monoHost.render (OfflineHost::makeDemoPhrase(), 48000 * 2));
    }

    // The phrase must be audible, and the two renders must match bit for bit.
    ASSERT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.001f);
    EXPECT_EQ (std::memcmp (renders[0].getReadPointer (0), renders[1].getReadPointer (0),
                            sizeof (float) * (size_t) renders[0].getNumSamples()), 0);
}

//==============================================================================
TEST_F (EffectChainTest, EveryTailEndsInExactZeros)
{
    // Glass adds its own shimmer noise for as long as it runs, so it plays without amount.
    auto sound = soundWithEveryEffect();
    sound.sparkleAmount = 0.0f;
    // Upper bound of 30 seconds of blocks for the tail to reach exact silence.
    constexpr int maxBlocks = (int) (30.0 * rate) / blockSize;

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        prepareFor (sound, mode);

        // Eight blocks of noise fill the lines and set the tail estimates.
        for (int block = 0; block < 8; ++block)
        {
            auto buffer = noiseBlock (2, 0.5f);
            runChain (buffer, sound, mode);
        }

        int silentFrom = -1;
        // The loop stops at the first exactly silent block; on the way the output may never exceed
        // 2.0.
        for (int block = 0; block < maxBlocks && silentFrom < 0; ++block)
        {
            auto buffer = silentBlock (2);
            runChain (buffer, sound, mode);
            ASSERT_LE (largestMagnitude (buffer), 2.0f);
            if (isExactlySilent (buffer))
                silentFrom = block;
        }

        ASSERT_GE (silentFrom, 0) << "the tail never ended";
        // A silent block straight away would mean nothing was left ringing.
        EXPECT_GT (silentFrom, 0) << "the effects left no tail at all";
        EXPECT_EQ (engine().reverb.tailLevel, 0.0f);
        EXPECT_EQ (engine().delay.tailLevel, 0.0f);
        EXPECT_FALSE (engine().reverb.active);
        EXPECT_FALSE (engine().delay.active);

        // Once silent, 50 more silent-input blocks must stay exactly zero, so nothing restarts.
        for (int block = 0; block < 50; ++block)
        {
            auto buffer = silentBlock (2);
            runChain (buffer, sound, mode);
            ASSERT_TRUE (isExactlySilent (buffer)) << "block " << block << " after the tail ended";
        }
    }
}

TEST_F (EffectChainTest, TheDefaultSoundRingsThroughEnsembleAndReverbAndEndsInExactSilence)
{
    auto& stereoHost = makeHost (rate);
    // Applying a default-constructed PresetData gives the default sound named in the test.
    stereoHost.getQuorindProcessor().applyPresetData (PresetData {});
    silenceMatrix (stereoHost);
    auto& e = engineOf (stereoHost);

    // Note 60 starts at sample 0, and 20 more blocks let the ensemble and reverb build up.
    renderBlock (stereoHost, { noteOnAt (0, 60) });
    for (int block = 0; block < 20; ++block)
        renderBlock (stereoHost);
    EXPECT_GT (e.ensemble.wetMix, 0.01f);
    EXPECT_TRUE (e.reverb.active);
    EXPECT_GT (e.reverb.tailLevel, 0.0f);

    renderBlock (stereoHost, { noteOffAt (0, 60) });

    // Up to 40 seconds of blocks after the note-off.
    constexpr int maxBlocks = (int) (40.0 * rate) / blockSize;
    int silentFrom = -1;
    // The tail counts as ended only when a block is exactly silent and no voice is still active.
    for (int block = 0; block < maxBlocks && silentFrom < 0; ++block)
        if (isExactlySilent (renderBlock (stereoHost)) && activeVoices (stereoHost) == 0)
            silentFrom = block;

    ASSERT_GE (silentFrom, 0) << "the tail never ended";
    for (int block = 0; block < 50; ++block)
        ASSERT_TRUE (isExactlySilent (renderBlock (stereoHost))) << "block " << block << " after the tail ended";
}

//==============================================================================
TEST_F (EffectChainTest, TheEnsembleFadesWhenSwitchedOffThenClearsItsLines)
{
    auto sound = soundWithoutEffects();
    sound.ensemble = true;
    sound.ensembleAmount = 0.8f;
    sound.ensembleMix = 0.6f;
    prepareFor (sound);

    // Forty blocks of noise raise the ensemble wet above 0.1.
    for (int block = 0; block < 40; ++block)
    {
        auto buffer = noiseBlock (2, 0.4f);
        runChain (buffer, sound, performanceFull);
    }
    ASSERT_GT (engine().ensemble.wetMix, 0.1f);

    sound.ensemble = false;
    int blocks = 0;
    float previous = engine().ensemble.wetMix;
    // While fading, the wet mix must fall in every block. The loop stops at 0.0001 or after 1000
    // blocks.
    while (engine().ensemble.wetMix > 0.0001f && blocks < 1000)
    {
        auto buffer = noiseBlock (2, 0.4f);
        runChain (buffer, sound, performanceFull);
        ASSERT_LT (engine().ensemble.wetMix, previous);
        previous = engine().ensemble.wetMix;
        ++blocks;
    }

    // More than one block of fade rules out a switch-off that drops the wet at once.
    ASSERT_GT (blocks, 1) << "the ensemble faded per sample, not at once";
    // Once faded, the stage has zeroed every delay line and put its write index back at 0.
    for (const auto& line : engine().ensemble.delay.lines)
        EXPECT_TRUE (std::all_of (line.begin(), line.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (engine().ensemble.delay.writeIndex, 0);

    // From now on the stage stays idle and leaves the signal alone.
    auto buffer = noiseBlock (2, 0.4f);
    // The idle stage must pass the noise through bit for bit on both channels.
    runChain (buffer, sound, performanceFull);
    const auto dry = noiseBlock (2, 0.4f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (channel), dry.getReadPointer (channel), sizeof (float) * blockSize), 0);
}

TEST_F (EffectChainTest, TheFirstDimensionTapNeverReadsAheadOfTheWritePosition)
{
    // Spread 0 and full depth at the bottom of the swing would put the first tap 1.35 ms
    // ahead of the write position, into samples written a whole line length ago.
    auto sound = soundWithoutEffects();
    sound.dimension = true;
    sound.dimensionAmount = 1.0f;
    sound.dimensionMix = 1.0f;
    sound.dimensionDepth = 1.0f;
    sound.dimensionSpread = 0.0f;
    prepareFor (sound);

    auto& e = engine();
    e.dimension.settings = { 0.01f, 1.0f, 0.0f, 0.62f };
    e.dimension.wetMix = 0.5f;
    // Phase 1.5 × pi puts the first tap at the bottom of the swing described above.
    e.dimension.delay.phases = { 1.5 * quorind::pi, 0.0 };
    auto& right = e.dimension.delay.lines[1];
    const auto length = right.size();
    // Two adjacent samples just ahead of the write position in the right line, wrapped by the line
    // length, are set to 1. A tap reading ahead would pick them up.
    right[((size_t) e.dimension.delay.writeIndex + 64) % length] = 1.0f;
    right[((size_t) e.dimension.delay.writeIndex + 65) % length] = 1.0f;

    // A one-sample block of silence: any non-zero output would show a read ahead of the write
    // position.
    auto buffer = silentBlock (2, 1);
    runChain (buffer, sound, performanceFull);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.0f);
}

TEST_F (EffectChainTest, GlassAndGlowColourTheSignalWhenTheSafetyStepIsBypassed)
{
    auto sound = soundWithoutEffects();
    sound.sparkleGlowEnabled = true;
    sound.sparkleAmount = sound.glowAmount = 1.0f;
    sound.sparkleMix = sound.glowMix = 1.0f;
    prepareFor (sound);

    // Sixty blocks of noise let both levels settle, and the output peak may never exceed 1.0.
    for (int block = 0; block < 60; ++block)
    {
        auto buffer = noiseBlock (2, 0.5f);
        runChain (buffer, sound, performanceFull);
        ASSERT_LE (largestMagnitude (buffer), 1.0f);
    }

    // The settled levels must sit within 0.01 of 0.42 and 0.48.
    EXPECT_NEAR (engine().glassGlow.glassLevel, 0.42f, 0.01f);
    EXPECT_NEAR (engine().glassGlow.glowLevel, 0.48f, 0.01f);

    // Switched off, both levels glide out; at silence the stage resets its phases.
    sound.sparkleGlowEnabled = false;
    // Two hundred more blocks with the stage off must bring both levels to exactly 0 and reset
    // phase 0.
    for (int block = 0; block < 200; ++block)
    {
        auto buffer = noiseBlock (2, 0.5f);
        runChain (buffer, sound, performanceFull);
    }
    EXPECT_EQ (engine().glassGlow.glassLevel, 0.0f);
    EXPECT_EQ (engine().glassGlow.glowLevel, 0.0f);
    EXPECT_EQ (engine().glassGlow.phases[0], 0.0);
}

//==============================================================================
// A panic clears each line only as far as it was written and can be read. Played on with
// a new sound, the chain gives out exactly what it would after emptying every line whole:
// nothing of the old sound comes back, wherever the write positions stood.
TEST_F (EffectChainTest, AfterAPanicTheLinesSoundAsIfEmptiedWhole)
{
    auto sound = soundWithEveryEffect();
    sound.reverbType = 5; // the longest pre-delay

    // Empties every ensemble, dimension and reverb pre-delay line and resets both delay lines. The
    // panic's partial clear must match this reference.
    const auto emptyEveryLine = [] (QuorindEngine& e)
    {
        for (auto* lines : { &e.ensemble.delay.lines, &e.dimension.delay.lines, &e.reverb.preLines })
            for (auto& line : *lines)
                std::fill (line.begin(), line.end(), 0.0f);
        e.reverb.preWriteIndex = 0; // as the whole clear left it
        e.delay.lineLeft.reset();
        e.delay.lineRight.reset();
    };

    // Short of one turn of the reverb's 1.2 s pre-delay line, and past it.
    for (const int oldBlocks : { 30, 250 })
    {
        SCOPED_TRACE (std::to_string (oldBlocks) + " blocks of the old sound");
        std::vector<float> outputs[2];

        for (const bool emptiedWhole : { false, true })
        {
            // Each run gets a new host, so the two runs share no state.
            auto& e = engineOf (makeHost (rate));
            e.prepare (contextFor (sound, performanceFull), 1, blockSize);
            for (int block = 0; block < oldBlocks; ++block)
            {
                auto buffer = noiseBlock (2, 0.5f);
                const juce::ScopedNoDenormals noDenormals;
                // processEffects takes the block's peak level as its third argument.
                e.processEffects (contextFor (sound, performanceFull), buffer, largestMagnitude (buffer));
            }

            e.panicQuorindVoices (sound);
            e.textureNoiseState = 1; // reseeded from the clock by the panic
            // The second run also empties every line whole after the panic, giving the reference
            // stream.
            if (emptiedWhole)
                emptyEveryLine (e);

            for (int block = 0; block < 40; ++block)
            {
                // Ten blocks of new noise, then thirty silent ones, so the new signal's tail is
                // compared as well.
                auto buffer = noiseBlock (2, block < 10 ? 0.2f : 0.0f);
                const juce::ScopedNoDenormals noDenormals;
                e.processEffects (contextFor (sound, performanceFull), buffer, largestMagnitude (buffer));
                // Left plus three times right folds both channels into one stream, so a difference
                // in either channel changes it.
                for (int i = 0; i < blockSize; ++i)
                    outputs[emptiedWhole ? 1 : 0].push_back (buffer.getSample (0, i) + 3.0f * buffer.getSample (1, i));
            }
        }

        ASSERT_EQ (outputs[0].size(), outputs[1].size());
        // The partly cleared run must match the wholly emptied run bit for bit.
        EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof (float)), 0);
        // The comparison only means something if the output holds signal, so a peak above 0.01 is
        // required.
        EXPECT_GT (*std::max_element (outputs[1].begin(), outputs[1].end()), 0.01f);
    }
}

// However much of an old signal went through a stage, and wherever its write positions
// stood, the stage cleared (by a panic, or on falling idle) plays a new signal bit for bit
// as a freshly prepared one does: nothing left in a line a read can reach, every write
// position back at the start.
TEST_F (EffectChainTest, AClearedStagePlaysOnAsAFreshOne)
{
    // panic clears through panicQuorindVoices; idleBlock plays one silent block with the stage
    // switched off.
    enum class Clear { panic, idleBlock };

    struct LineCase
    {
        std::string name;
        std::function<void (PresetData&)> switchOn;
        Clear clear;
        std::function<void (PresetData&)> switchOff; // for the idle block
    };

    // Sixteen cases: each of the six reverb types cleared both ways, the delay both ways, and the
    // ensemble and dimension by panic only.
    std::vector<LineCase> cases;
    for (int type = 0; type < 6; ++type)
    {
        const auto reverbOfType = [type] (PresetData& s) { s.reverb = true; s.reverbAmount = 0.6f; s.reverbMix = 0.5f; s.reverbType = type; };
        const auto reverbOff = [] (PresetData& s) { s.reverb = false; };
        cases.push_back ({ "reverb " + std::to_string (type) + ", falling idle", reverbOfType, Clear::idleBlock, reverbOff });
        cases.push_back ({ "reverb " + std::to_string (type) + ", panic", reverbOfType, Clear::panic, {} });
    }
    const auto delayOn = [] (PresetData& s) { s.delayEnabled = true; s.delayTime = 0.05f; s.delayFeedback = 0.5f; s.delayMix = 0.4f; };
    cases.push_back ({ "delay, falling idle", delayOn, Clear::idleBlock, [] (PresetData& s) { s.delayEnabled = false; } });
    cases.push_back ({ "delay, panic", delayOn, Clear::panic, {} });
    cases.push_back ({ "ensemble, panic", [] (PresetData& s) { s.ensemble = true; s.ensembleAmount = 0.6f; s.ensembleMix = 0.5f; }, Clear::panic, {} });
    cases.push_back ({ "dimension, panic", [] (PresetData& s) { s.dimension = true; s.dimensionAmount = 0.6f; s.dimensionMix = 0.5f; }, Clear::panic, {} });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sound = soundWithoutEffects();
        c.switchOn (sound);
        // offSound differs from sound only where switchOff changes it. Panic cases leave switchOff
        // empty and play no off block.
        auto offSound = sound;
        if (c.switchOff)
            c.switchOff (offSound);

        // No old signal (a fresh stage), some, and past a full turn of the longest line.
        std::vector<float> outputs[3];
        // Run 0 plays no old signal and is the fresh reference that runs 1 and 2 must match.
        const int oldBlockCounts[3] { 0, 30, 250 };

        for (int run = 0; run < 3; ++run)
        {
            auto& e = engineOf (makeHost (rate));
            e.prepare (contextFor (sound, performanceFull), 1, blockSize);
            const auto play = [&] (juce::AudioBuffer<float>& buffer, const PresetData& blockSound)
            {
                const juce::ScopedNoDenormals noDenormals;
                e.processEffects (contextFor (blockSound, performanceFull), buffer, largestMagnitude (buffer));
            };

            for (int block = 0; block < oldBlockCounts[run]; ++block)
            {
                auto buffer = noiseBlock (2, 0.5f);
                play (buffer, sound);
            }

            // Every run, run 0 included, goes through the same clear, so any difference can come
            // only from the old signal.
            if (c.clear == Clear::panic)
                e.panicQuorindVoices (sound);
            else
            {
                auto buffer = silentBlock (2);
                play (buffer, offSound);
            }
            e.textureNoiseState = 1; // reseeded from the clock by the panic

            // The framework reverb's parameter smoothing is no line: every run starts it settled.
            e.reverb.processor.setSampleRate (rate);

            for (int block = 0; block < 40; ++block)
            {
                auto buffer = noiseBlock (2, block < 10 ? 0.2f : 0.0f);
                play (buffer, sound);
                for (int i = 0; i < blockSize; ++i)
                    outputs[run].push_back (buffer.getSample (0, i) + 3.0f * buffer.getSample (1, i));
            }
        }

        // The runs with 30 and 250 old blocks must match the fresh run bit for bit.
        for (int run = 1; run < 3; ++run)
        {
            SCOPED_TRACE (std::to_string (oldBlockCounts[run]) + " blocks of the old signal");
            ASSERT_EQ (outputs[run].size(), outputs[0].size());
            EXPECT_EQ (std::memcmp (outputs[run].data(), outputs[0].data(), outputs[0].size() * sizeof (float)), 0);
        }
        // The stage took part: the new signal did not come out dry.
        const auto dry = noiseBlock (2, 0.2f);
        bool changed = false;
        // Only the first ten blocks carry input. The dry reference repeats one noiseBlock per
        // block, folded with the same left-plus-three-right sum.
        for (int i = 0; i < 10 * blockSize; ++i)
            changed = changed || outputs[0][(size_t) i] != dry.getSample (0, i % blockSize) + 3.0f * dry.getSample (1, i % blockSize);
        EXPECT_TRUE (changed);
    }
}

// Input the delay or the reverb was still holding back is gone with their lines, so neither
// keeps running on silence for the old hold time.
TEST_F (EffectChainTest, ClearingTheLinesDropsTheInputTheyHeld)
{
    const auto sound = soundWithEveryEffect();
    // Three ways of clearing, each expected to drop the input the delay and reverb still hold: a
    // panic, a fresh prepare, and a release.
    const std::pair<const char*, std::function<void (QuorindEngine&)>> clears[] {
        { "panic", [&] (QuorindEngine& e) { e.panicQuorindVoices (sound); } },
        { "preparation", [&] (QuorindEngine& e) { e.prepare (contextFor (sound, performanceFull), 1, blockSize); } },
        { "release", [&] (QuorindEngine& e) { e.release (sound); } },
    };

    for (const auto& [name, clear] : clears)
    {
        SCOPED_TRACE (name);
        prepareFor (sound);
        auto buffer = noiseBlock (2, 0.5f);
        runChain (buffer, sound, performanceFull);
        // One block of noise must leave samples pending in both the delay and the reverb, or the
        // clear below would prove nothing.
        ASSERT_GT (engine().delay.pendingSamples, 0);
        ASSERT_GT (engine().reverb.pendingSamples, 0);

        clear (engine());
        EXPECT_EQ (engine().delay.pendingSamples, 0);
        EXPECT_EQ (engine().reverb.pendingSamples, 0);
    }
}
