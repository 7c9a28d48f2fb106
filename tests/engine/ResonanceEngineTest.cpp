#include "engine/EngineMath.h"
#include "engine/MorphWavetableBank.h"
#include "engine/ResonanceEngine.h"
#include "engine/VoiceStageFixture.h"
#include "support/KernelChoiceGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
double phaseOfSample (double index) { return quorind::twoPi * index / MorphWavetableBank::tableLength; }

// Renders a voice through the engine for a while; returns the largest |resonanceOutput|
// (infinity once it is not finite) and the weights' range.
struct EngineRun
{
    float peak = 0.0f;
    float lowestWeight = 10.0f, highestWeight = -10.0f;
};

EngineRun runEngine (const VoiceStageCall& call, QuorindVoice& voice, int samples)
{
    const auto context = call.context();
    const auto setup = prepareResonanceCall (context);
    const auto controls = plainControlsOf (call);
    EngineRun run;

    for (int i = 0; i < samples; ++i)
    {
        SampleContext sample;
        sample.index = i;
        sample.driftOffset = 0.05f * std::sin (0.001f * (float) i);
        const float weight = processResonanceEngine (voice, setup, controls, noModulation, context, sample);
        if (! std::isfinite (voice.resonanceOutput) || ! std::isfinite (weight))
        {
            run.peak = INFINITY;
            return run;
        }
        run.peak = std::max (run.peak, std::abs (voice.resonanceOutput));
        run.lowestWeight = std::min (run.lowestWeight, weight);
        run.highestWeight = std::max (run.highestWeight, weight);
    }
    return run;
}

// A sound that lights every layer.
VoiceStageCall brightCall (double sampleRate)
{
    VoiceStageCall call;
    call.sampleRate = sampleRate;
    auto& s = call.sound;
    s.aether = s.drift = s.motion = s.air = s.space = s.depth = 0.9f;
    s.glowAmount = 0.6f;
    s.auraAmount = s.auraMorph = s.harmonicGlowAmount = s.airTextureAmount = 1.0f;
    s.auraRate = 0.3f;
    s.internalMotion1 = s.internalMotion2 = s.internalMotion3 = s.slowDriftAmount = 1.0f;
    call.rebuildFrame();
    return call;
}
} // namespace

//==============================================================================
TEST (MorphWavetableBank, EveryTablePeaksAtExactlyOne)
{
    const auto& bank = getMorphWavetableBank();

    for (const auto& table : bank.tables)
    {
        float peak = 0.0f;
        for (const float sample : table)
            peak = std::max (peak, std::abs (sample));
        EXPECT_EQ (peak, 1.0f);
    }

    // One bank per process, built once; a fresh build gives the same tables.
    EXPECT_EQ (&getMorphWavetableBank(), &bank);
    MorphWavetableBank fresh;
    makeMorphWavetableBank (fresh);
    EXPECT_EQ (fresh.tables, bank.tables);
}

