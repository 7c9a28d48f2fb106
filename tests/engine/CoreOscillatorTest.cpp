#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"
#include "engine/VoiceStageFixture.h"
#include "engine/WaveShapes.h"
#include "support/KernelChoiceGuard.h"

#include <cmath>
#include <vector>

namespace
{
using quorind::twoPi;

// An increment as semitones above the voice's frequency.
double semitonesOf (double increment, double frequency, double sampleRate)
{
    return 12.0 * std::log2 (increment * sampleRate / (twoPi * frequency));
}
} // namespace

//==============================================================================
TEST (CoreOscillator, EffectiveUnisonFollowsModeAndVoiceCount)
{
    struct Case { int mode, unison, activeVoices, expected; };
    const Case cases[] {
        { 0, 8, 1, 8 }, { 0, 16, 12, 16 }, { 0, 0, 1, 1 }, { 0, 40, 1, 16 },
        { 1, 8, 1, 2 }, { 1, 1, 1, 1 }, { 1, 8, 2, 1 },
        { 2, 8, 1, 1 }, { 3, 16, 1, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (computeEffectiveUnisonVoices (c.unison, c.mode, c.activeVoices), c.expected)
            << "mode " << c.mode << ", unison " << c.unison << ", voices " << c.activeVoices;
}

// Law A spreads the outer phases by plus and minus unisonSpread cents (up to the 70 the
// musical-safety step allows), evenly between, and places oscillator 2 from oscillator
// 1's coarse value only.
TEST (CoreOscillator, LawADetunesByTheSpreadInCents)
{
    struct Case { int count; float spread, osc1Fine, pitchOffsetCents; int osc2Coarse; float osc2Fine; };
    const Case cases[] {
        { 1, 34.0f, 0.0f, 0.0f, 0, 0.0f },
        { 16, 34.0f, 0.0f, 0.0f, 0, 0.0f },
        { 4, 70.0f, 0.0f, 3.0f, 0, 0.0f },
        { 5, 12.0f, 10.0f, 0.0f, 7, 0.0f },
        { 2, 20.0f, -6.0f, -2.5f, -12, 4.0f },
    };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.unisonSpread = c.spread;
        call.sound.osc1Fine = c.osc1Fine;
        call.sound.osc2Coarse = c.osc2Coarse;
        call.sound.osc2Fine = c.osc2Fine;
        QuorindVoice voice;
        call.startVoice (voice, 57);
        voice.pitchOffsetCents = c.pitchOffsetCents;
        voice.osc1UnisonIncrements.fill (9.0);
        voice.osc2UnisonIncrements.fill (9.0);

        updateVoicePhaseDelta (voice, call.sound, call.sampleRate, c.count);

        const double base = c.osc1Fine / 100.0 + c.pitchOffsetCents / 100.0;
        const double osc2Interval = c.osc2Coarse + c.osc2Fine / 100.0;
        for (int i = 0; i < c.count; ++i)
        {
            const double x = c.count > 1 ? 2.0 * i / (c.count - 1) - 1.0 : 0.0;
            const double expected = base + x * c.spread / 100.0;
            EXPECT_NEAR (semitonesOf (voice.osc1UnisonIncrements[(size_t) i], 220.0, call.sampleRate), expected, 1e-5)
                << "slot " << i << " of " << c.count;
            EXPECT_NEAR (semitonesOf (voice.osc2UnisonIncrements[(size_t) i], 220.0, call.sampleRate), expected + osc2Interval, 1e-5);
        }
        for (int i = c.count; i < 16; ++i)
        {
            EXPECT_EQ (voice.osc1UnisonIncrements[(size_t) i], 0.0);
            EXPECT_EQ (voice.osc2UnisonIncrements[(size_t) i], 0.0);
        }
    }
}

// Law B reads the frame's spread capped at 42 as hundredths of a cent per unit (S/1200
// semitones at the outer phases), gives oscillator 2 its own fine tuning and the tone
// ratio, and leaves the slots above the count alone.
TEST (CoreOscillator, LawBDetunesByATwelfthAndFollowsTheTone)
{
    struct Case { int count; float spreadCents, tone, osc1Fine; int osc2Coarse; float motionPitchOffset; double cappedSpread; };
    const Case cases[] {
        { 16, 34.0f, 0.5f, 0.0f, 0, 0.0f, 34.0 },
        { 4, 44.0f, 0.5f, 0.0f, 0, 0.0f, 42.0 },
        { 3, -5.0f, 0.5f, 0.0f, 0, 0.0f, 0.0 },
        { 5, 20.0f, 0.5f, 10.0f, 7, 0.0f, 20.0 },
        { 2, 42.0f, 1.0f, 0.0f, 7, 0.2f, 42.0 },
        { 1, 42.0f, 0.0f, 0.0f, -5, -0.24f, 42.0 },
    };

    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.osc1Fine = c.osc1Fine;
        call.sound.osc2Coarse = c.osc2Coarse;
        call.frame.unisonSpreadCents = c.spreadCents;
        call.frame.tone = c.tone;
        call.effectiveUnisonVoices = c.count;
        QuorindVoice voice;
        call.startVoice (voice, 69);
        voice.osc1UnisonIncrements.fill (9.0);
        voice.osc2UnisonIncrements.fill (9.0);
        SampleContext sample;
        sample.motionPitchOffset = c.motionPitchOffset;

        const auto context = call.context();
        refreshUnisonIncrements (voice, prepareCoreOscillatorCall (context), context, sample);

        const double base = c.osc1Fine / 100.0 + c.motionPitchOffset;
        const double toneShift = 4.0 * (c.tone - 0.5);
        for (int i = 0; i < c.count; ++i)
        {
            const double x = c.count > 1 ? 2.0 * i / (c.count - 1) - 1.0 : 0.0;
            const double expected = base + x * c.cappedSpread / 1200.0;
            EXPECT_NEAR (semitonesOf (voice.osc1UnisonIncrements[(size_t) i], 440.0, call.sampleRate), expected, 1e-5);
            // Oscillator 2 lands on its coarse value (osc1Fine cancels), moved by the tone.
            EXPECT_NEAR (semitonesOf (voice.osc2UnisonIncrements[(size_t) i], 440.0, call.sampleRate),
                         expected - c.osc1Fine / 100.0 + c.osc2Coarse + toneShift, 1e-5);
        }
        for (int i = c.count; i < 16; ++i)
            EXPECT_EQ (voice.osc1UnisonIncrements[(size_t) i], 9.0) << "slot " << i << " is not law B's";
    }
}

