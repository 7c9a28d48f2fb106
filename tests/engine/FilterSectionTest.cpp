#include "engine/EngineMath.h"
#include "engine/FilterSection.h"
#include "engine/VoiceStageFixture.h"
#include "support/KernelChoiceGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Runs a voice through the section as the renderer does (refresh on refresh samples, then
// the chain) with a loud noisy input; returns the largest output magnitude, or infinity
// as soon as one is not finite.
float runSection (VoiceStageCall& call, QuorindVoice& voice, int samples, float inputLevel = 1.0f)
{
    const auto context = call.context();
    const auto setup = prepareFilterCall (context);
    const auto controls = plainControlsOf (call);
    std::uint32_t noise = 0x2468ACE1u;
    float peak = 0.0f;

    for (int i = 0; i < samples; ++i)
    {
        SampleContext sample;
        sample.index = i;
        sample.refresh = (i & call.controlRefreshMask) == 0;
        const auto sampleSetup = prepareFilterSample (setup, context, sample);
        if (sample.refresh)
            refreshFilterTargets (voice, setup, sampleSetup, controls, context, sample);

        const float input = inputLevel * ((i / 40) % 2 == 0 ? 1.0f : -1.0f) * 0.7f + 0.3f * quorind::xorshiftNoise (noise);
        const float out = processFilterSection (voice, input, setup, sampleSetup, controls, context, sample);
        if (! std::isfinite (out))
            return INFINITY;
        peak = std::max (peak, std::abs (out));
    }
    return peak;
}
} // namespace

//==============================================================================
TEST (FilterSection, TheCutoffCeilingKeepsEveryFilterBelowNyquist)
{
    struct Case { double sampleRate; float ceiling; };
    const Case cases[] { { 22050.0, 9922.5f }, { 32000.0, 14400.0f }, { 44100.0, 19845.0f },
                         { 48000.0, 20000.0f }, { 88200.0, 20000.0f }, { 96000.0, 20000.0f } };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (filterCutoffCeiling (c.sampleRate), c.ceiling) << c.sampleRate;
        EXPECT_EQ (limitFilterCutoff (1.0e6f, c.sampleRate), filterCutoffCeiling (c.sampleRate));
        EXPECT_EQ (limitFilterCutoff (3.0f, c.sampleRate), 20.0f);
        EXPECT_EQ (limitFilterCutoff (1000.0f, c.sampleRate), 1000.0f);
    }
}

// Every stage combination over the supported rates, with the cutoff pushed to the top
// (brightness, envelope and velocity all up) and the resonance at both ends: the output
// stays finite and bounded. At 22.05 and 32 kHz a 20 kHz state-variable filter would be
// past Nyquist and blow up.
TEST (FilterSection, StaysStableOverRatesCutoffsAndResonances)
{
    struct Stages { int filter1, filter2, filter3, model; };
    const Stages stageSets[] { { 1, 1, 0, 0 }, { 1, 2, 2, 0 }, { 1, 3, 3, 1 }, { 2, 1, 1, 1 },
                               { 3, 3, 2, 0 }, { 2, 2, 3, 0 }, { 3, 0, 1, 1 } };
    const double sampleRates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 };
    const float cutoffs[] { 20.0f, 700.0f, 6000.0f, 20000.0f };
    const float resonances[] { 0.01f, 0.7f, 2.0f };

    for (const auto& stages : stageSets)
        for (const double rate : sampleRates)
            for (const float cutoff : cutoffs)
                for (const float resonance : resonances)
                {
                    VoiceStageCall call;
                    call.sampleRate = rate;
                    call.sound.filter1Mode = stages.filter1;
                    call.sound.filter2Mode = stages.filter2;
                    call.sound.filter3Mode = stages.filter3;
                    call.sound.filterModel = stages.model;
                    call.sound.cutoff = cutoff;
                    call.sound.resonance = resonance;
                    call.sound.filterEnvAmount = 1.5f;
                    call.sound.velocityToFilter = 1.0f;
                    call.sound.tone = call.sound.air = call.sound.aether = 1.0f;
                    call.rebuildFrame();

                    QuorindVoice voice;
                    call.startVoice (voice, 108, 1.0f);
                    voice.filterVelocityAmount = 1.0f;
                    voice.env2Value = 1.0f;
                    voice.brightnessFollower = 1.0f;
                    voice.filter1.setCutoffFrequency (limitFilterCutoff (cutoff, rate));

                    const float peak = runSection (call, voice, 3000);
                    ASSERT_LT (peak, 20.0f) << "stages " << stages.filter1 << stages.filter2 << stages.filter3
                                            << " model " << stages.model << " at " << rate << " Hz, cutoff "
                                            << cutoff << ", resonance " << resonance;
                    ASSERT_LE (voice.filter1.getCutoffFrequency(), filterCutoffCeiling (rate));
                    ASSERT_LE (voice.filter2.getCutoffFrequency(), filterCutoffCeiling (rate));
                }
}

