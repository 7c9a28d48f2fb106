#include "engine/BodyModel.h"
#include "engine/EngineTestSupport.h"
#include "engine/ExciterModel.h"
#include "engine/PhysicalModel.h"
#include "engine/StringModel.h"
#include "engine/VoiceStageFixture.h"
#include "sound/SoundFieldTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace quorind;

namespace
{
// Every halvo model field of a sound set to one value.
void setAllModelValues (PresetData& sound, float value)
{
    for (const auto& field : getSoundFieldTable())
        if (juce::String (field.identifier).startsWith ("halvo"))
            field.floatIn (sound) = value;
}

void selectTypes (VoiceStageCall& call, int exciterType, int stringType, int bodyType)
{
    call.sound.aether = (float) exciterType / 6.0f;
    call.sound.drift = (float) stringType / 6.0f;
    call.sound.morphMode = bodyType;
    call.rebuildFrame();
}

// One voice driven through the model alone, as the renderer drives it: the voice's plain
// sine phase advances at its pitch, the time since the note runs, the amp envelope is held.
struct ModelRun
{
    VoiceStageCall call;
    std::unique_ptr<QuorindVoice> voice = std::make_unique<QuorindVoice>();

    void start (int note, float velocity = 0.8f)
    {
        call.startVoice (*voice, note, velocity);
        voice->ampEnvelopeValue = 1.0f;
        voice->stringWriteIndices = { 1234, 777 };
    }

    template <typename PerSample>
    void render (int numSamples, PerSample&& perSample)
    {
        const auto context = call.context();
        const auto setup = preparePhysicalModelCall (context);
        const double phaseStep = twoPi * voice->currentFrequency / call.sampleRate;
        SampleContext sample;

        for (int i = 0; i < numSamples; ++i)
        {
            sample.index = i;
            perSample (renderPhysicalModel (*voice, setup, context, sample, noModulation));
            voice->secondsSinceNoteOn += context.dt;
            voice->internalPhases[VoicePhase::plainSine] = advancePhase (voice->internalPhases[VoicePhase::plainSine], phaseStep);
        }
    }

    std::vector<float> render (int numSamples)
    {
        std::vector<float> output;
        output.reserve ((size_t) numSamples);
        render (numSamples, [&output] (float x) { output.push_back (x); });
        return output;
    }
};

// The model fields a skipped sample must leave alone.
bool sameModelState (const QuorindVoice& a, const QuorindVoice& b)
{
    return a.stringLineA == b.stringLineA && a.stringLineB == b.stringLineB && a.stringWriteIndices == b.stringWriteIndices
        && a.stringStates == b.stringStates && a.exciterStates == b.exciterStates && a.modalY1 == b.modalY1
        && a.modalY2 == b.modalY2 && a.voiceNoiseState == b.voiceNoiseState;
}

// The fundamental of a signal by normalised autocorrelation, searched between two periods.
double fundamentalOf (const std::vector<float>& x, double sampleRate, int shortestPeriod, int longestPeriod)
{
    double bestScore = -1.0;
    int bestLag = shortestPeriod;
    std::vector<double> scores ((size_t) longestPeriod + 2, 0.0);
    const size_t n = x.size() - (size_t) longestPeriod - 1;

    for (int lag = shortestPeriod - 1; lag <= longestPeriod + 1; ++lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            sum += (double) x[i] * x[i + (size_t) lag];
            energyA += (double) x[i] * x[i];
            energyB += (double) x[i + (size_t) lag] * x[i + (size_t) lag];
        }
        scores[(size_t) lag] = sum / std::sqrt (energyA * energyB + 1.0e-30);
    }

    for (int lag = shortestPeriod; lag <= longestPeriod; ++lag)
        if (scores[(size_t) lag] > bestScore)
            bestScore = scores[(size_t) lag], bestLag = lag;

    // Parabolic refinement around the best lag.
    const double a = scores[(size_t) bestLag - 1], b = scores[(size_t) bestLag], c = scores[(size_t) bestLag + 1];
    const double denominator = a - 2.0 * b + c;
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return sampleRate / ((double) bestLag + shift);
}
} // namespace

