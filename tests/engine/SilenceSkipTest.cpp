#include "engine/EffectHelpers.h"
#include "engine/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int chordKeys[] { 48, 55, 64 };
constexpr int heldBlocks = 60;         // about 0.3 s at 48 kHz in 256-sample blocks
constexpr int maxTailBlocks = 6000;    // 32 s: every sound's tail ends well before
constexpr int silentBlocksWanted = 40; // of exact zeros before the switches move

void addKeys (juce::MidiBuffer& midi, bool on, int position)
{
    for (int key : chordKeys)
    {
        const juce::uint8 bytes[] { (juce::uint8) (on ? 0x90 : 0x80), (juce::uint8) key, (juce::uint8) (on ? 100 : 0) };
        midi.addEvent (bytes, 3, position);
    }
}

bool sameTelemetry (const EnvelopeTelemetrySnapshot& a, const EnvelopeTelemetrySnapshot& b)
{
    for (size_t i = 0; i < a.entries.size(); ++i)
    {
        const auto& x = a.entries[i];
        const auto& y = b.entries[i];
        const float xs[] { x.secondsSinceNoteOn, x.secondsSinceRelease, x.ampEnvelope, x.env2, x.env3,
                           x.brightnessFollower, x.filterFollower };
        const float ys[] { y.secondsSinceNoteOn, y.secondsSinceRelease, y.ampEnvelope, y.env2, y.env3,
                           y.brightnessFollower, y.filterFollower };
        if (x.active != y.active || x.held != y.held || x.released != y.released || x.note != y.note
            || std::memcmp (xs, ys, sizeof (xs)) != 0)
            return false;
    }
    return true;
}

struct SilenceCase
{
    const char* name;
    int mode;
    int numChannels;
    std::function<PresetData()> sound;
};
} // namespace

// Two engines play the same phrase, one skipping the work of silent blocks and one doing
// all of it; every output sample and every telemetry publication must agree bit for bit.
class SilenceSkipTest : public EffectChainHarness
{
protected:
    struct Pair
    {
        QuorindEngine* skipping;
        QuorindEngine* full;
    };

    Pair makePair (const PresetData& sound, int mode)
    {
        Pair pair { &engineOf (makeHost (rate)), &engineOf (makeHost (rate)) };
        pair.full->skipWorkOnSilence = false;
        for (auto* engine : { pair.skipping, pair.full })
            engine->prepare (contextFor (sound, mode), 7, blockSize);
        return pair;
    }

    // One block through both engines; false (with a failure) where they part.
    bool renderBoth (Pair& pair, const PresetData& sound, int mode, int numChannels, const juce::MidiBuffer& events,
                     bool& bothSilent, bool& reachedIdle)
    {
        juce::AudioBuffer<float> outputs[2] { { numChannels, blockSize }, { numChannels, blockSize } };
        QuorindEngine* engines[2] { pair.skipping, pair.full };

        for (int e = 0; e < 2; ++e)
        {
            juce::MidiBuffer midi (events);
            const juce::ScopedNoDenormals noDenormals;
            engines[e]->processBlock (outputs[e], midi, contextFor (sound, mode), 0.8f);
        }

        reachedIdle = reachedIdle || pair.skipping->countActiveVoices() == 0;
        bothSilent = isExactlySilent (outputs[0]) && isExactlySilent (outputs[1]);

        for (int channel = 0; channel < numChannels; ++channel)
            if (std::memcmp (outputs[0].getReadPointer (channel), outputs[1].getReadPointer (channel),
                             sizeof (float) * (size_t) blockSize) != 0)
            {
                ADD_FAILURE() << "output parts in channel " << channel;
                return false;
            }

        if (! sameTelemetry (pair.skipping->getEnvelopeTelemetrySnapshot(), pair.full->getEnvelopeTelemetrySnapshot()))
        {
            ADD_FAILURE() << "telemetry parts";
            return false;
        }
        return true;
    }

    // Keys held and released, then silence until the tails have ended; false on a parting.
    bool playUntilSilent (Pair& pair, const PresetData& sound, int mode, int numChannels, bool& reachedIdle)
    {
        int silentBlocks = 0;
        for (int block = 0; block < heldBlocks + maxTailBlocks && silentBlocks < silentBlocksWanted; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                addKeys (midi, true, 17);
            if (block == heldBlocks)
                addKeys (midi, false, 101);

            bool bothSilent = false;
            if (! renderBoth (pair, sound, mode, numChannels, midi, bothSilent, reachedIdle))
                return false;
            silentBlocks = block > heldBlocks && bothSilent ? silentBlocks + 1 : 0;
        }

        EXPECT_EQ (silentBlocks, silentBlocksWanted) << "the tail never ended";
        return silentBlocks == silentBlocksWanted;
    }
};

