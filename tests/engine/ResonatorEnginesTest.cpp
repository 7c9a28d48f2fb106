#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/MorphWavetableBank.h"
#include "engine/ResonanceEngine.h"
#include "engine/ResonatorEngines.h"
#include "engine/VoiceStageFixture.h"
#include "support/KernelChoiceGuard.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Kellet's economy pink filter as a plain reference.
float pinkStep (std::array<float, 3>& b, float u)
{
    b[0] = 0.99765f * b[0] + 0.099046f * u;
    b[1] = 0.963f * b[1] + 0.2965164f * u;
    b[2] = 0.57f * b[2] + 1.0526913f * u;
    const float pink = 0.2f * (b[0] + b[1] + b[2] + 0.1848f * u);
    return pink < -1.0f ? -1.0f : (pink > 1.0f ? 1.0f : pink);
}

// Engine mixes and modes in one go; the follower stays at 0 unless a test sets it.
void setEngines (VoiceStageCall& call, std::array<int, 3> modes, std::array<float, 3> mixes)
{
    call.sound.engine1Mode = modes[0];
    call.sound.engine2Mode = modes[1];
    call.sound.engine3Mode = modes[2];
    call.sound.engine1Mix = mixes[0];
    call.sound.engine2Mix = mixes[1];
    call.sound.engine3Mix = mixes[2];
}
} // namespace

//==============================================================================
// The generator is shared by every voice: each voice takes, in slot order, its white
// draw, its pink draw and then the two air draws, each only when its part is on.
TEST (ResonatorEngines, NoiseDrawsFollowSlotOrderWhitePinkThenAir)
{
    struct Case { float white, pink, air, aether; int drawsPerVoice; };
    const Case cases[] {
        { 0.3f, 0.4f, 1.0f, 1.0f, 4 },
        { 0.3f, 0.4f, 0.0f, 0.0f, 2 },
        { 0.3f, 0.0f, 1.0f, 1.0f, 3 },
        { 0.0f, 0.4f, 0.0f, 0.0f, 1 },
        { 0.00001f, 0.00001f, 0.0f, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.whiteNoiseMix = c.white;
        call.sound.pinkNoiseMix = c.pink;
        call.sound.air = c.air;
        call.sound.aether = c.aether;
        call.sound.motion = 1.0f;
        call.rebuildFrame();
        const auto context = call.context();
        const auto setup = prepareResonatorCall (context);
        ASSERT_EQ (setup.airNoiseEnabled, c.air > 0.0f);

        std::uint32_t shared = 0x2468ACE1u;
        std::array<float, 3> pinkStates {};
        QuorindVoice first, second;
        call.startVoice (first);
        call.startVoice (second);

        QuorindVoice* const voices[] { &first, &second };
        NoiseOutputs outputs[2];
        renderVoiceNoiseOfVoices (voices, 2, shared, pinkStates, setup, outputs);
        const auto& a = outputs[0];
        const auto& b = outputs[1];

        // The same draws by hand, in the stated order.
        std::uint32_t reference = 0x2468ACE1u;
        std::array<float, 3> referencePink {};
        float expectedNoise[2] {}, expectedAir[2] {}, filterState[2] {};
        for (int voice = 0; voice < 2; ++voice)
        {
            float n = 0.0f;
            if (c.white > 0.00001f)
                n = quorind::xorshiftNoise (reference) * c.white;
            if (c.pink > 0.00001f)
                n += pinkStep (referencePink, quorind::xorshiftNoise (reference)) * c.pink;
            if (std::abs (n) > 0.000001f)
            {
                n *= 0.25f + 1.5f * call.sound.noiseColor;
                filterState[voice] += (n - filterState[voice]) * setup.noiseFilterCoefficient;
                n = 0.09f * filterState[voice];
            }
            expectedNoise[voice] = n;

            if (setup.airNoiseEnabled)
            {
                const float u1 = quorind::xorshiftNoise (reference);
                const float pinkAir = pinkStep (referencePink, quorind::xorshiftNoise (reference));
                expectedAir[voice] = (0.56f * u1 + 0.44f * pinkAir) * setup.airNoiseLevel * setup.airNoiseMotion;
            }
        }

        EXPECT_EQ (a.noiseSignal, expectedNoise[0]);
        EXPECT_EQ (b.noiseSignal, expectedNoise[1]);
        EXPECT_EQ (a.airNoise, expectedAir[0]);
        EXPECT_EQ (b.airNoise, expectedAir[1]);
        EXPECT_EQ (shared, reference);
        EXPECT_EQ (pinkStates, referencePink);

        std::uint32_t counted = 0x2468ACE1u;
        for (int i = 0; i < 2 * c.drawsPerVoice; ++i)
            quorind::xorshiftNoise (counted);
        EXPECT_EQ (shared, counted) << "draws per voice " << c.drawsPerVoice;

        if (c.drawsPerVoice > 0)
            EXPECT_NE (a.noiseSignal, b.noiseSignal) << "two voices share one generator";
        else
            EXPECT_EQ (first.noiseFilterState(), 0.0f);
    }
}

TEST (ResonatorEngines, NoiseFilterCornerIsHeldBetween1HzAnd045TimesTheRate)
{
    struct Case { float cutoff; double rate; double corner; };
    const Case cases[] { { 0.5f, 44100.0, 1.0 }, { 30000.0f, 44100.0, 19845.0 }, { 9000.0f, 48000.0, 9000.0 } };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sampleRate = c.rate;
        call.sound.noiseFilterCutoff = c.cutoff;
        const auto setup = prepareResonatorCall (call.context());
        EXPECT_FLOAT_EQ (setup.noiseFilterCoefficient, (float) (1.0 - std::exp (-quorind::twoPi * c.corner / c.rate)));
    }
}