//==============================================================================
// The model's tanh is within a unit in the last place of the true value (one of the two
// floats around it), from the smallest arguments to saturation, and keeps the sign of
// zero, the infinities' limits and NaN.
TEST (PhysicalModelMath, ModelTanhIsFaithful)
{
    int checked = 0;
    for (std::uint32_t bits = 0; bits < 0x42000000u; bits += 4099u) // up to 32
        for (const float sign : { 1.0f, -1.0f })
        {
            float x;
            std::memcpy (&x, &bits, sizeof (x));
            x *= sign;
            const double exact = std::tanh ((double) x);
            const float nearest = (float) exact, value = floatTanh (x);
            const float other = std::nextafter (nearest, (double) nearest < exact ? 2.0f : -2.0f);
            ASSERT_TRUE (value == nearest || value == other) << x;
            ++checked;
        }

    EXPECT_GT (checked, 500000);
    EXPECT_TRUE (std::signbit (floatTanh (-0.0f)));
    EXPECT_EQ (floatTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (floatTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (floatTanh (std::numeric_limits<float>::quiet_NaN())));
}

//==============================================================================
TEST (PhysicalModelSelectors, TypesAndVariantStepsRoundTiesToEven)
{
    struct Case
    {
        float value;
        int type;
    };

    // 6 x: 1.5 -> 2, 4.5 -> 4, 0.5 -> 0, 2.5 -> 2; out-of-range values are limited first.
    for (const auto& c : { Case { 0.0f, exciterFinger }, Case { 0.25f, exciterFelt }, Case { 0.75f, exciterMetal },
                           Case { 1.0f, exciterHammer }, Case { 1.0f / 12.0f, exciterFinger },
                           Case { 2.5f / 6.0f, exciterFelt }, Case { 0.5f, exciterWood }, Case { -3.0f, exciterFinger },
                           Case { 7.0f, exciterHammer } })
        EXPECT_EQ (modelTypeSelector (c.value), c.type) << c.value;

    EXPECT_EQ (bodyTypeSelector (9), bodyCrystal);
    EXPECT_EQ (bodyTypeSelector (-2), bodyWood);
    EXPECT_EQ (bodyTypeSelector (4), bodyHollow);

    struct StepCase
    {
        float stored;
        float step;
    };

    for (const auto& c : { StepCase { 0.25f, 1.0f / 3.0f }, StepCase { 1.4f, 1.0f }, StepCase { 1.0f / 12.0f, 0.0f },
                           StepCase { 0.75f, 2.0f / 3.0f }, StepCase { -0.4f, 0.0f }, StepCase { 0.5f, 0.5f } })
        EXPECT_FLOAT_EQ (variantStep (c.stored), c.step) << c.stored;
}

TEST (PhysicalModelSelectors, TheSoundSelectsTheProfilesOfAllThreeStages)
{
    struct Case
    {
        float aether, drift;
        int morphMode;
        int exciter, string, body;
    };

    VoiceStageCall call;
    for (const auto& c : { Case { 0.25f, 1.0f / 12.0f, 9, exciterFelt, stringPure, bodyCrystal },
                           Case { 0.75f, 5.0f / 6.0f, -2, exciterMetal, stringBass, bodyWood },
                           Case { 1.0f, 0.5f, 5, exciterHammer, stringBowed, bodyDark },
                           Case { 5.0f / 6.0f, 1.0f, 3, exciterBow, stringOvertone, bodyHybrid } })
    {
        call.sound.aether = c.aether;
        call.sound.drift = c.drift;
        call.sound.morphMode = c.morphMode;
        call.rebuildFrame();
        const auto controls = preparePhysicalModelCall (call.context()).controls;
        EXPECT_EQ (controls.exciter.type, c.exciter) << c.aether;
        EXPECT_EQ (controls.string.type, c.string) << c.drift;
        EXPECT_EQ (controls.body.type, c.body) << c.morphMode;
        EXPECT_EQ (controls.string.profile.ratioA, stringProfileFor (c.string).ratioA);
    }
}

TEST (PhysicalModelProfiles, VariantsNudgeTheirTypesValues)
{
    struct ExciterCase
    {
        int type;
        float step;
        float ExciterProfile::*field;
        float expected;
    };

    using E = ExciterProfile;
    for (const auto& c : { ExciterCase { exciterFinger, 0.0f, &E::hardnessBase, 0.12f - 0.045f },
                           ExciterCase { exciterFinger, 0.0f, &E::softnessBase, 1.0f },       // 1.03 held at 1
                           ExciterCase { exciterFinger, 1.0f, &E::noiseBase, 0.035f },
                           ExciterCase { exciterPick, 0.0f, &E::tiltBase, 0.05f },
                           ExciterCase { exciterFelt, 0.5f, &E::thumpBase, 0.36f },          // tent peaks mid-way
                           ExciterCase { exciterFelt, 1.0f, &E::thumpBase, 0.3f },
                           ExciterCase { exciterWood, 0.0f, &E::sendBase, 1.0f },            // 1.01 held at 1
                           ExciterCase { exciterMetal, 1.0f, &E::tiltBase, -0.035f },
                           ExciterCase { exciterMetal, 1.0f, &E::brightnessBase, 1.0f },
                           ExciterCase { exciterBow, 0.0f, &E::bowBase, 1.0f },
                           ExciterCase { exciterBow, 1.0f / 3.0f, &E::scrapeBase, 0.96f + 0.085f / 3.0f },
                           ExciterCase { exciterHammer, 0.0f, &E::thumpBase, 0.44f },
                           ExciterCase { exciterHammer, 0.0f, &E::hardnessBase, 1.0f } })
        EXPECT_NEAR (exciterProfileFor (c.type, c.step).*c.field, c.expected, 1.0e-6f) << c.type << " " << c.step;

    struct BodyCase
    {
        int type;
        float step;
        float BodyProfile::*field;
        float expected;
    };

    using B = BodyProfile;
    for (const auto& c : { BodyCase { bodyWood, 0.0f, &B::dampBase, 0.9f },
                           BodyCase { bodyWood, 1.0f, &B::woodBase, 1.0f },
                           BodyCase { bodyGlass, 0.5f, &B::airBase, 1.0f },
                           BodyCase { bodyMetal, 1.0f, &B::dampBase, 0.11f },
                           BodyCase { bodyHybrid, 0.5f, &B::glassBase, 0.57f },
                           BodyCase { bodyHybrid, 1.0f, &B::metalBase, 0.55f },
                           BodyCase { bodyHollow, 1.0f, &B::cavityBase, 1.0f },
                           BodyCase { bodyDark, 0.0f, &B::darkBase, 1.0f },
                           BodyCase { bodyCrystal, 1.0f, &B::qBase, 1.0f },
                           BodyCase { bodyCrystal, 0.0f, &B::shimmerBase, 1.0f } })
        EXPECT_NEAR (bodyProfileFor (c.type, c.step).*c.field, c.expected, 1.0e-6f) << c.type << " " << c.step;

    // Values a type's variant does not name stay as in the table.
    EXPECT_EQ (exciterProfileFor (exciterPick, 1.0f).clickBase, 0.62f);
    EXPECT_EQ (bodyProfileFor (bodyMetal, 1.0f).modeRatioBase3, 4.36f);
}

//==============================================================================
TEST (PhysicalModelString, LineLengthsRoundHalfAwayAndStayWithinTheLines)
{
    using S = QuorindHalvoStringModel;
    EXPECT_EQ (S::lineLength (201.0, 2.0), 101);     // 100.5
    EXPECT_EQ (S::lineLength (199.0, 2.0), 100);     // 99.5
    EXPECT_EQ (S::lineLength (48000.0, 220.0), 218); // 218.18
    EXPECT_EQ (S::lineLength (3.0, 1.0), 8);
    EXPECT_EQ (S::lineLength (5000.0, 1.0), 4094);
    EXPECT_EQ (S::lineLength (1.0e12, 20.0), 4094);

    EXPECT_EQ (S::readIndex (5, 100), 4001);
    EXPECT_EQ (S::readIndex (4000, 8), 3992);
    EXPECT_EQ (S::nextWritePosition (4095), 0);
    EXPECT_EQ (S::nextWritePosition (17), 18);
}

TEST (PhysicalModelString, KnownLengthRangesGiveTheDividedLength)
{
    // Each run of frequencies goes through one range in order; every length must be the
    // one the division gives, however the range was widened or started again before.
    using S = QuorindHalvoStringModel;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step
    {
        double rate, frequency;
    };
    const std::vector<std::vector<Step>> runs {
        // A glide up and down across many lengths, landing on the half-way frequencies
        // (48000 / 218.5 and 48000 / 100.5) among others.
        [] {
            std::vector<Step> steps;
            for (double f = 200.0; f < 480.0; f *= 1.0007)
                steps.push_back ({ 48000.0, f });
            steps.push_back ({ 48000.0, 48000.0 / 100.5 });
            for (double f = 480.0; f > 200.0; f /= 1.0011)
                steps.push_back ({ 48000.0, f });
            steps.push_back ({ 48000.0, 48000.0 / 218.5 });
            return steps;
        }(),
        // A drift that crosses one boundary back and forth.
        { { 48000.0, 219.0 }, { 48000.0, 219.9 }, { 48000.0, 219.4 }, { 48000.0, 220.3 },
          { 48000.0, 219.6 }, { 48000.0, 220.1 }, { 48000.0, 219.2 }, { 48000.0, 220.5 } },
        // The same frequencies at another rate, and the limits at both ends.
        { { 48000.0, 440.0 }, { 96000.0, 440.0 }, { 44100.0, 440.0 }, { 96000.0, 20.0 },
          { 96000.0, 21.0 }, { 48000.0, 8000.0 }, { 48000.0, 40000.0 }, { 48000.0, 8000.0 } },
        // A NaN neither takes nor spoils a range.
        { { 48000.0, 300.0 }, { 48000.0, 310.0 }, { 48000.0, nan }, { 48000.0, 305.0 }, { 48000.0, nan } },
        // A range started inside length 218, then the frequencies a few steps either side of
        // both its ends, where the rounding moves on.
        [] {
            std::vector<Step> steps { { 48000.0, 220.0 } };
            for (const double end : { 48000.0 / 218.5, 48000.0 / 217.5 })
            {
                double below = end, above = end;
                for (int step = 0; step < 8; ++step)
                {
                    steps.push_back ({ 48000.0, below });
                    steps.push_back ({ 48000.0, above });
                    steps.push_back ({ 48000.0, 220.0 });
                    below = std::nextafter (below, 0.0);
                    above = std::nextafter (above, 1000.0);
                }
            }
            return steps;
        }(),
        // Frequencies of 0 and below, whose lengths sit at the limits on both sides of a
        // positive frequency's, start ranges of their own.
        { { 48000.0, -100.0 }, { 48000.0, 40000.0 }, { 48000.0, 1.0 }, { 48000.0, 0.0 }, { 48000.0, 5.0 },
          { 48000.0, -0.0 }, { 48000.0, 40000.0 }, { 48000.0, 1.0 } },
    };

    for (size_t r = 0; r < runs.size(); ++r)
    {
        QuorindVoice::LineLengthRange known;
        for (const auto& step : runs[r])
            ASSERT_EQ (S::lineLength (known, step.rate, step.frequency), S::lineLength (step.rate, step.frequency))
                << "run " << r << " at " << step.rate << " Hz, frequency " << step.frequency;
    }
}

TEST (PhysicalModelString, AKnownRangeSpansTheWholeLength)
{
    // 220 Hz at 48 kHz gives 218, as every frequency from 48000 / 218.5 (219.68) to
    // 48000 / 217.5 (220.69) does: a pitch drifting anywhere within it needs no division.
    QuorindVoice::LineLengthRange known;
    ASSERT_EQ (QuorindHalvoStringModel::lineLength (known, 48000.0, 220.0), 218);
    EXPECT_EQ (known.length, 218);
    EXPECT_LT (known.lowest, 219.6801);
    EXPECT_GT (known.highest, 220.6896);
}

TEST (PhysicalModelString, TheBassStringClampsBelowAboutMidi30At96Kilohertz)
{
    struct Case
    {
        double sampleRate;
        int note;
        bool clamped;
    };

    // Line A runs an octave below the note; at 96 kHz 4094 samples reach down to about 47 Hz.
    for (const auto& c : { Case { 96000.0, 24, true }, Case { 96000.0, 29, true }, Case { 96000.0, 31, false },
                           Case { 48000.0, 24, false }, Case { 44100.0, 21, false } })
    {
        ModelRun run;
        run.call.sampleRate = c.sampleRate;
        selectTypes (run.call, exciterFinger, stringBass, bodyWood);
        run.start (c.note);

        const auto context = run.call.context();
        const auto controls = preparePhysicalModelCall (context).controls;
        const auto lineA = QuorindHalvoStringModel::readLineA (*run.voice, controls, c.sampleRate, 0.0f);

        EXPECT_EQ (lineA.lengthA == QuorindHalvoStringModel::maximumLength, c.clamped) << c.sampleRate << " " << c.note;
        EXPECT_LE (lineA.lengthA, QuorindHalvoStringModel::maximumLength);
    }
}

TEST (PhysicalModelString, LineAIsReadBehindItsWritePositionAndWrittenWhereTheIndexStoodBeforeTheAdvance)
{
    ModelRun run;
    selectTypes (run.call, exciterPick, stringDual, bodyGlass);
    run.start (57);
    auto& voice = *run.voice;
    voice.stringWriteIndices = { 4095, 4095 };

    const auto context = run.call.context();
    const auto setup = preparePhysicalModelCall (context);
    const auto lineA = QuorindHalvoStringModel::readLineA (voice, setup.controls, context.sampleRate, 0.0f);

    // A marker where line A is read reaches its loss low-pass in the same sample.
    const auto readPosition = (size_t) QuorindHalvoStringModel::readIndex (4095, lineA.lengthA);
    voice.stringLineA[readPosition] = 0.5f;

    renderPhysicalModel (voice, setup, context, SampleContext {}, noModulation);

    EXPECT_FLOAT_EQ (voice.stringStates[0], setup.controls.string.lossCoefA * 0.5f);
    EXPECT_EQ (voice.stringWriteIndices[0], 0);
    EXPECT_EQ (voice.stringWriteIndices[1], 0);
    EXPECT_NE (voice.stringLineA[4095], 0.0f);
    EXPECT_NE (voice.stringLineB[4095], 0.0f);
    EXPECT_EQ (voice.stringLineA[0], 0.0f);
    EXPECT_EQ (voice.stringLineB[0], 0.0f);
    EXPECT_EQ (voice.stringLineA[readPosition], 0.5f);
}

//==============================================================================
TEST (PhysicalModelExciter, TheEnvelopeStartsAtOneAndTheStrikeNoiseNeverDecays)
{
    ModelRun run;
    selectTypes (run.call, exciterFinger, stringPure, bodyWood);
    run.start (60, 0.7f);
    auto& voice = *run.voice;
    const auto controls = preparePhysicalModelCall (run.call.context()).controls;

    const auto note = prepareNoteControls (controls, voice.velocity);
    QuorindVoice* voices[] { &voice };
    const ModelNoteControls* notes[] { &note };
    auto first = std::make_unique<ModelLanes>();
    gatherModelLanes (*first, voices, notes, 1);
    QuorindExciterModel::renderContacts (*first, controls);
    EXPECT_EQ (first->exciterEnvelope[0], 1.0f);
    EXPECT_FLOAT_EQ (first->hitAmplitude[0], note.strike * (0.18f + 0.82f * 0.7f));

    // A minute later, with the amp envelope closed, the hit and the bow are gone; the
    // smoothed noise still drives the string.
    voice.secondsSinceNoteOn = 60.0;
    voice.ampEnvelopeValue = 0.0f;
    voice.stringStates[6] = 0.2f;
    auto late = std::make_unique<ModelLanes>();
    gatherModelLanes (*late, voices, notes, 1);
    QuorindExciterModel::renderContacts (*late, controls);
    late->first.saturate();
    late->bowSine[0] = fastmath::sine (late->bowPhase[0]);
    padLanes (late->bowSine, *late);
    QuorindExciterModel::finishExcitationOfVoices (*late, controls);

    EXPECT_EQ (late->hitAmplitude[0], 0.0f);
    EXPECT_NE (late->excitation[0], 0.0f);
    EXPECT_FLOAT_EQ (late->excitation[0], (0.78f + 0.38f * controls.exciter.sendLevel) * late->noiseSmooth[0]
                                              * (0.18f + 0.62f * note.clickLevel));
}

// The envelope takes the exponential four lanes at once; every lane must give the scalar
// kernel's bits, down to the exponents below -104 that end on 0.
TEST (PhysicalModelExciter, TheEnvelopesExponentialIsTheScalarOneInEveryLane)
{
    const auto expected = [] (float exponent) { return exponent < -104.0f ? 0.0f : fastmath::exponential (exponent); };
    const auto bitsOf = [] (float value) {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    };
    for (float exponent = -110.0f; exponent < 1.0f; exponent = std::nextafter (exponent + 0.000731f, 2.0f))
    {
        // Each lane a different exponent, so a lane mixed up with another shows.
        const ModelQuad exponents { exponent, 0.5f * exponent, exponent - 0.25f, -104.0f + 0.001f * exponent };
        const ModelQuad envelopes = QuorindExciterModel::envelopesOf (exponents);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (bitsOf (envelopes[lane]), bitsOf (expected (exponents[lane]))) << exponents[lane];
    }
}

//==============================================================================
TEST (PhysicalModelBody, ModeGainsTuningAndCounts)
{
    VoiceStageCall call;
    call.sampleRate = 44100.0;
    auto controls = preparePhysicalModelCall (call.context()).controls;

    // Gk in single precision: mode 0 lands one step above the float nearest 0.0385.
    EXPECT_EQ (controls.body.modeGainConstant[0], std::nextafter (0.0385f, 1.0f));
    EXPECT_EQ (controls.body.modeGainConstant[1], 0.043f);
    EXPECT_EQ (controls.body.modeGainConstant[3], 0.052f);

    // A mode at 20 Hz is tuned to 32 Hz, one at 20 kHz to 0.43 sr.
    controls.body.baseFrequencyScale = 1.0f;
    controls.body.modeRatios = { 0.02f, 1.0f, 1.0f, 20.0f };
    std::array<float, BodyControls::numModes> angles {};
    QuorindHalvoBodyModel::tuneModes (controls, 44100.0f, 1000.0f, angles);
    EXPECT_FLOAT_EQ (angles[0], twoPiF * 32.0f / 44100.0f);
    EXPECT_FLOAT_EQ (angles[3], twoPiF * 18963.0f / 44100.0f);
    for (const float radius : controls.lfo.modeRadii)
        EXPECT_LE (radius, 0.9994f);

    struct CountCase
    {
        int mode, voices, modes;
    };

    for (const auto& c : { CountCase { performanceFull, 16, 4 }, CountCase { performanceOptimal, 1, 4 },
                           CountCase { performanceOptimal, 2, 2 }, CountCase { performanceOptimal, 3, 1 },
                           CountCase { performanceCpuSaver, 1, 1 }, CountCase { performanceUltraSaver, 1, 1 } })
        EXPECT_EQ (QuorindHalvoBodyModel::modeCountFor (c.mode, c.voices), c.modes) << c.mode << " " << c.voices;
}

TEST (PhysicalModelBody, ModesThatDoNotRunDecayAndResumeFromThere)
{
    ModelRun run;
    run.call.performanceMode = performanceOptimal;
    run.call.activeVoices = 2;
    run.start (48);
    auto& voice = *run.voice;
    voice.modalY1 = { 0.0f, 0.0f, 1.0f, -0.5f };
    voice.modalY2 = { 0.0f, 0.0f, 0.5f, 0.25f };

    run.render (2);
    EXPECT_FLOAT_EQ (voice.modalY1[2], 0.9965f * 0.9965f);
    EXPECT_FLOAT_EQ (voice.modalY2[3], 0.25f * 0.9965f * 0.9965f);
    EXPECT_NE (voice.modalY1[0], 0.0f);
    EXPECT_NE (voice.modalY1[1], 0.0f);
}

//==============================================================================
// The controls that follow the LFOs are kept in the call's setup and taken again when an
// LFO output moves: one setup kept over the samples must sound exactly like a fresh setup
// at every sample, while the LFOs move, hold, move one at a time and return to 0.
TEST (PhysicalModelLfos, ASetupKeptOverTheSamplesFollowsEveryLfoMove)
{
    VoiceStageCall call;
    selectTypes (call, exciterBow, stringDual, bodyGlass);
    call.modulationActive = true;
    const auto context = call.context();
    const auto keptSetup = preparePhysicalModelCall (context);

    auto kept = std::make_unique<QuorindVoice>(), fresh = std::make_unique<QuorindVoice>();
    for (auto* voice : { kept.get(), fresh.get() })
    {
        call.startVoice (*voice, 52, 0.9f);
        voice->ampEnvelopeValue = 1.0f;
    }

    // The LFOs reach this sound's model (the test would prove nothing otherwise).
    auto moved = keptSetup.controls;
    followModelLfos (moved, context.frame, 0.5f, -0.5f);
    EXPECT_NE (moved.lfo.modeGains[0], keptSetup.controls.lfo.modeGains[0]);
    EXPECT_NE (moved.lfo.lineASlowCoef, keptSetup.controls.lfo.lineASlowCoef);

    SampleContext sample;
    for (int i = 0; i < 2400; ++i)
    {
        const int stretch = i / 300;
        const float wave = std::sin (0.01f * (float) i);
        sample.lfoOutputs[0] = stretch == 1 || stretch == 2 || stretch == 5 ? 0.9f * wave : 0.0f;
        sample.lfoOutputs[1] = stretch == 2 || stretch == 3 ? -0.8f * wave : (stretch == 6 ? 0.5f : 0.0f);

        const float output = renderPhysicalModel (*kept, keptSetup, context, sample, noModulation);
        const float expected = renderPhysicalModel (*fresh, preparePhysicalModelCall (context), context, sample, noModulation);
        ASSERT_EQ (output, expected) << "sample " << i;

        for (auto* voice : { kept.get(), fresh.get() })
        {
            voice->secondsSinceNoteOn += context.dt;
            voice->internalPhases[VoicePhase::plainSine] = advancePhase (voice->internalPhases[VoicePhase::plainSine], twoPi * voice->currentFrequency / context.sampleRate);
        }
    }
}

// A note's velocity-bound values are kept in the call's setup, in a small table where two
// velocities may meet in one slot: many voices of distinct velocities rendered together
// must each sound exactly as with a setup of their own.
TEST (PhysicalModelNotes, ManyVelocitiesInOneSampleKeepTheirOwnNoteValues)
{
    constexpr int numVelocities = 24;
    VoiceStageCall call;
    selectTypes (call, exciterHammer, stringPure, bodyWood);
    call.activeVoices = numVelocities;
    const auto context = call.context();
    const auto sharedSetup = preparePhysicalModelCall (context);

    std::vector<std::unique_ptr<QuorindVoice>> together, alone;
    std::vector<QuorindVoice*> pointers;
    std::vector<const VoiceModulation*> modulations ((size_t) numVelocities, &noModulation);
    for (int k = 0; k < numVelocities; ++k)
        for (auto* set : { &together, &alone })
        {
            set->push_back (std::make_unique<QuorindVoice>());
            call.startVoice (*set->back(), 40 + k, 0.04f * (float) (k + 1));
            set->back()->ampEnvelopeValue = 1.0f;
        }
    for (auto& voice : together)
        pointers.push_back (voice.get());

    std::vector<float> outputs ((size_t) numVelocities);
    for (int i = 0; i < 64; ++i)
    {
        renderPhysicalModelVoices (pointers.data(), modulations.data(), numVelocities, sharedSetup, context,
                                   SampleContext {}, outputs.data());
        for (size_t k = 0; k < (size_t) numVelocities; ++k)
        {
            const float expected = renderPhysicalModel (*alone[k], preparePhysicalModelCall (context), context,
                                                        SampleContext {}, noModulation);
            ASSERT_EQ (outputs[k], expected) << "velocity " << alone[k]->velocity << " sample " << i;
            together[k]->secondsSinceNoteOn += context.dt;
            alone[k]->secondsSinceNoteOn += context.dt;
        }
    }
}

//==============================================================================
// A voice whose matrix moves a model value hears the value raised by 0.35 x its offset
// (within 0..1), exactly as if the sound held it; the other voices keep the call's values.
TEST (PhysicalModelModulation, AVoicesOffsetActsLikeTheRaisedSoundValue)
{
    struct Case
    {
        int target;
        float PresetData::*field;
        float offset;
    };

    for (const auto& c : { Case { 8, &PresetData::halvoStringDamping, 0.5f },
                           Case { 20, &PresetData::halvoExciterEnergy, -0.8f },
                           Case { 47, &PresetData::halvoBodyDecay, 3.0f } }) // offsets beyond 1 count as 1
    {
        const auto renderWith = [&c] (bool modulated) {
            ModelRun run;
            run.call.modulationActive = true;
            if (! modulated)
                run.call.sound.*c.field = clamp01 (run.call.sound.*c.field + 0.35f * clampValue (c.offset, -1.0f, 1.0f));
            run.start (52);

            VoiceModulation modulation;
            if (modulated)
                modulation.offsets[(size_t) c.target] = c.offset;

            const auto context = run.call.context();
            const auto setup = preparePhysicalModelCall (context);
            std::vector<float> output;
            for (int i = 0; i < 2000; ++i)
            {
                output.push_back (renderPhysicalModel (*run.voice, setup, context, SampleContext {}, modulation));
                run.voice->secondsSinceNoteOn += context.dt;
            }
            return output;
        };

        EXPECT_EQ (renderWith (true), renderWith (false)) << c.target;
    }
}

//==============================================================================
TEST (PhysicalModelSkip, TheModelRestsWithoutTouchingTheVoice)
{
    struct Case
    {
        double sampleRate;
        bool reducedModels, reducedDetail, released;
        float amp, level;
        bool skipped;
    };

    // skipAmp 0.016 and skipLevel 0.02 (busy Optimal).
    for (const auto& c : { Case { 1.0, false, false, false, 1.0f, 1.0f, true },
                           Case { 0.5, false, false, false, 1.0f, 1.0f, true },
                           Case { 48000.0, true, false, false, 1.0f, 1.0f, true },
                           Case { 48000.0, false, true, true, 0.01f, 0.01f, true },
                           Case { 48000.0, false, true, true, 0.01f, 0.02f, false },  // level at skipLevel
                           Case { 48000.0, false, true, true, 0.016f, 0.01f, false }, // amp at skipAmp
                           Case { 48000.0, false, true, false, 0.0f, 0.0f, false },   // key still held
                           Case { 48000.0, false, false, true, 0.0f, 0.0f, false },
                           Case { 1.0001, false, false, false, 1.0f, 1.0f, false } })
    {
        ModelRun run;
        run.call.sampleRate = c.sampleRate;
        run.call.reducedModels = c.reducedModels;
        run.call.reducedDetail = c.reducedDetail;
        run.start (60);
        auto& voice = *run.voice;
        voice.released = c.released;
        voice.gate = ! c.released;
        voice.ampEnvelopeValue = c.amp;
        voice.outputLevel = c.level;
        voice.stringLineA[100] = 0.3f;
        voice.exciterStates[2] = 0.1f;
        voice.modalY1[0] = 0.2f;

        auto context = run.call.context();
        context.skipAmp = 0.016f;
        context.skipLevel = 0.02f;
        const auto setup = preparePhysicalModelCall (context);
        const auto before = std::make_unique<QuorindVoice> (voice);

        const float output = renderPhysicalModel (voice, setup, context, SampleContext {}, noModulation);

        EXPECT_EQ (isPhysicalModelSkipped (voice, context), c.skipped);
        EXPECT_EQ (sameModelState (voice, *before), c.skipped) << c.sampleRate << " " << c.reducedDetail;
        if (c.skipped)
        {
            EXPECT_EQ (output, 0.0f);
        }
    }
}

//==============================================================================
// Every exciter, string and body type, with the model values at their defaults and at
// both ends of their range, at the three common rates: finite, bounded, lines and modes
// within their limits.
TEST (PhysicalModelSweep, EveryTypeCombinationStaysFiniteAndBounded)
{
    constexpr float outputBound = 4.0f; // a loud note peaks near 1.1
    float loudest = 0.0f;

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const float extreme : { -1.0f, 0.0f, 1.0f }) // -1: the defaults
            for (int exciter = 0; exciter < numExciterTypes; ++exciter)
                for (int string = 0; string < numStringTypes; ++string)
                    for (int body = 0; body < numBodyTypes; ++body)
                    {
                        ModelRun run;
                        run.call.sampleRate = sampleRate;
                        if (extreme != -1.0f)
                            setAllModelValues (run.call.sound, extreme);
                        selectTypes (run.call, exciter, string, body);
                        run.start (exciter % 2 == 0 ? 33 : 81, 1.0f);

                        bool finite = true;
                        float peak = 0.0f;
                        run.render (1500, [&] (float x) {
                            finite = finite && std::isfinite (x);
                            peak = std::max (peak, std::abs (x));
                        });

                        const auto& voice = *run.voice;
                        const auto within = [] (const auto& values, float limit) {
                            return std::all_of (values.begin(), values.end(),
                                                [limit] (float v) { return std::isfinite (v) && std::abs (v) <= limit; });
                        };

                        SCOPED_TRACE (testing::Message() << "rate " << sampleRate << " values " << extreme << " exciter "
                                                         << exciter << " string " << string << " body " << body);
                        ASSERT_TRUE (finite);
                        ASSERT_LT (peak, outputBound);
                        ASSERT_TRUE (within (voice.stringLineA, 1.0f));
                        ASSERT_TRUE (within (voice.stringLineB, 1.0f));
                        ASSERT_TRUE (within (voice.modalY1, 4.0f));
                        ASSERT_TRUE (within (voice.stringStates, 10.0f));
                        ASSERT_TRUE (within (voice.exciterStates, 10.0f));
                        loudest = std::max (loudest, peak);
                    }

    EXPECT_GT (loudest, 0.01f);
}