//==============================================================================
TEST (FilterSection, TheSmoothedTargetsStepOncePerRefreshAndStayInRange)
{
    struct Case { int model; float resonance; float expectedMax; };
    const Case cases[] { { 0, 50.0f, 2.35f }, { 1, 50.0f, 1.65f } };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.filterModel = c.model;
        call.sound.resonance = c.resonance;
        call.sound.cutoff = 1.0e6f;
        QuorindVoice voice;
        call.startVoice (voice);
        voice.smoothedCutoff = 19990.0f;
        voice.smoothedResonance = c.expectedMax - 0.001f;

        runSection (call, voice, 4000);
        // The smoother stalls within a few hundredths of a hertz of its target.
        EXPECT_NEAR (voice.smoothedCutoff, 20000.0f, 0.5f);
        EXPECT_LE (voice.smoothedResonance, c.expectedMax);
        EXPECT_GT (voice.smoothedResonance, c.expectedMax - 0.3f);
    }

    // A resonance of 0.01 gives the target 0.01; with a refresh every 8th sample the
    // smoother takes one step of 0.0065 per refresh.
    VoiceStageCall call;
    call.sound.resonance = 0.01f;
    call.frame.motionBipolar = 0.0f;
    call.controlRefreshMask = 7;
    QuorindVoice voice;
    call.startVoice (voice);
    voice.smoothedResonance = 1.0f;
    runSection (call, voice, 16);
    const float step1 = 1.0f + (0.01f - 1.0f) * 0.0065f;
    EXPECT_FLOAT_EQ (voice.smoothedResonance, step1 + (0.01f - step1) * 0.0065f);
}

// The call forms the key track's factor of every MIDI key once; a refresh that reads it
// there moves the cutoff exactly as one that takes the exponential itself, which it still
// does for a key outside the MIDI range or a call that formed no factors.
TEST (FilterSection, TheKeyTrackIsTheSameFromTheCallsFactorsAsFromTheExponential)
{
    for (const float keyTrack : { 0.35f, 1.0f })
    {
        VoiceStageCall call;
        call.sound.filterKeyTrack = keyTrack;
        const auto context = call.context();
        const auto formed = prepareFilterCall (context);
        ASSERT_TRUE (formed.keyTrackFactorsFormed);
        auto notFormed = formed;
        notFormed.keyTrackFactorsFormed = false;

        const auto controls = plainControlsOf (call);
        SampleContext sample;
        sample.refresh = true;
        const auto sampleSetup = prepareFilterSample (formed, context, sample);

        float previous = 0.0f;
        for (const int key : { -3, 0, 1, 59, 60, 61, 72, 126, 127, 128, 140 })
        {
            QuorindVoice fromTable, fromExponential;
            call.startVoice (fromTable, 60);
            call.startVoice (fromExponential, 60);
            fromTable.note = fromExponential.note = key;
            refreshFilterTargets (fromTable, formed, sampleSetup, controls, context, sample);
            refreshFilterTargets (fromExponential, notFormed, sampleSetup, controls, context, sample);

            EXPECT_EQ (fromTable.smoothedCutoff, fromExponential.smoothedCutoff) << "key " << key << ", track " << keyTrack;
            // Higher keys open the filter up to its 20 kHz limit.
            EXPECT_GE (fromTable.smoothedCutoff, previous) << "key " << key << ", track " << keyTrack;
            previous = fromTable.smoothedCutoff;
        }
    }

    // Under reduced quality no voice refreshes: the call forms nothing.
    VoiceStageCall reduced;
    reduced.reducedQuality = true;
    EXPECT_FALSE (prepareFilterCall (reduced.context()).keyTrackFactorsFormed);
}