TEST (CoreOscillator, LawBForSeveralVoicesAtOnceEqualsEachVoiceAlone)
{
    KernelChoiceGuard guard;

    struct Case { int count, voices; };
    const Case cases[] { { 16, 19 }, { 5, 16 }, { 1, 3 }, { 3, 1 } }; // past a batch, a full one, small stacks

    for (const bool wide : { false, true })
    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.osc1Fine = 13.0f;
        call.sound.osc2Coarse = 7;
        call.frame.unisonSpreadCents = 42.0f;
        call.frame.tone = 0.83f;
        call.effectiveUnisonVoices = c.count;
        const auto context = call.context();
        const auto setup = prepareCoreOscillatorCall (context);
        SampleContext sample;
        sample.motionPitchOffset = -0.031f;

        std::vector<QuorindVoice> together ((size_t) c.voices);
        std::vector<QuorindVoice*> pointers;
        for (int v = 0; v < c.voices; ++v)
        {
            auto& voice = call.startVoice (together[(size_t) v], 30 + 3 * v);
            voice.currentFrequency *= 1.0 + 0.0137 * v; // a glide under way
            voice.pitchOffsetCents = 7.3f * (float) (v - 4);
            voice.osc1UnisonIncrements.fill (9.0);
            voice.osc2UnisonIncrements.fill (9.0);
            pointers.push_back (&voice);
        }
        auto alone = together;

        quorind::fastmath::chooseWideKernels (wide);
        refreshUnisonIncrementsOfVoices (pointers.data(), c.voices, setup, context, sample);
        quorind::fastmath::chooseWideKernels (false);
        for (int v = 0; v < c.voices; ++v)
        {
            auto& b = alone[(size_t) v];
            refreshUnisonIncrements (b, setup, context, sample);
            ASSERT_EQ (together[(size_t) v].osc1UnisonIncrements, b.osc1UnisonIncrements)
                << "voice " << v << " of " << c.voices << (wide ? ", four-wide" : "");
            ASSERT_EQ (together[(size_t) v].osc2UnisonIncrements, b.osc2UnisonIncrements)
                << "voice " << v << " of " << c.voices << (wide ? ", four-wide" : "");
        }
    }
}