// The loops at their longest ring: every model value at 1, held for two seconds.
TEST (PhysicalModelSweep, EachTypeRingsBoundedOverSeconds)
{
    struct Case
    {
        int exciter, string, body;
    };

    for (const double sampleRate : { 44100.0, 96000.0 })
        for (int type = 0; type < 7; ++type)
            for (const auto& c : { Case { type, stringBowed, bodyCrystal }, Case { exciterBow, type, bodyMetal },
                                   Case { exciterHammer, stringOvertone, type } })
            {
                ModelRun run;
                run.call.sampleRate = sampleRate;
                setAllModelValues (run.call.sound, 1.0f);
                run.call.sound.halvoStringDamping = 0.0f;
                run.call.sound.halvoBodyDamping = 0.0f;
                selectTypes (run.call, c.exciter, c.string, c.body);
                run.start (45, 1.0f);

                bool finite = true;
                float peak = 0.0f;
                run.render ((int) (2.0 * sampleRate), [&] (float x) {
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                });

                EXPECT_TRUE (finite) << sampleRate << " " << c.exciter << " " << c.string << " " << c.body;
                EXPECT_LT (peak, 4.0f) << sampleRate << " " << c.exciter << " " << c.string << " " << c.body;
            }
}

//==============================================================================
// A plain pluck (finger on the pure string) sounds at the note, up to the line's detune
// (0.994 .. 1.041 of the note), the whole-sample length and the loss filter's lag.
TEST (PhysicalModelPitch, APlainPluckSoundsNearItsNote)
{
    struct Case
    {
        double sampleRate;
        int note;
    };

    for (const auto& c : { Case { 44100.0, 45 }, Case { 48000.0, 57 }, Case { 48000.0, 69 }, Case { 96000.0, 52 } })
    {
        ModelRun run;
        run.call.sampleRate = c.sampleRate;
        selectTypes (run.call, exciterFinger, stringPure, bodyWood);
        run.start (c.note);

        auto output = run.render ((int) (0.6 * c.sampleRate));
        output.erase (output.begin(), output.begin() + (std::ptrdiff_t) (0.2 * c.sampleRate));

        const double note = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const int shortest = (int) (c.sampleRate / (note * 1.25));
        const int longest = (int) (c.sampleRate / (note * 0.8));
        const double heard = fundamentalOf (output, c.sampleRate, shortest, longest);

        // The loop is one whole-sample line plus the loss low-pass's lag of a sample or two.
        const double highest = c.sampleRate / std::floor (c.sampleRate / (note * 1.041));
        const double lowest = c.sampleRate / (std::ceil (c.sampleRate / (note * 0.994)) + 3.0);
        EXPECT_GT (heard, lowest) << c.sampleRate << " " << c.note;
        EXPECT_LT (heard, highest) << c.sampleRate << " " << c.note;
    }
}