TEST (FilterSection, ModesOutsideTheirListsFallToTheirNeighbours)
{
    struct Case { int field1, field2, field3, mode1, mode2, mode3; };
    const Case cases[] { { -1, 0, -4, 0, 0, 0 }, { 7, 5, 9, 3, 3, 3 }, { 1, -2, 2, 1, 0, 2 }, { 2, 2, 1, 2, 2, 1 } };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.filter1Mode = c.field1;
        call.sound.filter2Mode = c.field2;
        call.sound.filter3Mode = c.field3;
        const auto setup = prepareFilterCall (call.context());
        EXPECT_EQ (setup.filter1Mode, c.mode1);
        EXPECT_EQ (setup.filter2Mode, c.mode2);
        EXPECT_EQ (setup.filter3Mode, c.mode3);
    }
}

TEST (FilterSection, DrivesAndBypassFrameTheStages)
{
    VoiceStageCall call;
    call.sound.filter1Mode = 0;
    call.sound.filter2Mode = 0;
    call.sound.filter3Mode = 0;
    call.frame.preDrive = 0.0f;
    QuorindVoice voice;
    call.startVoice (voice);
    const auto controls = plainControlsOf (call);
    SampleContext sample;

    // No pre-drive at 0, but the final drive still bends the signal.
    auto setup = prepareFilterCall (call.context());
    const float v = 0.8f;
    EXPECT_FLOAT_EQ (processFilterSection (voice, v, setup, {}, controls, call.context(), sample),
                     v + (std::tanh (0.85f * v) - v) * 0.15f);

    // Bypass: the pre-drive only.
    call.frame.preDrive = 0.5f;
    call.sound.filterBypass = true;
    call.sound.filter1Mode = 1;
    setup = prepareFilterCall (call.context());
    const float k = 1.0f + 1.1500001f * 0.5f;
    EXPECT_FLOAT_EQ (processFilterSection (voice, v, setup, {}, controls, call.context(), sample),
                     v + (std::tanh (k * v) / std::tanh (k) - v) * 0.65f * 0.5f);
}

TEST (FilterSection, RippleStaysWithinThreeAndSharesItsFirstAllpassWithFilter3)
{
    VoiceStageCall call;
    call.sound.filter1Mode = 3;
    call.sound.filter2Mode = 0;
    call.sound.filter3Mode = 0;
    call.sound.aether = 1.0f;
    call.rebuildFrame();
    call.frame.preDrive = 0.0f;
    QuorindVoice voice;
    call.startVoice (voice, 60, 1.0f);
    const auto setup = prepareFilterCall (call.context());
    const auto controls = plainControlsOf (call);
    SampleContext sample;

    for (int i = 0; i < 200; ++i)
    {
        const float in = i % 2 == 0 ? 40.0f : -40.0f;
        const float out = processFilterSection (voice, in, setup, {}, controls, call.context(), sample);
        // The final drive maps 3 to at most 3.
        ASSERT_LE (std::abs (out), 3.0f);
    }

    // Filter 3's all-pass works on the ripple's first pair: from the same state one sample
    // apart, the ripple's second pair agrees but the first does not.
    auto withAllpass = voice;
    call.sound.filter3Mode = 3;
    const auto both = prepareFilterCall (call.context());
    processFilterSection (voice, 0.5f, setup, {}, controls, call.context(), sample);
    processFilterSection (withAllpass, 0.5f, both, {}, controls, call.context(), sample);
    EXPECT_EQ (withAllpass.rippleStates[2], voice.rippleStates[2]);
    EXPECT_EQ (withAllpass.rippleStates[3], voice.rippleStates[3]);
    EXPECT_NE (withAllpass.rippleStates[0], voice.rippleStates[0]);
}

