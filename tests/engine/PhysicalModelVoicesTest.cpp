#include "engine/EngineMath.h"
#include "engine/PhysicalModel.h"
#include "engine/VoiceStageFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace quorind;

namespace
{
constexpr int numTestVoices = 4;
constexpr int numSamples = 3000;
constexpr int notes[numTestVoices] { 40, 57, 64, 83 };

// Four voices, one of them released and quiet so that the saver modes rest its model,
// one of them with its own modulation of a model value.
struct VoiceSet
{
    std::array<std::unique_ptr<QuorindVoice>, numTestVoices> voices;
    std::array<VoiceModulation, numTestVoices> modulation {};

    explicit VoiceSet (const VoiceStageCall& call)
    {
        for (int k = 0; k < numTestVoices; ++k)
        {
            voices[(size_t) k] = std::make_unique<QuorindVoice>();
            auto& voice = call.startVoice (*voices[(size_t) k], notes[k], 0.5f + 0.1f * (float) k);
            voice.ampEnvelopeValue = 1.0f;
            voice.stringWriteIndices = { 100 + 37 * k, 50 + 11 * k };
        }

        auto& quiet = *voices[1];
        quiet.released = true;
        quiet.ampEnvelopeValue = 0.0f;
        quiet.outputLevel = 0.0f;

        modulation[2].offsets[9] = 0.6f; // string stiffness
    }

    void advance (const RenderCallContext& context)
    {
        for (auto& voice : voices)
        {
            voice->secondsSinceNoteOn += context.dt;
            voice->internalPhases[VoicePhase::plainSine] = advancePhase (voice->internalPhases[VoicePhase::plainSine], twoPi * voice->currentFrequency / context.sampleRate);
        }
    }
};

// Voice k as rendered with the others and as rendered alone: every state alike.
void expectSameStates (const QuorindVoice& together, const QuorindVoice& alone, size_t k)
{
    EXPECT_EQ (together.voiceNoiseState, alone.voiceNoiseState) << "voice " << k;
    EXPECT_EQ (together.stringStates, alone.stringStates) << "voice " << k;
    EXPECT_EQ (together.exciterStates, alone.exciterStates) << "voice " << k;
    EXPECT_EQ (together.modalY1, alone.modalY1) << "voice " << k;
    EXPECT_EQ (together.stringLineA, alone.stringLineA) << "voice " << k;
    EXPECT_EQ (together.stringLineB, alone.stringLineB) << "voice " << k;
}

// Each voice twice, started alike: one set for rendering together, the other voice by
// voice.
struct TwinVoices
{
    std::vector<std::unique_ptr<QuorindVoice>> together, alone;
    std::vector<QuorindVoice*> pointers; // the voices rendered together

    template <typename Start>
    TwinVoices (int count, Start&& start)
    {
        for (int k = 0; k < count; ++k)
        {
            for (auto* set : { &together, &alone })
            {
                set->push_back (std::make_unique<QuorindVoice>());
                start (*set->back(), k);
            }
            pointers.push_back (together.back().get());
        }
    }

    void advance (double dt)
    {
        for (auto* set : { &together, &alone })
            for (auto& voice : *set)
                voice->secondsSinceNoteOn += dt;
    }

    void expectSameStates() const
    {
        for (size_t k = 0; k < together.size(); ++k)
            ::expectSameStates (*together[k], *alone[k], k);
    }
};
} // namespace

// The voices of a sample go through the model together, stage by stage; each must come out
// exactly as if it had been rendered alone.
TEST (PhysicalModelVoices, EqualsEachVoiceRenderedAlone)
{
    struct Case
    {
        int performanceMode;
        bool modulationActive, reducedDetail;
    };
    const Case cases[] { { 0, true, false }, { 0, false, false }, { 2, true, true }, { 1, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.performanceMode);
        VoiceStageCall call;
        call.performanceMode = c.performanceMode;
        call.activeVoices = numTestVoices;
        call.modulationActive = c.modulationActive;
        call.reducedDetail = c.reducedDetail;
        auto context = call.context();
        context.skipAmp = 0.01f;
        context.skipLevel = 0.014f;
        const auto setup = preparePhysicalModelCall (context);

        VoiceSet together (call), alone (call);
        std::array<QuorindVoice*, numTestVoices> voicePointers;
        std::array<const VoiceModulation*, numTestVoices> modulationPointers;
        for (int k = 0; k < numTestVoices; ++k)
        {
            voicePointers[(size_t) k] = together.voices[(size_t) k].get();
            modulationPointers[(size_t) k] = &together.modulation[(size_t) k];
        }

        SampleContext sample;
        bool anyNonZero = false, quietVoiceRests = false;
        for (int i = 0; i < numSamples; ++i)
        {
            sample.index = i;
            sample.lfoOutputs[0] = 0.3f * std::sin (0.001f * (float) i);
            sample.lfoOutputs[1] = 0.2f * std::cos (0.0013f * (float) i);
            sample.driftMix = 0.1f * std::sin (0.0007f * (float) i);

            std::array<float, numTestVoices> outputs;
            renderPhysicalModelVoices (voicePointers.data(), modulationPointers.data(), numTestVoices, setup, context,
                                       sample, outputs.data());

            for (int k = 0; k < numTestVoices; ++k)
            {
                const float expected = renderPhysicalModel (*alone.voices[(size_t) k], setup, context, sample,
                                                            alone.modulation[(size_t) k]);
                ASSERT_EQ (outputs[(size_t) k], expected) << "voice " << k << " sample " << i;
                anyNonZero = anyNonZero || expected != 0.0f;
                quietVoiceRests = quietVoiceRests || (k == 1 && isPhysicalModelSkipped (*alone.voices[1], context));
            }

            together.advance (context);
            alone.advance (context);
        }
        EXPECT_TRUE (anyNonZero);
        EXPECT_EQ (quietVoiceRests, c.reducedDetail);
    }
}