//==============================================================================
// Through the offline host: each exciter, string and body type plays a note at the three
// common rates, and the instrument's output stays finite and bounded and is not silent.
class PhysicalModelHostTest : public EngineHostTest {};

TEST_F (PhysicalModelHostTest, EveryTypeSoundsThroughTheInstrument)
{
    struct Case
    {
        const char* parameter;
        int count;
    };

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : { Case { "aether", numExciterTypes }, Case { "drift", numStringTypes },
                               Case { "morphMode", numBodyTypes } })
            for (int type = 0; type < c.count; ++type)
            {
                auto& host = makeHost (sampleRate);
                silenceMatrix (host);
                setParameter (host, c.parameter, juce::String (c.parameter) == "morphMode" ? (float) type : (float) type / 6.0f);
                renderBlock (host);

                float peak = 0.0f;
                bool finite = true;
                for (int block = 0; block < 40; ++block)
                {
                    const auto buffer = renderBlock (host, block == 0 ? std::initializer_list<MidiAt> { noteOnAt (0, 45, 110) }
                                                                      : std::initializer_list<MidiAt> {});
                    finite = finite && allFinite (buffer);
                    peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
                }

                EXPECT_TRUE (finite) << sampleRate << " " << c.parameter << " " << type;
                EXPECT_GT (peak, 0.001f) << sampleRate << " " << c.parameter << " " << type;
                EXPECT_LT (peak, 4.0f) << sampleRate << " " << c.parameter << " " << type;
                hosts.clear();
            }
}