//==============================================================================
TEST (FilterSection, TheLadderCachesItsCoefficientsWithinItsThresholds)
{
    QuorindVoice voice;
    const double rate = 48000.0;

    processLegacyLadderSample (voice, 0.5f, 500.0f, 1.0f, 0, rate);
    EXPECT_EQ (voice.ladderCachedCutoff[0], 500.0f);
    const float g = voice.ladderG[0];
    EXPECT_FLOAT_EQ (g, 1.0f - std::exp (-quorind::twoPiF * 500.0f * 1.08f / 48000.0f));
    EXPECT_FLOAT_EQ (voice.ladderK[0], 3.2f * std::pow ((1.0f - 0.01f) / 1.99f, 1.15f));

    // 5 Hz at 500 Hz is below max(3, 8): the cache holds for eight calls, then refreshes.
    for (int i = 0; i < 8; ++i)
    {
        processLegacyLadderSample (voice, 0.5f, 505.0f, 1.0f, 0, rate);
        ASSERT_EQ (voice.ladderCachedCutoff[0], 500.0f) << i;
    }
    processLegacyLadderSample (voice, 0.5f, 505.0f, 1.0f, 0, rate);
    EXPECT_EQ (voice.ladderCachedCutoff[0], 505.0f);

    // A larger move refreshes at once; the second slot keeps its own cache and stages.
    processLegacyLadderSample (voice, 0.5f, 600.0f, 1.0f, 0, rate);
    EXPECT_EQ (voice.ladderCachedCutoff[0], 600.0f);
    EXPECT_EQ (voice.ladderCachedCutoff[1], -1.0f);
    EXPECT_EQ (voice.ladderStages[1][0], 0.0f);

    // Limits: 20..19500 Hz (and 0.45 x the rate), resonance 0.01..2.
    struct Case { float cutoff, resonance; double rate; float cachedCutoff, cachedResonance; };
    const Case cases[] { { 5.0f, 0.0f, 48000.0, 20.0f, 0.01f }, { 30000.0f, 9.0f, 48000.0, 19500.0f, 2.0f },
                         { 30000.0f, 1.0f, 22050.0, 9922.5f, 1.0f } };
    for (const auto& c : cases)
    {
        QuorindVoice fresh;
        processLegacyLadderSample (fresh, 0.1f, c.cutoff, c.resonance, 1, c.rate);
        EXPECT_EQ (fresh.ladderCachedCutoff[1], c.cachedCutoff);
        EXPECT_EQ (fresh.ladderCachedResonance[1], c.cachedResonance);
    }
}

// The ladder keeps each stage's tanh for the next sample; whatever it keeps, every sample
// must equal the stage equations evaluated afresh (nine tanh) with the coefficients it
// used, for both slots run side by side, through cutoff and resonance sweeps that move the
// cache, and across a reset that clears the stages mid-run.
TEST (FilterSection, TheLadderStepsExactlyAsItsStageEquations)
{
    const auto referenceStep = [] (std::array<float, 4>& s, float input, float g, float k)
    {
        using quorind::floatTanh;
        const float u = floatTanh ((input - k * s[3]) * 1.18f);
        s[0] += g * (u - floatTanh (1.04f * s[0]));
        s[1] += g * (floatTanh (1.04f * s[0]) - floatTanh (1.04f * s[1]));
        s[2] += g * (floatTanh (1.04f * s[1]) - floatTanh (1.04f * s[2]));
        s[3] += g * (floatTanh (1.04f * s[2]) - floatTanh (1.04f * s[3]));
        return floatTanh (0.96f * s[3]);
    };

    QuorindVoice voice;
    std::array<std::array<float, 4>, 2> reference {};
    std::uint32_t noise = 0x13579BDFu;

    for (int i = 0; i < 6000; ++i)
    {
        if (i == 3000)
        {
            voice.reset();
            reference = {};
        }

        for (int slot = 0; slot < 2; ++slot)
        {
            const auto s = (size_t) slot;
            const float input = (slot == 0 ? 3.0f : 0.4f) * quorind::xorshiftNoise (noise);
            const float cutoff = 60.0f + 9000.0f * (0.5f + 0.5f * std::sin (0.002f * (float) i + (float) slot));
            const float resonance = 1.0f + std::sin (0.0031f * (float) i);
            const float out = processLegacyLadderSample (voice, input, cutoff, resonance, slot, 48000.0);
            const float expected = referenceStep (reference[s], input, voice.ladderG[s], voice.ladderK[s]);

            ASSERT_EQ (out, expected) << "slot " << slot << ", sample " << i;
            ASSERT_EQ (voice.ladderStages[s], reference[s]) << "slot " << slot << ", sample " << i;
        }
    }
}

