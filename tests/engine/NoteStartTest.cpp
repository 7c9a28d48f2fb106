/*
 * Tests what startNote sets up on a voice: unison start phases, and the amplitude envelope shaped
 * by pluck strength and capped by the saver modes. It also covers bounded per-note pitch and
 * attack variation, a fixed number of random draws per note start, and what a stolen voice carries
 * and keeps. NoteStartTest prepares one offline host. start restarts a chosen voice at note 60
 * with a given sound, performance mode and velocity, passing in the voice's active flag and last
 * output so that stealing applies.
 */
#include "engine/EngineTestSupport.h"

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Fixed unison phases, two voices at full phase width and no voice variation, so phases and
// offsets are predictable.
PresetData plainSound()
{
    PresetData sound;
    sound.unisonRandomPhaseEnabled = false;
    sound.unisonVoices = 2;
    sound.unisonPhaseWidth = 1.0f;
    sound.voiceVariation = 0.0f;
    return sound;
}
} // namespace

class NoteStartTest : public EngineHostTest
{
protected:
    void SetUp() override
    {
        EngineHostTest::SetUp();
        host = &makeHost();
        renderBlock (*host);
    }

    QuorindVoice& start (const PresetData& sound, int mode = 0, int voiceIndex = 0, float velocity = 0.8f)
    {
        auto& engine = engineOf (*host);
        auto& voice = engine.voices[(size_t) voiceIndex];
        // The last field, 1, is the switch that keeps matrix routes from adding note-on offsets.
        const EngineContext context { sound, 48000.0, mode, 1 };
        engine.startNote (voice, 60, velocity, voice.active, voice.dcBlockerOutput, context);
        return voice;
    }

    OfflineHost* host = nullptr;
};