// The voices of a sample share lanes four to a quad and saturator rows laid end to end, so a
// count that leaves padding lanes in a second or third quad is where a lane or a row could
// leak into another; every voice must still come out, output and states, as if alone.
TEST (PhysicalModelVoices, AnyCountOfVoicesLeavesEachItsOwnLanes)
{
    for (const int count : { 3, 5, 6, 7, 9, 13 })
    {
        SCOPED_TRACE (count);
        VoiceStageCall call;
        call.activeVoices = count;
        const auto context = call.context();
        const auto setup = preparePhysicalModelCall (context);

        TwinVoices voices (count, [&call] (QuorindVoice& voice, int k) {
            call.startVoice (voice, 36 + 5 * k, 0.3f + 0.05f * (float) k);
            voice.ampEnvelopeValue = 1.0f - 0.04f * (float) k;
            voice.stringWriteIndices = { 17 * k, 4000 - 23 * k };
        });
        const std::vector<const VoiceModulation*> modulations ((size_t) count, &noModulation);

        std::vector<float> outputs ((size_t) count);
        SampleContext sample;
        for (int i = 0; i < 400; ++i)
        {
            sample.lfoOutputs[0] = 0.3f * std::sin (0.01f * (float) i);
            renderPhysicalModelVoices (voices.pointers.data(), modulations.data(), count, setup, context, sample,
                                       outputs.data());
            for (size_t k = 0; k < (size_t) count; ++k)
                ASSERT_EQ (outputs[k], renderPhysicalModel (*voices.alone[k], setup, context, sample, noModulation))
                    << "voice " << k << " sample " << i;
            voices.advance (context.dt);
        }
        setup.returnHeldStates();
        voices.expectSameStates();
    }
}

// From one sample to the next the same voices keep their states (and their modes' tuning)
// in the call's lanes; a voice that rests for some samples, or goes alone with its own
// modulation, changes which voices run, and a gliding voice's modes are tuned anew. Each
// voice must still come out, output and states, as if rendered alone; a resting voice's
// record holds its states from the moment it rests.
TEST (PhysicalModelVoices, VoicesThatRestOrGoAloneForAWhileKeepTheirOwnStates)
{
    constexpr int count = 6;
    VoiceStageCall call;
    call.activeVoices = count;
    call.modulationActive = true;
    call.reducedDetail = true;
    auto context = call.context();
    context.skipAmp = 0.01f;
    context.skipLevel = 0.014f;
    const auto setup = preparePhysicalModelCall (context);

    TwinVoices voices (count, [&call] (QuorindVoice& voice, int k) {
        call.startVoice (voice, 41 + 6 * k, 0.35f + 0.1f * (float) k);
        voice.ampEnvelopeValue = 0.9f;
        voice.outputLevel = 0.0f;
        voice.stringWriteIndices = { 29 * k, 3000 - 31 * k };
    });
    auto& together = voices.together;
    auto& alone = voices.alone;
    std::array<VoiceModulation, count> modulation {};
    std::vector<const VoiceModulation*> modulations;
    for (auto& voiceModulation : modulation)
        modulations.push_back (&voiceModulation);
    // Voice 1 rests in runs of 7 samples, voice 4 in runs of 5 (it is the fifth lane, so
    // the count crosses a quad); voice 2 takes its own modulation in runs of 11.
    for (int k : { 1, 4 })
        together[(size_t) k]->released = alone[(size_t) k]->released = true;
    const auto rests = [] (int k, int i) { return (k == 1 && (i / 7) % 2 == 1) || (k == 4 && (i / 5) % 3 == 1); };

    std::array<float, count> outputs;
    SampleContext sample;
    for (int i = 0; i < 600; ++i)
    {
        sample.driftMix = 0.1f * std::sin (0.003f * (float) i);
        modulation[2].offsets[9] = (i / 11) % 2 == 1 ? 0.4f : 0.0f; // string stiffness
        for (int k = 0; k < count; ++k)
            for (auto* set : { &together, &alone })
                (*set)[(size_t) k]->ampEnvelopeValue = rests (k, i) ? 0.0f : 0.9f;
        // Voice 3 glides for a while: its body's modes are tuned anew.
        if (i >= 200 && i < 260)
            for (auto* set : { &together, &alone })
                (*set)[3]->currentFrequency *= 1.002;

        renderPhysicalModelVoices (voices.pointers.data(), modulations.data(), count, setup, context, sample,
                                   outputs.data());

        for (size_t k = 0; k < (size_t) count; ++k)
            ASSERT_EQ (outputs[k], renderPhysicalModel (*alone[k], setup, context, sample, modulation[k]))
                << "voice " << k << " sample " << i;
        if (rests (1, i))
        {
            ASSERT_EQ (together[1]->stringStates, alone[1]->stringStates) << "sample " << i;
            ASSERT_EQ (together[1]->exciterStates, alone[1]->exciterStates) << "sample " << i;
        }
        voices.advance (context.dt);
    }
    setup.returnHeldStates();
    voices.expectSameStates();
}