// The section run over several voices at once, on the baseline and the four-wide path, must
// give every voice exactly its own run alone on the baseline path: each stage combination
// worth telling apart (both ladders, the state-variable stages, ripple and all-pass, clip,
// drives on and off, bypass), more voices than one pass takes, voices in different states,
// and one voice reset midway. Their control refresh runs for all of them at once too.
TEST (FilterSection, SeveralVoicesAtOnceEqualEachVoiceAlone)
{
    KernelChoiceGuard guard;

    struct Stages { int filter1, filter2, filter3; float preDrive; bool bypass; };
    const Stages stageSets[] { { 2, 1, 2, 0.6f, false }, { 1, 2, 1, 0.0f, false }, { 3, 3, 3, 0.3f, false },
                               { 2, 0, 2, 1.0f, false }, { 3, 1, 0, 0.5f, true } };
    constexpr int numVoices = 19;

    for (const bool wide : { false, true })
    for (const auto& stages : stageSets)
    {
        VoiceStageCall call;
        call.sound.filter1Mode = stages.filter1;
        call.sound.filter2Mode = stages.filter2;
        call.sound.filter3Mode = stages.filter3;
        call.sound.filterBypass = stages.bypass;
        call.sound.resonance = 1.4f;
        call.sound.slowDriftAmount = 1.0f;
        call.frame.preDrive = stages.preDrive;
        const auto context = call.context();
        const auto setup = prepareFilterCall (context);
        const auto controls = plainControlsOf (call);

        std::vector<QuorindVoice> together ((size_t) numVoices);
        std::vector<QuorindVoice*> voices;
        for (int n = 0; n < numVoices; ++n)
        {
            auto& voice = call.startVoice (together[(size_t) n], 30 + 4 * n, 0.2f + 0.04f * (float) n);
            voice.env2Value = 0.05f * (float) n;
            voice.smoothedCutoff = 100.0f + 900.0f * (float) n;
            // Values that reach the refresh's clamps and its velocity branch both ways.
            voice.filterVelocityAmount = n % 3 == 0 ? 0.0f : 0.3f;
            voice.env3Follower = 0.1f * (float) n - 0.4f;
            voice.motionWalk = 4.0f * (float) (n % 5) - 8.0f;
            voice.spreadOffset = 0.01f * (float) (n % 4);
            voice.brightnessFollower = 0.05f * (float) n;
            voices.push_back (&voice);
        }
        auto alone = together;
        const std::vector<const VoiceControls*> voiceControls ((size_t) numVoices, &controls);
        std::vector<float> inputs ((size_t) numVoices), outputs ((size_t) numVoices);
        std::uint32_t noise = 0x2468ACE1u;

        for (int i = 0; i < 600; ++i)
        {
            if (i == 300)
            {
                together[5].reset();
                alone[5].reset();
            }

            SampleContext sample;
            sample.index = i;
            sample.refresh = (i & call.controlRefreshMask) == 0;
            sample.lfoOutputs[1] = 2.5f * quorind::xorshiftNoise (noise);
            sample.randomOutputs[0] = 0.1f * quorind::xorshiftNoise (noise);
            const auto sampleSetup = prepareFilterSample (setup, context, sample);
            for (int n = 0; n < numVoices; ++n)
            {
                inputs[(size_t) n] = (1.0f + 0.2f * (float) n) * quorind::xorshiftNoise (noise);
                if (sample.refresh)
                    refreshFilterTargets (alone[(size_t) n], setup, sampleSetup, controls, context, sample);
            }

            quorind::fastmath::chooseWideKernels (wide);
            if (sample.refresh)
                refreshFilterTargetsOfVoices (voices.data(), voiceControls.data(), numVoices, setup, sampleSetup, context,
                                              sample);
            processFilterSectionVoices (voices.data(), voiceControls.data(), inputs.data(), outputs.data(), numVoices,
                                        setup, sampleSetup, context, sample);
            quorind::fastmath::chooseWideKernels (false);
            for (int n = 0; n < numVoices; ++n)
                ASSERT_EQ (outputs[(size_t) n], processFilterSection (alone[(size_t) n], inputs[(size_t) n], setup,
                                                                      sampleSetup, controls, context, sample))
                    << "stages " << stages.filter1 << stages.filter2 << stages.filter3 << ", voice " << n
                    << ", sample " << i << (wide ? ", four-wide" : "");
        }
    }
}

TEST (FilterSection, Filter2NeverGoesBelow30HzAndTakesItsTypeFromTheMode)
{
    struct Case { int mode; juce::dsp::StateVariableTPTFilterType type; };
    const Case cases[] { { 1, juce::dsp::StateVariableTPTFilterType::lowpass },
                         { 2, juce::dsp::StateVariableTPTFilterType::bandpass },
                         { 3, juce::dsp::StateVariableTPTFilterType::highpass },
                         { 6, juce::dsp::StateVariableTPTFilterType::highpass } };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.filter2Mode = c.mode;
        call.sound.cutoff = 20.0f;
        QuorindVoice voice;
        call.startVoice (voice, 0);
        voice.smoothedCutoff = 20.0f;
        runSection (call, voice, 4);
        EXPECT_EQ (voice.filter2.getType(), c.type);
        EXPECT_GE (voice.filter2.getCutoffFrequency(), 30.0f);
    }
}