TEST (MorphWavetableBank, ReadsInterpolateAcrossTablesAndWrapFromTheLastSample)
{
    const auto& bank = getMorphWavetableBank();
    const auto& t = bank.tables;

    struct Case { float position; double sampleIndex; float expected; };
    const Case cases[] {
        { 0.0f, 10.0, t[0][10] },
        { -0.5f, 10.0, t[0][10] },
        { 1.0f, 10.0, t[3][10] },
        { 1.4f, 10.0, t[3][10] },
        { 0.5f, 10.0, 0.5f * (t[1][10] + t[2][10]) },
        { 0.0f, 255.0, t[0][255] },
        { 0.0f, 255.5, 0.5f * (t[0][255] + t[0][0]) },
        { 1.0f, 255.75, t[3][255] + 0.75f * (t[3][0] - t[3][255]) },
        { 0.0f, 256.0 + 3.0, t[0][3] },
        { 0.0f, -256.0 + 3.0, t[0][3] },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (readMorphTable (bank, c.position, phaseOfSample (c.sampleIndex)), c.expected, 2e-6f)
            << "position " << c.position << ", sample " << c.sampleIndex;
}

// The batched and the split reads give the single read's bits across positions (negative, between and
// past the tables) and phases (negative, across the wrap, several turns out).
TEST (MorphWavetableBank, BatchedReadsMatchSingleReadsBitForBit)
{
    const auto& bank = getMorphWavetableBank();
    constexpr std::size_t batch = 6;
    float positions[batch] {};
    double phases[batch] {};
    std::size_t filled = 0;

    const auto flush = [&]
    {
        float reads[batch];
        readMorphTables (bank, positions, phases, reads);
        for (std::size_t i = 0; i < filled; ++i)
        {
            const float single = readMorphTable (bank, positions[i], phases[i]);
            ASSERT_EQ (std::memcmp (&reads[i], &single, sizeof (float)), 0)
                << "position " << positions[i] << ", phase " << phases[i];

            // The same read from its position half and its phase half.
            int j;
            float g;
            morphTablePhaseIndicesOf (&phases[i], 1, &j, &g);
            const float split = morphTableBlend (bank, morphTablePositionOf (positions[i]), j, g);
            ASSERT_EQ (std::memcmp (&split, &single, sizeof (float)), 0)
                << "split read, position " << positions[i] << ", phase " << phases[i];
        }
        filled = 0;
    };

    for (float position = -0.25f; position <= 1.25f; position += 0.0371f)
        for (double phase = -20.0; phase <= 20.0; phase += 0.01237)
        {
            positions[filled] = position;
            phases[filled] = phase;
            if (++filled == batch)
                flush();
        }
    for (const double phase : { 0.0, -0.0, quorind::twoPi, std::nextafter (quorind::twoPi, 0.0), phaseOfSample (255.999999) })
        for (const float position : { 0.0f, -0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0e30f })
        {
            positions[filled] = position;
            phases[filled] = phase;
            if (++filled == batch)
                flush();
        }
    flush();
}

//==============================================================================
TEST (ResonanceEngine, StaysFiniteAndBoundedAcrossRatesAndNotes)
{
    const double rates[] { 22050.0, 44100.0, 48000.0, 96000.0 };
    const int notes[] { 0, 36, 69, 108, 127 };

    for (const double rate : rates)
        for (const int note : notes)
            for (int character = -1; character <= 4; ++character)
            {
                auto call = brightCall (rate);
                call.sound.auraCharacter = character;
                QuorindVoice voice;
                call.startVoice (voice, note, 1.0f);
                voice.ampEnvelopeValue = 1.0f;
                voice.filterFollower = voice.brightnessFollower = 1.0f;
                voice.brightnessOffset = 0.26f;
                voice.motionWalk = 1.0f;

                const auto run = runEngine (call, voice, 2000);
                ASSERT_LT (run.peak, 2.0f) << rate << " Hz, note " << note << ", character " << character;
                ASSERT_GT (run.peak, 0.0f);
                ASSERT_GE (run.lowestWeight, 0.9f);
                ASSERT_LE (run.highestWeight, 1.1f);
                ASSERT_GE (voice.internalPhases[VoicePhase::partialBase], 0.0);
                ASSERT_LT (voice.internalPhases[VoicePhase::partialBase], quorind::twoPi);
            }
}

TEST (ResonanceEngine, ReducedDetailKeepsOnlyTheTwoSlowLayers)
{
    auto call = brightCall (48000.0);
    call.reducedDetail = true;
    const auto setup = prepareResonanceCall (call.context());

    EXPECT_TRUE (setup.layersOn[1]);
    EXPECT_TRUE (setup.layersOn[2]);
    for (int layer = 3; layer <= 11; ++layer)
        EXPECT_FALSE (setup.layersOn[layer]) << "layer " << layer;
    EXPECT_FALSE (setup.advanceDrift);

    QuorindVoice voice;
    call.startVoice (voice);
    for (auto& phase : voice.internalPhases)
        phase = 0.5;
    voice.resonanceStepPhase = 0.25;
    const auto noiseState = voice.voiceNoiseState;
    runEngine (call, voice, 64);

    for (const int untouched : { 0, 1, 4, 5, 6, 7 })
        EXPECT_EQ (voice.internalPhases[(size_t) untouched], 0.5) << "phase " << untouched;
    EXPECT_NE (voice.internalPhases[VoicePhase::harmonicSlow], 0.5);
    EXPECT_NE (voice.internalPhases[VoicePhase::slowLayer], 0.5);
    EXPECT_EQ (voice.resonancePhases[ResonancePhase::drift], 0.0);
    EXPECT_EQ (voice.resonanceStepPhase, 0.25);
    EXPECT_EQ (voice.voiceNoiseState, noiseState) << "no layer draws noise";
}

TEST (ResonanceEngine, ALayerWhoseLevelIsAtMostTheThresholdIsOff)
{
    VoiceStageCall call;
    auto& s = call.sound;
    s.aether = s.drift = s.motion = s.air = s.space = s.depth = s.warmth = s.tone = s.width = 0.0f;
    s.auraAmount = s.auraMorph = s.harmonicGlowAmount = s.airTextureAmount = s.airTextureColor = s.env2Amount = 0.0f;
    s.internalMotion1 = s.internalMotion2 = s.internalMotion3 = s.slowDriftAmount = 0.0f;
    s.morphMode = 2; // a body type that pulls neither air nor glow
    call.rebuildFrame();
    ASSERT_EQ (call.frame.glow, 0.0f);
    ASSERT_EQ (call.frame.air, 0.0f);

    // Only the aura's own amount is left; at 0.0005 exactly it stays off, above it plays.
    s.auraAmount = 0.0005f;
    EXPECT_FALSE (prepareResonanceCall (call.context()).layersOn[9]);
    s.auraAmount = 0.0006f;
    EXPECT_TRUE (prepareResonanceCall (call.context()).layersOn[9]);
}

TEST (ResonanceEngine, TheOutputFollowsItsTargetWithinTenMilliseconds)
{
    auto call = brightCall (48000.0);
    QuorindVoice voice;
    call.startVoice (voice, 60, 1.0f);
    voice.ampEnvelopeValue = 1.0f;
    voice.filterFollower = voice.brightnessFollower = 1.0f;

    const auto setup = prepareResonanceCall (call.context());
    EXPECT_FLOAT_EQ (setup.outputCoefficient, 1.0f / 480.0f);

    // A huge start value falls back by the coefficient each sample, whatever the target.
    voice.resonanceOutput = 100.0f;
    SampleContext sample;
    processResonanceEngine (voice, setup, plainControlsOf (call), noModulation, call.context(), sample);
    EXPECT_NEAR (voice.resonanceOutput, 100.0f * (1.0f - 1.0f / 480.0f), 0.01f);
}

// A voice whose controls are not the call's plain ones forms its own terms. Controls equal
// in value (a -0 where the call has +0) must render the same bits as the plain ones; a
// modulated value must be heard.
TEST (ResonanceEngine, AVoiceWithItsOwnControlsRendersFromThemAlone)
{
    auto call = brightCall (48000.0);
    call.sound.internalMotion3 = 0.0f;
    call.rebuildFrame();
    const auto context = call.context();
    const auto setup = prepareResonanceCall (context);
    const auto plain = plainControlsOf (call);
    ASSERT_EQ (plain.internalMotion3, 0.0f);

    struct Case { const char* name; VoiceControls controls; bool sameSound; };
    auto signedZero = plain;
    signedZero.internalMotion3 = -0.0f;
    auto brighter = plain;
    brighter.tone = std::min (1.0f, plain.tone + 0.2f);
    brighter.air = std::max (0.0f, plain.air - 0.3f);
    const Case cases[] { { "signed zero", signedZero, true }, { "modulated tone and air", brighter, false } };

    for (const auto& c : cases)
    {
        QuorindVoice reference, voice;
        for (auto* v : { &reference, &voice })
        {
            call.startVoice (*v, 57, 1.0f);
            v->ampEnvelopeValue = 1.0f;
            v->filterFollower = v->brightnessFollower = 1.0f;
            v->brightnessOffset = 0.26f;
            v->motionWalk = 0.4f;
        }

        bool identical = true;
        for (int i = 0; i < 4000; ++i)
        {
            SampleContext sample;
            sample.index = i;
            sample.driftOffset = 0.05f * std::sin (0.001f * (float) i);
            const float referenceWeight = processResonanceEngine (reference, setup, plain, noModulation, context, sample);
            const float weight = processResonanceEngine (voice, setup, c.controls, noModulation, context, sample);
            identical = identical && std::memcmp (&referenceWeight, &weight, sizeof (float)) == 0
                     && std::memcmp (&reference.resonanceOutput, &voice.resonanceOutput, sizeof (float)) == 0;
        }
        EXPECT_EQ (identical, c.sameSound) << c.name;
        EXPECT_TRUE (std::isfinite (voice.resonanceOutput)) << c.name;
    }
}

// Voices taken together (more than one batch of sixteen, one of them modulated) render
// each exactly as that voice alone on the baseline path, state and weight included, with
// the batch on either path. In the second sound the modulated voice's controls are 0 but
// a little air, so its table chorus and partials rest while the other voices' run, and so
// do its grains, at a level just below the audible one (not 0).
TEST (ResonanceEngine, VoicesTogetherRenderAsEachAlone)
{
    KernelChoiceGuard guard;
    for (const bool modulatedRests : { false, true })
    for (const bool wide : { false, true })
    {
        auto call = brightCall (44100.0);
        if (modulatedRests)
        {
            call.sound.auraMorph = call.sound.harmonicGlowAmount = 0.0f;
            call.rebuildFrame();
        }
        const auto context = call.context();
        const auto setup = prepareResonanceCall (context);
        const auto plain = plainControlsOf (call);
        auto modulated = plain;
        modulated.tone = 0.3f;
        if (modulatedRests)
        {
            modulated = VoiceControls {};
            modulated.air = 0.002f;
        }

        constexpr int count = 19;
        std::array<QuorindVoice, count> together, alone;
        std::array<VoiceControls, count> controls;
        std::array<VoiceModulation, count> modulations {};
        for (int i = 0; i < count; ++i)
        {
            for (auto* v : { &together[(size_t) i], &alone[(size_t) i] })
            {
                call.startVoice (*v, 30 + 4 * i, 1.0f);
                v->ampEnvelopeValue = 1.0f;
                v->filterFollower = v->brightnessFollower = 0.8f;
                v->brightnessOffset = 0.02f * (float) i;
                v->motionWalk = 0.1f * (float) (i % 5);
            }
            controls[(size_t) i] = i == 7 ? modulated : plain;
            modulations[(size_t) i].combinedVoiceModulation = { 0.01f * (float) i, -0.02f, 0.03f, 0.1f };
        }

        std::array<QuorindVoice*, count> voices;
        std::array<const VoiceControls*, count> controlsOf;
        std::array<const VoiceModulation*, count> modulationsOf;
        for (int i = 0; i < count; ++i)
        {
            voices[(size_t) i] = &together[(size_t) i];
            controlsOf[(size_t) i] = &controls[(size_t) i];
            modulationsOf[(size_t) i] = &modulations[(size_t) i];
        }

        for (int n = 0; n < 3000; ++n)
        {
            SampleContext sample;
            sample.index = n;
            sample.driftOffset = 0.04f * std::sin (0.002f * (float) n);
            std::array<float, count> weights {};
            quorind::fastmath::chooseWideKernels (wide);
            processResonanceEngineVoices (voices.data(), controlsOf.data(), modulationsOf.data(), count, setup, context,
                                          sample, weights.data());

            quorind::fastmath::chooseWideKernels (false);
            for (int i = 0; i < count; ++i)
            {
                auto& a = alone[(size_t) i];
                const auto& b = together[(size_t) i];
                const float weight = processResonanceEngine (a, setup, controls[(size_t) i], modulations[(size_t) i], context,
                                                             sample);
                const auto where = [&] { return (wide ? "wide, voice " : "baseline, voice ") + std::to_string (i)
                                                + ", sample " + std::to_string (n)
                                                + (modulatedRests ? ", modulated voice resting" : ""); };
                ASSERT_EQ (std::memcmp (&weight, &weights[(size_t) i], sizeof (float)), 0) << where();
                ASSERT_EQ (std::memcmp (&a.resonanceOutput, &b.resonanceOutput, sizeof (float)), 0) << where();
                ASSERT_EQ (a.internalPhases, b.internalPhases) << where();
                ASSERT_EQ (a.resonanceStates, b.resonanceStates) << where();
                ASSERT_EQ (a.voiceNoiseState, b.voiceNoiseState) << where();
            }
        }
    }
}