//==============================================================================
TEST (CoreOscillator, WaveShapesHitTheirLandmarks)
{
    // Triangle: -1 at the start of the cycle, +1 half-way, scaled by the warmth input.
    EXPECT_FLOAT_EQ (waveByType (2, 0.0, 0.0f, 0.0f, 0.0f), -0.82f);
    EXPECT_FLOAT_EQ (waveByType (2, quorind::pi, 0.0f, 1.0f, 0.0f), 1.04f);
    // Harmonic stack: silent at phase 0; out-of-range shapes clamp.
    EXPECT_FLOAT_EQ (waveByType (1, 0.0, 0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ (waveByType (9, 1.3, 0.2f, 0.4f, 0.6f), waveByType (4, 1.3, 0.2f, 0.4f, 0.6f));
    EXPECT_EQ (waveByType (-3, 1.3, 0.2f, 0.4f, 0.6f), waveByType (0, 1.3, 0.2f, 0.4f, 0.6f));

    for (int shape = 0; shape <= 4; ++shape)
    {
        for (double p = 0.0; p < twoPi; p += 0.01)
        {
            const float y = waveByType (shape, p, 1.0f, 1.0f, 1.0f);
            ASSERT_TRUE (std::isfinite (y));
            ASSERT_LE (std::abs (y), 1.2f) << "shape " << shape << " at " << p;
        }
    }
}

// The stack is evaluated a shape at a time over all its phases; every phase must come out
// as it does alone, whatever the stack's length.
TEST (CoreOscillator, AStackOfPhasesGivesEachPhaseItsOwnValue)
{
    KernelChoiceGuard guard;
    for (const bool wide : { false, true })
    for (int shape = 0; shape <= 4; ++shape)
    {
        quorind::fastmath::chooseWideKernels (wide);
        const auto inputs = makeWaveShapeInputs (shape, 0.7f, 0.3f, 0.9f);
        for (int count = 1; count <= QuorindVoice::maxUnisonVoices; ++count)
        {
            double phases[QuorindVoice::maxUnisonVoices];
            float values[QuorindVoice::maxUnisonVoices];
            for (int i = 0; i < count; ++i)
                phases[i] = std::fmod (0.37 + 1.913 * i * count, twoPi);
            waveShapesOf (phases, count, inputs, values);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (values[i], waveByType (phases[i], inputs))
                    << "shape " << shape << ", phase " << i << " of " << count << (wide ? ", four-wide" : "");
        }
    }

    // The triangle's branch-free floor agrees with the library's, at and around whole numbers.
    for (double x : { 0.0, -0.0, 0.5, 1.0, 1.0 - 1.0e-16, 2.5, 3.5, -0.5, -1.0, -1.5, 1.0e12 + 0.5, 6.283185307179586 })
        EXPECT_EQ (quorind::floorOf (x), std::floor (x)) << x;
}

// Two stacks side by side (the resonance aura's two oscillators), the second's phases each
// brightening its shape by their own first input: the inputs re-formed from one set must
// equal freshly made ones, and every phase of either stack must come out as waveByType
// gives it alone, whatever the pair of shapes, the length and the path.
TEST (CoreOscillator, AStackPairGivesEachPhaseItsOwnShape)
{
    constexpr int maxCount = QuorindVoice::maxUnisonVoices;
    KernelChoiceGuard guard;
    for (const bool wide : { false, true })
    for (int firstShape = 0; firstShape <= 4; ++firstShape)
    for (int secondShape = 0; secondShape <= 4; ++secondShape)
    {
        quorind::fastmath::chooseWideKernels (wide);
        const float b = 0.45f, c = 0.8f;
        const auto first = makeWaveShapeInputs (firstShape, 0.7f, 0.3f, 0.9f);
        const auto second = makeWaveShapeInputs (secondShape, 0.2f, b, c);
        for (int count = 1; count <= maxCount; ++count)
        {
            double phases[maxCount], secondPhases[maxCount];
            float firstInputs[maxCount];
            WaveShapeInputs secondInputs[maxCount];
            float values[2 * maxCount];
            for (int i = 0; i < count; ++i)
            {
                // The first inputs run past both ends of the blend's clamp.
                const float a = -0.3f + 0.13f * (float) ((i * 7 + count) % maxCount);
                phases[i] = std::fmod (0.37 + 1.913 * i * count, twoPi);
                secondPhases[i] = std::fmod (0.91 + 2.377 * i * count, twoPi) - (i % 3 == 0 ? twoPi : 0.0);
                firstInputs[i] = a;
                secondInputs[i] = withFirstShapeInput (second, a);

                const auto fresh = makeWaveShapeInputs (secondShape, a, b, c);
                ASSERT_EQ (secondInputs[i].shape, fresh.shape);
                for (auto field : { &WaveShapeInputs::gain, &WaveShapeInputs::sineWeight, &WaveShapeInputs::triangleWeight,
                                    &WaveShapeInputs::harmonicWeight, &WaveShapeInputs::reedWeight,
                                    &WaveShapeInputs::widthCosine, &WaveShapeInputs::widthSine })
                    ASSERT_EQ (secondInputs[i].*field, fresh.*field) << "shape " << secondShape << ", a " << a;
            }

            waveShapesOfStackPair (phases, first, secondPhases, second, firstInputs, count, values);
            for (int i = 0; i < count; ++i)
            {
                const auto where = ::testing::Message() << "shapes " << firstShape << " and " << secondShape << ", phase "
                                                        << i << " of " << count << (wide ? ", four-wide" : "");
                ASSERT_EQ (values[i], waveByType (phases[i], first)) << "first stack, " << where;
                ASSERT_EQ (values[count + i], waveByType (secondPhases[i], secondInputs[i])) << "second stack, " << where;
            }
        }
    }
}

// Several voices go through the shapes together; each must come out, and move on, exactly
// as it does alone on the baseline path, whatever the waves, the stack length, the number
// of voices and the path (baseline or four-wide) the voices take together.
TEST (CoreOscillator, SeveralVoicesAtOnceEqualEachVoiceAlone)
{
    KernelChoiceGuard guard;

    struct Case { int wave1, wave2, count, voices; float mix; };
    const Case cases[] {
        { 0, 2, 4, 16, 0.5f },   // the start-up sound's waves
        { 1, 3, 16, 9, 0.3f },   // stacks that fill whole passes, more voices than a batch
        { 4, 0, 3, 5, 0.7f },    // the pulse steps its own width
        { 2, 4, 1, 3, 0.999f },  // oscillator 1 silent
        { 3, 1, 7, 2, 0.0f },    // oscillator 2 silent
    };

    for (const bool wide : { false, true })
    for (const auto& c : cases)
    {
        VoiceStageCall call;
        call.sound.waveType = c.wave1;
        call.sound.osc2WaveType = c.wave2;
        call.sound.pulseWidth = 0.8f;
        call.effectiveUnisonVoices = c.count;
        call.frame.coreOscMix = c.mix;
        const auto setup = prepareCoreOscillatorCall (call.context());

        std::vector<QuorindVoice> together ((size_t) c.voices), alone ((size_t) c.voices);
        std::vector<QuorindVoice*> pointers;
        for (int v = 0; v < c.voices; ++v)
        {
            auto& voice = together[(size_t) v];
            call.startVoice (voice, 40 + 5 * v);
            updateVoicePhaseDelta (voice, call.sound, call.sampleRate, c.count);
            for (int i = 0; i < 16; ++i)
            {
                voice.osc1UnisonPhases[(size_t) i] = std::fmod (0.7 * i + 1.3 * v, twoPi);
                voice.osc2UnisonPhases[(size_t) i] = std::fmod (2.1 * i + 0.4 * v, twoPi);
            }
            voice.smoothedPulseWidth = 0.1f * (float) v;
            alone[(size_t) v] = voice;
            pointers.push_back (&voice);
        }

        for (int n = 0; n < 50; ++n)
        {
            std::vector<float> mixes ((size_t) c.voices);
            quorind::fastmath::chooseWideKernels (wide);
            renderCoreOscillatorsOfVoices (pointers.data(), c.voices, setup, mixes.data());
            quorind::fastmath::chooseWideKernels (false);
            for (int v = 0; v < c.voices; ++v)
            {
                const auto& a = together[(size_t) v];
                auto& b = alone[(size_t) v];
                ASSERT_EQ (mixes[(size_t) v], renderCoreOscillators (b, setup))
                    << "voice " << v << ", sample " << n << (wide ? ", four-wide" : "");
                ASSERT_EQ (a.osc1UnisonPhases, b.osc1UnisonPhases);
                ASSERT_EQ (a.osc2UnisonPhases, b.osc2UnisonPhases);
                ASSERT_EQ (a.smoothedPulseWidth, b.smoothedPulseWidth);
            }
        }
    }
}

TEST (CoreOscillator, APulseStepsItsWidthOncePerUnisonPhase)
{
    VoiceStageCall call;
    call.sound.waveType = 4;
    call.sound.pulseWidth = 0.95f;
    call.effectiveUnisonVoices = 16;
    QuorindVoice voice;
    call.startVoice (voice);
    voice.smoothedPulseWidth = 0.5f;
    updateVoicePhaseDelta (voice, call.sound, call.sampleRate, 16);

    renderLegacyCoreOscillator (voice, false, prepareCoreOscillatorCall (call.context()));

    float expected = 0.5f;
    for (int i = 0; i < 16; ++i)
        expected += (0.95f - expected) * 0.0025f;
    EXPECT_EQ (voice.smoothedPulseWidth, expected);
}

TEST (CoreOscillator, TheSumOfTheUnisonIsScaledByItsRootAndEveryPhaseAdvances)
{
    VoiceStageCall call;
    call.sound.waveType = 3;
    call.effectiveUnisonVoices = 9;
    QuorindVoice voice;
    call.startVoice (voice);
    updateVoicePhaseDelta (voice, call.sound, call.sampleRate, 9);
    for (int i = 0; i < 16; ++i)
        voice.osc1UnisonPhases[(size_t) i] = 0.3 * i;
    const auto before = voice.osc1UnisonPhases;
    call.frame.waveBrightness = 0.4f;
    call.frame.waveWarmth = 0.3f;
    call.frame.aether = 0.2f;

    const float y = renderLegacyCoreOscillator (voice, false, prepareCoreOscillatorCall (call.context()));

    float sum = 0.0f;
    for (int i = 0; i < 9; ++i)
    {
        sum += waveByType (1, before[(size_t) i], 0.4f, 0.3f, 0.2f);
        EXPECT_DOUBLE_EQ (voice.osc1UnisonPhases[(size_t) i], before[(size_t) i] + voice.osc1UnisonIncrements[(size_t) i]);
    }
    EXPECT_FLOAT_EQ (y, sum / 3.0f);
    EXPECT_EQ (voice.osc1UnisonPhases[9], before[9]);
}

TEST (CoreOscillator, AStackAtTheTopOfTheCycleWrapsIntoRange)
{
    VoiceStageCall call;
    call.effectiveUnisonVoices = 1;
    QuorindVoice voice;
    call.startVoice (voice);
    voice.osc1UnisonPhases[0] = twoPi - 1e-9;
    voice.osc1UnisonIncrements[0] = 0.5;
    // A step beyond a whole cycle (a high note at a low rate) still lands in range.
    voice.osc2UnisonPhases[0] = 6.0;
    voice.osc2UnisonIncrements[0] = 7.0;

    const auto setup = prepareCoreOscillatorCall (call.context());
    renderLegacyCoreOscillator (voice, false, setup);
    renderLegacyCoreOscillator (voice, true, setup);

    EXPECT_NEAR (voice.osc1UnisonPhases[0], 0.5, 1e-8);
    EXPECT_GE (voice.osc2UnisonPhases[0], 0.0);
    EXPECT_LT (voice.osc2UnisonPhases[0], twoPi);
}

TEST (CoreOscillator, OneVoiceSteppingPastACycleWrapsAmongVoicesThatDoNot)
{
    KernelChoiceGuard guard;

    // Stacks of whole quads of phases and stacks with some left over step apart: the long
    // step in a quad and among the phases after the last quad.
    struct Case { int count, longStepSlot; };
    const Case cases[] { { 3, 2 }, { 6, 1 }, { 6, 5 }, { 8, 7 } };

    // The voice with the long step sits first, in the middle and last of the batch.
    for (const auto& c : cases)
    for (const int longStepVoice : { 0, 6, 12 })
    for (const bool wide : { false, true })
    {
        VoiceStageCall call;
        call.effectiveUnisonVoices = c.count;
        const auto setup = prepareCoreOscillatorCall (call.context());

        std::vector<QuorindVoice> voices (13);
        std::vector<QuorindVoice*> pointers;
        for (auto& voice : voices)
        {
            call.startVoice (voice);
            voice.osc1UnisonPhases.fill (6.0);
            voice.osc1UnisonIncrements.fill (0.1);
            pointers.push_back (&voice);
        }
        voices[(size_t) longStepVoice].osc1UnisonIncrements[(size_t) c.longStepSlot] = 7.0;

        quorind::fastmath::chooseWideKernels (wide);
        std::vector<float> mixes (voices.size());
        renderCoreOscillatorsOfVoices (pointers.data(), (int) voices.size(), setup, mixes.data());

        for (size_t v = 0; v < voices.size(); ++v)
            for (int i = 0; i < c.count; ++i)
            {
                const double expected = (int) v == longStepVoice && i == c.longStepSlot ? 13.0 - 2.0 * twoPi : 6.1;
                EXPECT_NEAR (voices[v].osc1UnisonPhases[(size_t) i], expected, 1e-12)
                    << c.count << " phases, voice " << v << ", slot " << i << (wide ? ", four-wide" : "");
            }
        // The slots past the stack stand, whatever their increments.
        for (size_t v = 0; v < voices.size(); ++v)
            for (int i = c.count; i < QuorindVoice::maxUnisonVoices; ++i)
                EXPECT_EQ (voices[v].osc1UnisonPhases[(size_t) i], 6.0)
                    << c.count << " phases, voice " << v << ", slot " << i << (wide ? ", four-wide" : "");
    }
}

TEST (CoreOscillator, ReducedQualityPlaysOnePlainSineAtTheCoarsePitch)
{
    VoiceStageCall call;
    call.sound.osc1Coarse = 12;
    call.sound.osc1Fine = 11.0f;
    QuorindVoice voice;
    call.startVoice (voice, 69);
    voice.pitchOffsetCents = 40.0f;
    const auto unison = voice.osc1UnisonPhases;

    const auto context = call.context();
    const float first = renderReducedQualitySine (voice, prepareCoreOscillatorCall (context), context);

    const double step = 880.0 * twoPi / call.sampleRate;
    EXPECT_NEAR (voice.internalPhases[VoicePhase::plainSine], step, 1e-12);
    EXPECT_FLOAT_EQ (first, 0.42f * std::sin ((float) step));
    EXPECT_EQ (voice.osc1UnisonPhases, unison);
}

TEST (CoreOscillator, TheBlendKeepsBothOscillatorsInsideTheFramesRange)
{
    VoiceStageCall call;
    call.effectiveUnisonVoices = 1;
    QuorindVoice voice;
    call.startVoice (voice);
    updateVoicePhaseDelta (voice, call.sound, call.sampleRate, 1);

    // At the edges only one oscillator plays and the other's phases stand.
    call.frame.coreOscMix = 0.999f;
    const double first = voice.osc1UnisonPhases[0];
    renderCoreOscillators (voice, prepareCoreOscillatorCall (call.context()));
    EXPECT_EQ (voice.osc1UnisonPhases[0], first);

    call.frame.coreOscMix = 0.0f;
    const double second = voice.osc2UnisonPhases[0];
    renderCoreOscillators (voice, prepareCoreOscillatorCall (call.context()));
    EXPECT_EQ (voice.osc2UnisonPhases[0], second);

    // As the frame builds it the mix stays within 0.18..0.82, so both run.
    call.sound.oscMix = 1.0f;
    call.rebuildFrame();
    renderCoreOscillators (voice, prepareCoreOscillatorCall (call.context()));
    EXPECT_NE (voice.osc1UnisonPhases[0], first);
    EXPECT_NE (voice.osc2UnisonPhases[0], second);
}