//==============================================================================
TEST (ResonatorEngines, WeightsNormaliseAndOnlyNeededSourcesRun)
{
    VoiceStageCall call;
    QuorindVoice voice;
    call.startVoice (voice);
    const auto phasesAtStart = voice.internalPhases;

    // Silent mixes and a silent follower: no weight, no source.
    setEngines (call, { 1, 1, 1 }, { 0.0f, 0.0f, 0.0f });
    auto outputs = renderResonatorEngines (voice, 0.5f, call.context(), prepareResonatorCall (call.context()), noModulation);
    EXPECT_EQ (outputs.weight, (std::array<float, 3> { 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (voice.internalPhases, phasesAtStart);

    // The follower alone plays all three at 5/14, 4/14 and 5/14.
    voice.env3Follower = 0.5f;
    outputs = renderResonatorEngines (voice, 0.5f, call.context(), prepareResonatorCall (call.context()), noModulation);
    EXPECT_FLOAT_EQ (outputs.weight[0], 5.0f / 14.0f);
    EXPECT_FLOAT_EQ (outputs.weight[1], 4.0f / 14.0f);
    EXPECT_FLOAT_EQ (outputs.weight[2], 5.0f / 14.0f);

    // RES1 "String" alone passes 0.9 of the oscillators and runs no source.
    voice.env3Follower = 0.0f;
    const auto phases = voice.internalPhases;
    setEngines (call, { 0, 2, 3 }, { 1.0f, 0.0f, 0.0f });
    outputs = renderResonatorEngines (voice, 0.5f, call.context(), prepareResonatorCall (call.context()), noModulation);
    EXPECT_FLOAT_EQ (outputs.output[0], 0.45f);
    EXPECT_EQ (outputs.weight[0], 1.0f);
    EXPECT_EQ (voice.internalPhases, phases);

    // RES1 "Modal" alone: the oscillators do not reach the output; only the modal phases move.
    setEngines (call, { 2, 0, 0 }, { 0.7f, 0.0f, 0.0f });
    const auto setup = prepareResonatorCall (call.context());
    auto copy = voice;
    const auto withSignal = renderResonatorEngines (voice, 0.9f, call.context(), setup, noModulation);
    const auto withoutSignal = renderResonatorEngines (copy, 0.0f, call.context(), setup, noModulation);
    EXPECT_EQ (withSignal.output[0], withoutSignal.output[0]);
    EXPECT_NE (voice.internalPhases[VoicePhase::modal1], phases[VoicePhase::modal1]);
    EXPECT_NE (voice.internalPhases[VoicePhase::modal3], phases[VoicePhase::modal3]);
    EXPECT_EQ (voice.internalPhases[VoicePhase::morphTable], phases[VoicePhase::morphTable]);
    EXPECT_EQ (voice.internalPhases[VoicePhase::sineSource], phases[VoicePhase::sineSource]);
}

// Several voices at once (their sines in one loop, their table reads in one pass), on the
// baseline and the wide path, must give each voice, and move its phases, exactly as it does
// alone on the baseline path, across modes, detail levels and voice walks.
TEST (ResonatorEngines, SeveralVoicesAtOnceEqualEachVoiceAlone)
{
    KernelChoiceGuard guard;
    struct Case { std::array<int, 3> modes; std::array<float, 3> mixes; int performanceMode; bool reducedDetail; int voices; };
    const Case cases[] {
        { { 1, 2, 1 }, { 0.44f, 0.34f, 0.22f }, 0, false, 16 },  // the start-up sound's engines
        { { 4, 4, 4 }, { 0.5f, 0.5f, 0.5f }, 2, true, 3 },       // every source, two partials
        { { 4, 4, 4 }, { 0.5f, 0.6f, 0.4f }, 0, false, 5 },      // every source and partial
        { { 2, 1, 3 }, { 0.3f, 0.0f, 0.7f }, 3, true, 19 },      // one partial, more voices than a batch
        { { 0, 3, 0 }, { 0.5f, 0.0f, 0.5f }, 0, false, 19 },     // table and modes only where the follower lifts RES2
        { { 0, 0, 0 }, { 0.0f, 0.0f, 0.0f }, 0, false, 2 },      // nothing runs
    };

    for (const bool wide : { false, true })
    for (const auto& c : cases)
    {
        VoiceStageCall call;
        setEngines (call, c.modes, c.mixes);
        call.performanceMode = c.performanceMode;
        call.reducedDetail = c.reducedDetail;
        const auto context = call.context();
        const auto setup = prepareResonatorCall (context);

        std::vector<QuorindVoice> together ((size_t) c.voices), alone ((size_t) c.voices);
        std::vector<QuorindVoice*> pointers;
        std::vector<float> mixes;
        for (int v = 0; v < c.voices; ++v)
        {
            auto& voice = together[(size_t) v];
            call.startVoice (voice, 36 + 4 * v, 0.1f + 0.05f * (float) v);
            voice.env3Follower = 0.1f * (float) (v % 4);
            voice.voiceRandom[VoiceWalk::modal] = v % 2 == 0 ? 0.0f : 0.3f;
            voice.voiceRandom[VoiceWalk::sine] = v % 3 == 0 ? 0.0f : -0.2f;
            for (size_t k = 0; k < voice.internalPhases.size(); ++k)
                voice.internalPhases[k] = std::fmod (0.9 * (double) k + 0.5 * v, 2.0 * quorind::pi);
            alone[(size_t) v] = voice;
            pointers.push_back (&voice);
            mixes.push_back (0.2f - 0.03f * (float) v);
        }

        for (int n = 0; n < 40; ++n)
        {
            std::vector<EngineOutputs> outputs ((size_t) c.voices);
            quorind::fastmath::chooseWideKernels (wide);
            renderResonatorEnginesOfVoices (pointers.data(), mixes.data(), c.voices, context, setup, outputs.data());
            quorind::fastmath::chooseWideKernels (false);
            for (int v = 0; v < c.voices; ++v)
            {
                const auto expected = renderResonatorEngines (alone[(size_t) v], mixes[(size_t) v], context, setup, noModulation);
                ASSERT_EQ (outputs[(size_t) v].output, expected.output)
                    << "voice " << v << ", sample " << n << (wide ? ", wide" : "");
                ASSERT_EQ (outputs[(size_t) v].weight, expected.weight);
                ASSERT_EQ (together[(size_t) v].internalPhases, alone[(size_t) v].internalPhases);
            }
        }
    }
}

// Under reduced quality the engines take the oscillators' plain sines in their own loop of
// sines: the same mixes and outputs as the core oscillator's sines handed in, on both paths,
// beside the low sine and the third partial and past a batch of four.
TEST (ResonatorEngines, PlainSinesTakenWithTheSourcesEqualTheOscillatorsOwn)
{
    KernelChoiceGuard guard;
    struct Case { std::array<int, 3> modes; bool reducedDetail; int voices; };
    const Case cases[] {
        { { 4, 0, 1 }, true, 3 },    // oscillators in RES1 and RES2
        { { 0, 4, 4 }, false, 4 },   // the low sine and the third partial take slots before it
        { { 4, 4, 0 }, true, 7 },    // batches of sixteen
    };

    for (const bool wide : { false, true })
    for (const auto& c : cases)
    {
        VoiceStageCall call;
        setEngines (call, c.modes, { 0.5f, 0.4f, 0.3f });
        call.performanceMode = 2;
        call.reducedQuality = true;
        call.reducedDetail = c.reducedDetail;
        const auto context = call.context();
        const auto setup = prepareResonatorCall (context);
        const auto oscillatorSetup = prepareCoreOscillatorCall (context);

        std::vector<QuorindVoice> voices ((size_t) c.voices);
        std::vector<QuorindVoice*> pointers;
        for (int v = 0; v < c.voices; ++v)
        {
            call.startVoice (voices[(size_t) v], 40 + 5 * v, 0.3f + 0.1f * (float) v);
            voices[(size_t) v].env3Follower = 0.2f * (float) (v % 3);
            pointers.push_back (&voices[(size_t) v]);
        }
        auto reference = voices;
        std::vector<QuorindVoice*> referencePointers;
        for (auto& voice : reference)
            referencePointers.push_back (&voice);

        quorind::fastmath::chooseWideKernels (wide);
        for (int n = 0; n < 300; ++n)
        {
            std::vector<float> angles, referenceAngles, mixes ((size_t) c.voices);
            for (int v = 0; v < c.voices; ++v)
            {
                angles.push_back (advanceReducedQualityAngle (voices[(size_t) v], oscillatorSetup, context));
                referenceAngles.push_back (advanceReducedQualityAngle (reference[(size_t) v], oscillatorSetup, context));
            }
            std::vector<EngineOutputs> outputs ((size_t) c.voices), expected ((size_t) c.voices);
            renderResonatorEnginesOfPlainSines (pointers.data(), angles.data(), c.voices, context, setup, outputs.data());
            renderReducedQualitySines (referenceAngles.data(), mixes.data(), c.voices);
            renderResonatorEnginesOfVoices (referencePointers.data(), mixes.data(), c.voices, context, setup, expected.data());

            for (int v = 0; v < c.voices; ++v)
            {
                ASSERT_EQ (outputs[(size_t) v].output, expected[(size_t) v].output)
                    << "voice " << v << ", sample " << n << (wide ? ", wide" : "");
                ASSERT_EQ (outputs[(size_t) v].weight, expected[(size_t) v].weight);
                ASSERT_EQ (voices[(size_t) v].internalPhases, reference[(size_t) v].internalPhases);
            }
        }
    }
}

// Steps formed once for the call (and again when a frequency moves) give every output and
// phase as the steps formed each sample do; a walk away from rest, even
// one of the two, takes its own steps. A call whose walks rest throughout says so, and
// then no sample looks at them.
TEST (ResonatorEngines, StepsFormedForTheCallEqualStepsFormedEachSample)
{
    struct Case { std::array<int, 3> modes; bool reducedDetail; int voices; bool walksRest; };
    const Case cases[] {
        { { 1, 2, 1 }, false, 16, false },  // the start-up sound's engines, batches of sixteen
        { { 4, 4, 4 }, false, 3, false },   // every source and partial
        { { 4, 3, 2 }, true, 4, false },    // two partials
        { { 1, 2, 1 }, false, 16, true },
        { { 4, 4, 4 }, false, 3, true },
        { { 4, 3, 2 }, true, 4, true },
    };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        setEngines (call, c.modes, { 0.5f, 0.6f, 0.4f });
        call.reducedDetail = c.reducedDetail;
        const auto context = call.context();
        const auto perSample = prepareResonatorCall (context);
        auto formed = perSample;
        formed.phaseStepsFormed = true;
        formed.walksRest = c.walksRest;

        std::vector<QuorindVoice> voices ((size_t) c.voices);
        std::vector<QuorindVoice*> pointers;
        for (int v = 0; v < c.voices; ++v)
        {
            auto& voice = voices[(size_t) v];
            call.startVoice (voice, 38 + 5 * v, 0.2f + 0.05f * (float) v);
            voice.filterVelocityAmount = 0.1f * (float) (v % 5);
            voice.env3Follower = 0.3f;
            voice.voiceRandom[VoiceWalk::modal] = v % 3 == 1 && ! c.walksRest ? 0.25f : 0.0f;
            voice.voiceRandom[VoiceWalk::sine] = v % 2 == 1 && ! c.walksRest ? -0.15f : 0.0f;
            pointers.push_back (&voice);
        }
        auto reference = voices;
        std::vector<QuorindVoice*> referencePointers;
        for (auto& voice : reference)
            referencePointers.push_back (&voice);
        const std::vector<float> mixes ((size_t) c.voices, 0.1f);

        for (auto& voice : voices)
            formResonatorPhaseSteps (voice, context, formed);

        for (int n = 0; n < 200; ++n)
        {
            if (n == 100) // a glide step of every other voice
                for (int v = 0; v < c.voices; v += 2)
                {
                    voices[(size_t) v].currentFrequency *= 1.0137;
                    reference[(size_t) v].currentFrequency *= 1.0137;
                    formResonatorPhaseSteps (voices[(size_t) v], context, formed);
                }

            std::vector<EngineOutputs> outputs ((size_t) c.voices), expected ((size_t) c.voices);
            renderResonatorEnginesOfVoices (pointers.data(), mixes.data(), c.voices, context, formed, outputs.data());
            renderResonatorEnginesOfVoices (referencePointers.data(), mixes.data(), c.voices, context, perSample, expected.data());
            for (int v = 0; v < c.voices; ++v)
            {
                const auto& voice = voices[(size_t) v];
                ASSERT_EQ (outputs[(size_t) v].output, expected[(size_t) v].output) << "voice " << v << ", sample " << n;
                ASSERT_EQ (voice.internalPhases, reference[(size_t) v].internalPhases) << "voice " << v << ", sample " << n;
            }
        }
    }
}

// Every mode of every engine mixes the sources as its form says, each engine in its own
// output. A voice at 0 Hz keeps its phases, so the sources are known sines and one read.
TEST (ResonatorEngines, EachEngineModeMixesItsOwnForm)
{
    using Forms = std::array<float (*) (float table, float modal, float sine, float osc, float low), 5>;
    const std::array<Forms, 3> forms { {
        { [] (float, float, float, float o, float) { return 0.9f * o; },
          [] (float t, float, float, float, float) { return 1.05f * t; },
          [] (float, float m, float, float, float) { return 0.95f * m; },
          [] (float t, float, float s, float, float) { return 0.92f * (0.45f * t + s); },
          [] (float t, float m, float, float o, float) { return 0.52f * t + 0.38f * o + 0.2f * m; } },
        { [] (float, float, float, float o, float) { return 0.72f * o; },
          [] (float, float m, float, float, float) { return 1.1f * m; },
          [] (float, float m, float s, float, float) { return 1.02f * (0.36f * s + 0.64f * m); },
          [] (float t, float m, float, float, float) { return 0.28f * t + 0.82f * m; },
          [] (float, float m, float, float, float l) { return 0.26f * l + 0.72f * m; } },
        { [] (float, float, float s, float, float) { return 1.16f * s; },
          [] (float t, float, float s, float, float) { return 0.16f * t + 0.56f * s; },
          [] (float t, float, float s, float, float) { return 0.32f * t + 0.52f * s; },
          [] (float, float m, float s, float, float) { return 0.26f * m + 0.48f * s; },
          [] (float t, float m, float s, float, float) { return 0.22f * t + 0.44f * s + 0.18f * m; } },
    } };

    // RES1 in mode 4 and RES3 in any mode need the table, modal and sine sources.
    const std::array<int, 3> modeSets[] { { 0, 4, 4 }, { 1, 0, 4 }, { 2, 1, 4 }, { 3, 2, 4 }, { 4, 3, 4 },
                                          { 4, 4, 0 }, { 4, 0, 1 }, { 4, 1, 2 }, { 4, 2, 3 } };
    for (const auto& modes : modeSets)
    for (const int voices : { 1, 6 })
    {
        VoiceStageCall call;
        setEngines (call, modes, { 0.5f, 0.5f, 0.5f });
        const auto context = call.context();
        const auto setup = prepareResonatorCall (context);

        std::vector<QuorindVoice> record ((size_t) voices);
        std::vector<QuorindVoice*> pointers;
        for (auto& voice : record)
        {
            call.startVoice (voice);
            voice.currentFrequency = 0.0;
            auto& p = voice.internalPhases;
            p[VoicePhase::morphTable] = 0.4;
            p[VoicePhase::modal1] = 1.1;
            p[VoicePhase::modal2] = 2.3;
            p[VoicePhase::modal3] = 3.7;
            p[VoicePhase::sineSource] = 5.2;
            p[VoicePhase::slowLayer] = 0.8;
            pointers.push_back (&voice);
        }
        const std::vector<float> mixes ((size_t) voices, 0.3f);
        std::vector<EngineOutputs> outputs ((size_t) voices);
        renderResonatorEnginesOfVoices (pointers.data(), mixes.data(), voices, context, setup, outputs.data());

        using quorind::fastmath::sine;
        const float table = readMorphTable (*setup.bank, setup.tablePositionBase, 0.4) * setup.tableGain;
        const float modal = 0.54f * setup.modalGain * (0.64f * sine (1.1f) + 0.24f * sine (2.3f) + 0.16f * sine (3.7f));
        const float sineSource = 0.4f * sine (5.2f) * setup.sineGain;
        const float low = modes[1] == 4 ? sine (0.8f) : 0.0f;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ (outputs.back().output[k], forms[k][(size_t) modes[k]] (table, modal, sineSource, 0.3f, low))
                << "engine " << k + 1 << ", mode " << modes[k] << ", voices " << voices;
    }
}

TEST (ResonatorEngines, TheModalClusterThinsOutWithTheDetail)
{
    struct Case { bool reducedDetail; int mode; bool third; };
    const Case cases[] { { false, 0, true }, { true, 1, false } };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.reducedDetail = c.reducedDetail;
        call.performanceMode = c.mode;
        setEngines (call, { 2, 0, 0 }, { 1.0f, 0.0f, 0.0f });
        QuorindVoice voice;
        call.startVoice (voice);
        renderResonatorEngines (voice, 0.0f, call.context(), prepareResonatorCall (call.context()), noModulation);
        EXPECT_NE (voice.internalPhases[VoicePhase::modal2], 0.0);
        EXPECT_EQ (voice.internalPhases[VoicePhase::modal3] != 0.0, c.third);
    }
}

// The second engine's low modal mode reads the sine of internalPhases[VoicePhase::slowLayer] as the
// resonance engine left it; only the resonance engine's first layer moves that phase.
TEST (ResonatorEngines, LowModalReadsTheResonancePhaseBeforeLayer1AdvancesIt)
{
    VoiceStageCall call;
    setEngines (call, { 0, 4, 0 }, { 0.0f, 1.0f, 0.0f });
    const auto context = call.context();
    const auto setup = prepareResonatorCall (context);
    QuorindVoice voice;
    call.startVoice (voice);
    auto other = voice;
    voice.internalPhases[VoicePhase::slowLayer] = 1.1;
    other.internalPhases[VoicePhase::slowLayer] = 0.0;

    const auto low = renderResonatorEngines (voice, 0.0f, context, setup, noModulation);
    const auto still = renderResonatorEngines (other, 0.0f, context, setup, noModulation);
    EXPECT_EQ (voice.internalPhases[VoicePhase::slowLayer], 1.1);
    EXPECT_FLOAT_EQ (low.output[1] - still.output[1], 0.26f * std::sin (1.1f));

    // Layer 1 of the resonance engine, later in the sample, advances it by half the note.
    const auto resonance = prepareResonanceCall (context);
    ASSERT_TRUE (resonance.layersOn[1]);
    processResonanceEngine (voice, resonance, plainControlsOf (call), noModulation, context, SampleContext {});
    EXPECT_NEAR (voice.internalPhases[VoicePhase::slowLayer], 1.1 + quorind::pi * voice.currentFrequency / call.sampleRate, 1e-12);
}

TEST (ResonatorEngines, TheTableSourceReadsTheBankAtTheMacroPosition)
{
    VoiceStageCall call;
    call.sound.aether = 1.0f;
    call.rebuildFrame();
    setEngines (call, { 1, 0, 0 }, { 1.0f, 0.0f, 0.0f });
    QuorindVoice voice;
    call.startVoice (voice, 60, 1.0f);
    voice.filterVelocityAmount = 1.0f;
    voice.internalPhases[VoicePhase::morphTable] = 0.0;

    const auto setup = prepareResonatorCall (call.context());
    const auto outputs = renderResonatorEngines (voice, 0.0f, call.context(), setup, noModulation);

    const double step = voice.currentFrequency * (double) setup.tableRate * quorind::twoPi / call.sampleRate;
    EXPECT_NEAR (voice.internalPhases[VoicePhase::morphTable], step, 1e-12);
    const float position = setup.tablePositionBase + 0.1f;
    EXPECT_NEAR (position, 0.94f, 1e-6f);
    EXPECT_FLOAT_EQ (outputs.output[0], 1.05f * readMorphTable (*setup.bank, position, step) * setup.tableGain);
}

// Each sample's table source is the bank's read at the phase just stepped, bit for bit,
// through wraps of the phase, at both ends of the position range and after a position moves.
TEST (ResonatorEngines, TheTableSourceIsTheBankReadAtEveryStep)
{
    struct Case { float aether; float velocityAmount; int note; double startPhase; };
    const Case cases[] {
        { 1.0f, 1.0f, 60, 0.0 },                         // position 0.94
        { 0.0f, 0.0f, 108, 2.0 * quorind::pi - 1e-9 },   // lowest position, a wrap at once
        { 1.0f, 2.0f, 96, 6.0 },                         // held at 1: the last table alone
        { 0.5f, 0.3f, 30, 3.0 },                         // a low note between tables
    };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.aether = c.aether;
        call.rebuildFrame();
        setEngines (call, { 1, 0, 0 }, { 1.0f, 0.0f, 0.0f });
        std::vector<QuorindVoice> voices (3);
        std::vector<QuorindVoice*> pointers;
        for (auto& voice : voices)
        {
            call.startVoice (voice, c.note, 1.0f);
            voice.filterVelocityAmount = c.velocityAmount;
            voice.internalPhases[VoicePhase::morphTable] = c.startPhase;
            pointers.push_back (&voice);
        }
        voices[1].internalPhases[VoicePhase::morphTable] = 0.5 * c.startPhase;

        const auto context = call.context();
        const auto setup = prepareResonatorCall (context);
        const auto positionOf = [&] (float velocityAmount)
        { return quorind::clamp01 (setup.tablePositionBase + 0.1f * velocityAmount); };
        float positions[3] { positionOf (c.velocityAmount), positionOf (c.velocityAmount), positionOf (c.velocityAmount) };
        const float mixes[3] {};

        for (int n = 0; n < 3000; ++n)
        {
            // One voice's position moves halfway: its reads follow at once.
            if (n == 1500)
            {
                voices[1].filterVelocityAmount = 1.0f - c.velocityAmount;
                positions[1] = positionOf (1.0f - c.velocityAmount);
            }

            EngineOutputs outputs[3];
            renderResonatorEnginesOfVoices (pointers.data(), mixes, 3, context, setup, outputs);
            for (size_t v = 0; v < 3; ++v)
            {
                const double phase = voices[v].internalPhases[VoicePhase::morphTable];
                ASSERT_GE (phase, 0.0);
                ASSERT_LT (phase, quorind::twoPi);
                ASSERT_EQ (outputs[v].output[0], 1.05f * (readMorphTable (*setup.bank, positions[v], phase) * setup.tableGain))
                    << "note " << c.note << ", voice " << v << ", sample " << n;
            }
        }
    }
}