// A voice the call's lanes hold may also be rendered on its own between two samples, with
// or without its own modulation; the next sample must take its states from its record.
TEST (PhysicalModelVoices, AHeldVoiceRenderedOnItsOwnIsGatheredAgain)
{
    constexpr int count = 3;
    VoiceStageCall call;
    call.activeVoices = count;
    call.modulationActive = true;
    const auto context = call.context();
    const auto setup = preparePhysicalModelCall (context);
    const auto aloneSetup = preparePhysicalModelCall (context);

    TwinVoices voices (count, [&call] (QuorindVoice& voice, int k) {
        call.startVoice (voice, 45 + 7 * k, 0.6f);
        voice.ampEnvelopeValue = 0.8f;
        voice.stringWriteIndices = { 300 + 41 * k, 1200 - 13 * k };
    });
    const std::vector<const VoiceModulation*> modulations ((size_t) count, &noModulation);
    VoiceModulation ownModulation {};
    ownModulation.offsets[9] = 0.5f; // string stiffness

    std::array<float, count> outputs;
    SampleContext sample;
    for (int i = 0; i < 200; ++i)
    {
        renderPhysicalModelVoices (voices.pointers.data(), modulations.data(), count, setup, context, sample,
                                   outputs.data());
        for (size_t k = 0; k < (size_t) count; ++k)
            ASSERT_EQ (outputs[k], renderPhysicalModel (*voices.alone[k], aloneSetup, context, sample, noModulation))
                << "voice " << k << " sample " << i;

        // Every third sample voice 1 also goes on its own, every other time with its own
        // modulation.
        if (i % 3 == 2)
        {
            const auto& modulation = i % 2 == 0 ? ownModulation : noModulation;
            ASSERT_EQ (renderPhysicalModel (*voices.together[1], setup, context, sample, modulation),
                       renderPhysicalModel (*voices.alone[1], aloneSetup, context, sample, modulation))
                << "sample " << i;
        }
        voices.advance (context.dt);
    }
    setup.returnHeldStates();
    voices.expectSameStates();
}

// The lanes give their states back only when the voices change or the call ends; a voice
// that ended in between (reset, as the renderer ends it) keeps the rest its reset gave it,
// while the others take theirs.
TEST (PhysicalModelVoices, AVoiceThatEndsKeepsTheStatesItsResetGave)
{
    constexpr int count = 3;
    VoiceStageCall call;
    call.activeVoices = count;
    const auto context = call.context();
    const auto setup = preparePhysicalModelCall (context);
    const auto aloneSetup = preparePhysicalModelCall (context);

    TwinVoices voices (count, [&call] (QuorindVoice& voice, int k) {
        call.startVoice (voice, 50 + 4 * k, 0.7f);
        voice.ampEnvelopeValue = 0.8f;
    });
    const std::vector<const VoiceModulation*> modulations ((size_t) count, &noModulation);

    std::array<float, count> outputs;
    SampleContext sample;
    const auto renderBoth = [&] (std::vector<QuorindVoice*> together, int n)
    {
        renderPhysicalModelVoices (together.data(), modulations.data(), n, setup, context, sample, outputs.data());
        for (auto* voice : together)
            for (size_t k = 0; k < (size_t) count; ++k)
                if (voice == voices.together[k].get())
                    renderPhysicalModel (*voices.alone[k], aloneSetup, context, sample, noModulation);
        voices.advance (context.dt);
    };

    for (int i = 0; i < 50; ++i)
        renderBoth (voices.pointers, count);

    voices.together[1]->reset();
    voices.alone[1]->reset();
    for (int i = 0; i < 20; ++i)
        renderBoth ({ voices.pointers[0], voices.pointers[2] }, 2);
    setup.returnHeldStates();

    const QuorindVoice idle;
    EXPECT_EQ (voices.together[1]->stringStates, idle.stringStates);
    EXPECT_EQ (voices.together[1]->exciterStates, idle.exciterStates);
    for (size_t k : { (size_t) 0, (size_t) 2 })
        expectSameStates (*voices.together[k], *voices.alone[k], k);
}
