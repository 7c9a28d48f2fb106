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