// Phases on and around the table's sample points, at the end of the cycle and below 0 (a
// voice at 0 Hz keeps its phase) read the bank as readMorphTable does, bit for bit.
TEST (ResonatorEngines, TheTableSourceReadsEdgePhasesAsTheBank)
{
    constexpr double point = quorind::twoPi / 256.0;
    const double phases[] { 0.0, -0.0, point, 17.0 * point, 255.0 * point, std::nextafter (quorind::twoPi, 0.0),
                            quorind::twoPi - 1e-13, 1e-300, -1e-300, -point, -3.5 * point, -6.0, 40.0 * point + 1e-12 };

    VoiceStageCall call;
    call.sound.aether = 0.7f;
    call.rebuildFrame();
    setEngines (call, { 1, 0, 0 }, { 1.0f, 0.0f, 0.0f });
    const auto context = call.context();
    const auto setup = prepareResonatorCall (context);

    for (const double phase : phases)
    {
        std::vector<QuorindVoice> voices (3);
        std::vector<QuorindVoice*> pointers;
        for (auto& voice : voices)
        {
            call.startVoice (voice, 60, 1.0f);
            voice.currentFrequency = 0.0;
            voice.internalPhases[VoicePhase::morphTable] = phase;
            pointers.push_back (&voice);
        }
        const float mixes[3] {};
        EngineOutputs outputs[3];
        renderResonatorEnginesOfVoices (pointers.data(), mixes, 3, context, setup, outputs);

        const float position = quorind::clamp01 (setup.tablePositionBase);
        const double read = voices[0].internalPhases[VoicePhase::morphTable];
        EXPECT_EQ (outputs[2].output[0], 1.05f * (readMorphTable (*setup.bank, position, read) * setup.tableGain))
            << "phase " << phase;
    }
}