TEST_F (SilenceSkipTest, NotesAfterSilenceAndSwitchedEffectsMatchTheFullPathBitForBit)
{
    // Glass and glow feed noise in while they hold their level up, so they never fall silent.
    const auto everyEffect = []
    {
        auto sound = soundWithEveryEffect();
        sound.sparkleGlowEnabled = false;
        return sound;
    };
    const auto chorusOnly = []
    {
        auto sound = soundWithoutEffects();
        sound.chorus = true;
        sound.chorusAmount = 0.7f;
        sound.chorusMix = 0.6f;
        return sound;
    };

    const SilenceCase cases[] {
        { "every effect, Full, stereo", 0, 2, everyEffect },
        { "every effect, Optimal, stereo", 1, 2, everyEffect },
        { "every effect, CPU Saver, stereo", 2, 2, everyEffect },
        { "every effect, Ultra Saver, stereo", 3, 2, everyEffect },
        { "every effect, Full, mono", 0, 1, everyEffect },
        { "every effect, Ultra Saver, mono", 3, 1, everyEffect },
        { "chorus only, Full, stereo", 0, 2, chorusOnly },
        { "chorus only, Optimal, mono", 1, 1, chorusOnly },
        { "no effect, Full, stereo", 0, 2, soundWithoutEffects },
        { "no effect, CPU Saver, stereo", 2, 2, soundWithoutEffects },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sound = c.sound();
        auto pair = makePair (sound, c.mode);
        bool reachedIdle = false;

        ASSERT_TRUE (playUntilSilent (pair, sound, c.mode, c.numChannels, reachedIdle));

        // Effects switched off and on again in the silence, then the keys after it.
        const bool chorus = sound.chorus, ensemble = sound.ensemble, reverb = sound.reverb;
        sound.chorus = sound.ensemble = sound.reverb = false;
        ASSERT_TRUE (playUntilSilent (pair, sound, c.mode, c.numChannels, reachedIdle));
        sound.chorus = chorus;
        sound.ensemble = ensemble;
        sound.reverb = reverb;
        ASSERT_TRUE (playUntilSilent (pair, sound, c.mode, c.numChannels, reachedIdle));

        EXPECT_TRUE (reachedIdle) << "no block had every voice ended";
    }
}

TEST_F (SilenceSkipTest, SilentBlockAfterTheTailsLeavesEveryStageAtExactZero)
{
    // Each stage must find its filters at +0 after the tails, and leave them there.
    auto sound = soundWithEveryEffect();
    sound.sparkleGlowEnabled = sound.delayEnabled = false;
    auto pair = makePair (sound, performanceFull);
    bool reachedIdle = false;
    ASSERT_TRUE (playUntilSilent (pair, sound, performanceFull, 2, reachedIdle));

    // The chorus, ensemble and dimension hold their wet levels up after the notes, so each
    // of their stages is due in every silent block.
    auto& engine = *pair.skipping;
    ASSERT_GT (engine.chorusStage.wetMix, 0.001f);
    ASSERT_GT (engine.ensemble.wetMix, 0.0001f);
    ASSERT_GT (engine.dimension.wetMix, 0.0001f);
    EXPECT_TRUE (engine.ensemble.delay.holdsOnlyZeros());
    EXPECT_TRUE (engine.dimension.delay.holdsOnlyZeros());

    bool bothSilent = false;
    ASSERT_TRUE (renderBoth (pair, sound, performanceFull, 2, {}, bothSilent, reachedIdle));
    EXPECT_TRUE (bothSilent);
    EXPECT_TRUE (reachedIdle);

    for (auto* e : { pair.skipping, pair.full })
    {
        EXPECT_TRUE (quorind::allPositiveZero (e->chorusStage.saturationBandStates));
        EXPECT_TRUE (quorind::allPositiveZero (e->ensemble.filterStates));
        EXPECT_TRUE (quorind::allPositiveZero (e->dimension.filterStates));
        EXPECT_TRUE (quorind::allPositiveZero (e->reverb.preFilterStates));
        EXPECT_TRUE (quorind::allPositiveZero (e->reverb.toneStates));
        EXPECT_EQ (e->reverb.tailLevel, 0.0f);
        EXPECT_TRUE (quorind::allPositiveZero (e->outputStage.slewLastOutput));
        EXPECT_EQ (e->countActiveVoices(), 0);
    }
}

TEST_F (SilenceSkipTest, ABufferHandedBackMarkedClearIsZeroedAgain)
{
    // A silent block returns the buffer still marked clear; a host that writes into its
    // memory through a pointer it kept must not hear that data come back out.
    const auto sound = soundWithoutEffects();
    auto& engine = engineOf (makeHost (rate));
    engine.prepare (contextFor (sound, performanceFull), 7, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    float* const kept[] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    juce::MidiBuffer midi;
    const juce::ScopedNoDenormals noDenormals;

    engine.processBlock (buffer, midi, contextFor (sound, performanceFull), 1.0f);
    ASSERT_TRUE (buffer.hasBeenCleared());

    for (auto* channel : kept)
        std::fill (channel, channel + blockSize, 0.5f);

    engine.processBlock (buffer, midi, contextFor (sound, performanceFull), 1.0f);
    EXPECT_TRUE (isExactlySilent (buffer));
}