TEST_F (NoteStartTest, UnisonPhasesSpreadOverThePhaseWidthUnlessRandom)
{
    auto sound = plainSound();
    const auto& two = start (sound);
    // Two voices at width 1 span -pi..pi for oscillator 1; oscillator 2 spans 1.37 times as wide.
    EXPECT_DOUBLE_EQ (two.osc1UnisonPhases[0], -pi);
    EXPECT_DOUBLE_EQ (two.osc1UnisonPhases[1], pi);
    EXPECT_DOUBLE_EQ (two.osc2UnisonPhases[0], -1.37 * pi);
    EXPECT_DOUBLE_EQ (two.osc2UnisonPhases[1], 1.37 * pi);

    sound.unisonVoices = 5;
    sound.unisonPhaseWidth = 0.5f;
    const auto& five = start (sound, 0, 1);
    // Five voices at width 0.5 spread evenly over -pi/2..pi/2. The slots past the unison count
    // hold phases in 0..2 pi that are never exactly 0.
    const double expected[] { -pi / 2, -pi / 4, 0.0, pi / 4, pi / 2 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (five.osc1UnisonPhases[(size_t) i], expected[i], 1.0e-12) << i;
    for (size_t i = 5; i < 16; ++i)
        EXPECT_TRUE (five.osc1UnisonPhases[i] >= 0.0 && five.osc1UnisonPhases[i] < 2.0 * pi && five.osc1UnisonPhases[i] != 0.0);

    // The saver modes start the single phase at 0; random phases stay random.
    const auto& saver = start (sound, 2, 2);
    EXPECT_EQ (saver.osc1UnisonPhases[0], 0.0);
    EXPECT_EQ (saver.osc2UnisonPhases[0], 0.0);
    EXPECT_NE (saver.osc1UnisonPhases[1], 0.0);

    sound.unisonRandomPhaseEnabled = true;
    EXPECT_NE (start (sound, 0, 3).osc1UnisonPhases[0], 0.0);
}

TEST_F (NoteStartTest, PluckShapingAndReleaseCapsShapeTheAmplitudeEnvelope)
{
    auto sound = plainSound();
    sound.sustain = 0.0f; // with aether and tone at 1 the pluck strength is 1
    sound.aether = 1.0f;
    sound.tone = 1.0f;
    sound.attack = 1.0f;
    sound.decay = 2.0f;
    sound.release = 10.0f;
    sound.env2Release = 10.0f;
    sound.env3Release = 10.0f;

    const auto& full = start (sound);
    // At pluck strength 1 the amp envelope is reshaped: a 1 s attack becomes 0.06, a 2 s decay
    // 0.56 and a 10 s release 1.65. Env 2 keeps its 10 s.
    EXPECT_FLOAT_EQ (full.ampEnvelopeParameters.attack, 0.06f);
    EXPECT_FLOAT_EQ (full.ampEnvelopeParameters.decay, 0.56f);
    EXPECT_EQ (full.ampEnvelopeParameters.sustain, 0.0f);
    EXPECT_FLOAT_EQ (full.ampEnvelopeParameters.release, 1.65f);
    EXPECT_EQ (full.env2EnvelopeParameters.release, 10.0f);

    // Ultra Saver caps the release before the pluck shaping: 0.55 s, then x 0.3.
    const auto& ultra = start (sound, 3, 1);
    // Ultra Saver's 0.55 s cap times 0.3 gives 0.165. Env 2 and env 3 are capped at 0.42 and 0.5.
    EXPECT_FLOAT_EQ (ultra.ampEnvelopeParameters.release, 0.165f);
    EXPECT_EQ (ultra.env2EnvelopeParameters.release, 0.42f);
    EXPECT_EQ (ultra.env3EnvelopeParameters.release, 0.5f);

    const auto& cpu = start (sound, 2, 2);
    // CPU Saver caps the release at 1.1 s, since 0.33 / 0.3 = 1.1, and caps env 2 and env 3 at 0.8
    // and 1.0.
    EXPECT_FLOAT_EQ (cpu.ampEnvelopeParameters.release, 0.33f);
    EXPECT_EQ (cpu.env2EnvelopeParameters.release, 0.8f);
    EXPECT_EQ (cpu.env3EnvelopeParameters.release, 1.0f);
}

TEST_F (NoteStartTest, VoiceVariationBoundsThePerNoteOffsets)
{
    for (const float variation : { 0.0f, 1.0f })
    {
        auto sound = plainSound();
        sound.voiceVariation = variation;
        float largestCents = 0.0f, largestAttack = 0.0f;

        for (int note = 0; note < 300; ++note)
        {
            // Notes cycle over 32 voice slots. The largest pitch offset must reach at least 80% of
            // its bound of 0.5 cents plus 5 per unit of variation, without passing it.
            const auto& voice = start (sound, 0, note % 32);
            largestCents = std::max (largestCents, std::abs (voice.pitchOffsetCents));
            largestAttack = std::max (largestAttack, std::abs (voice.attackScale - 1.0f));
        }

        EXPECT_LE (largestCents, 0.5f + 5.0f * variation);
        EXPECT_GT (largestCents, 0.8f * (0.5f + 5.0f * variation));
        EXPECT_LE (largestAttack, 0.015f + 0.12f * variation + 1.0e-6f);
    }
}

TEST_F (NoteStartTest, EveryNoteStartDrawsTheSameSequenceFromTheSeed)
{
    auto& engine = engineOf (*host);
    const auto sound = plainSound();

    // Reseeding before each start must reproduce every random field. The draw after a start must
    // equal the one a fresh generator with the same seed gives after 85 draws.
    engine.engineRandom.setSeed (4242);
    // Held by value, not by reference, so the later comparison does not depend on what happens to
    // voice 0 afterwards.
    const auto first = start (sound, 0, 0);
    const auto firstNext = engine.engineRandom.nextInt();

    engine.engineRandom.setSeed (4242);
    const auto& second = start (sound, 0, 1);

    EXPECT_EQ (second.internalPhases, first.internalPhases);
    EXPECT_EQ (second.osc2UnisonPhases, first.osc2UnisonPhases);
    EXPECT_EQ (second.stringWriteIndices, first.stringWriteIndices);
    EXPECT_EQ (second.voiceNoiseState, first.voiceNoiseState);
    EXPECT_EQ (second.resonanceRandomBNext, first.resonanceRandomBNext);
    EXPECT_EQ (second.motionWalkTarget, first.motionWalkTarget);

    // 85 draws, used or not.
    juce::Random reference (4242);
    for (int i = 0; i < 85; ++i)
        reference.nextInt();
    EXPECT_EQ (firstNext, reference.nextInt());
}

TEST_F (NoteStartTest, AStolenVoiceCarriesItsLastOutputAndKeepsItsBodyMemories)
{
    const auto sound = plainSound();
    auto& voice = start (sound);

    // Marks state in several arrays, then restarts the still-active voice. The carry takes the
    // last output, limited to 0.08 here, and the DC blocker restarts at 0. Exciter, modal and
    // ripple states survive, while the string line is cleared.
    voice.dcBlockerOutput = 0.5f;
    voice.exciterStates[3] = 0.25f;
    voice.modalY2[1] = -0.5f;
    voice.rippleStates[4] = 0.125f;
    voice.stringLineA[100] = 1.0f;
    start (sound);

    EXPECT_EQ (voice.stealCarry, 0.08f);
    EXPECT_EQ (voice.dcBlockerOutput, 0.0f);
    EXPECT_EQ (voice.exciterStates[3], 0.25f);
    EXPECT_EQ (voice.modalY2[1], -0.5f);
    EXPECT_EQ (voice.rippleStates[4], 0.125f);
    EXPECT_EQ (voice.stringLineA[100], 0.0f);

    voice.dcBlockerOutput = -0.01f;
    start (sound);
    EXPECT_EQ (voice.stealCarry, -0.01f);

    // After reset the voice is inactive, so its output is not carried.
    voice.reset();
    voice.dcBlockerOutput = 0.5f;
    start (sound); // an idle voice carries nothing
    EXPECT_EQ (voice.stealCarry, 0.0f);
}
