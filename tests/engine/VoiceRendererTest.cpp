/*
 * Calls the voice renderer of a prepared processor's engine directly, bypassing the block driver
 * and effect chain. preparedHost makes a host, sets its performance mode and renders one block.
 * startVoice starts a note straight on a chosen voice slot. render clears a buffer and renders the
 * active voices into it, using a context built from the processor's current sound, rate, mode and
 * bypass state. Tests predict the renderer's per-sample arithmetic (glide, phase, steal carry) and
 * compare exactly, then check the render call set-up's quality flags for each mode and voice
 * count.
 */
#include "engine/EngineTestSupport.h"

#include "engine/EngineMath.h"
#include "engine/ResonatorEngines.h"
#include "engine/VoiceRenderer.h"

#include <string>

// Drives the voice renderer of a prepared processor directly, without the block driver
// and the effect chain around it.
class VoiceRendererTest : public EngineHostTest
{
protected:
    // One block is rendered after setting the mode, so the processor's current mode and sound
    // reflect the parameter before contextOf reads them.
    OfflineHost& preparedHost (int mode = 0)
    {
        auto& host = makeHost();
        setParameter (host, "performanceMode", (float) mode);
        renderBlock (host);
        return host;
    }

    // The context is rebuilt from the processor's fields on every call, so it follows any later
    // parameter change.
    static EngineContext contextOf (OfflineHost& host)
    {
        auto& processor = host.getQuorindProcessor();
        return { processor.currentSound, processor.currentSampleRate, processor.currentPerformanceMode,
                 processor.modulationBypassState };
    }

    // Starts a note on a fixed slot, bypassing voice allocation, so tests can hold references to
    // particular voices.
    static QuorindVoice& startVoice (OfflineHost& host, int key = 60, int slot = 0)
    {
        auto& engine = engineOf (host);
        auto& voice = engine.voices[(size_t) slot];
        engine.startNote (voice, key, 0.9f, false, 0.0f, contextOf (host));
        return voice;
    }

    // Clears the buffer first, so the result holds only what the renderer added.
    static juce::AudioBuffer<float> render (OfflineHost& host, int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        engineOf (host).renderQuorindVoices (buffer, contextOf (host));
        return buffer;
    }
};

TEST_F (VoiceRendererTest, ACallWithoutActiveVoicesChangesNothing)
{
    auto& host = preparedHost();
    auto& engine = engineOf (host);
    // Engine state is set to odd values so that any write by the renderer would show.
    engine.driftPhase = 1.25;
    engine.outputStage.textureCountdown = 99;

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 64);

    engine.renderQuorindVoices (buffer, contextOf (host));

    // The 0.25 fill is untouched: magnitude and minimum are both still 0.25, so nothing was added
    // or cleared.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.25f);
    EXPECT_EQ (buffer.findMinMax (1, 0, 64).getStart(), 0.25f);
    EXPECT_EQ (engine.driftPhase, 1.25);
    EXPECT_EQ (engine.outputStage.textureCountdown, 99);
}

TEST_F (VoiceRendererTest, TheStereoPairFoldsIntoAnyChannelCount)
{
    // Three identical engines, each rendering the same note into another layout.
    auto& stereoHost = preparedHost();
    // Three separate hosts are used because rendering advances a voice's state; one host rendered
    // three times would not play identical notes.
    auto& monoHost = preparedHost();
    auto& threeHost = preparedHost();
    for (auto* host : { &stereoHost, &monoHost, &threeHost })
        startVoice (*host);

    const auto stereo = render (stereoHost, 2, 2000);
    const auto mono = render (monoHost, 1, 2000);
    const auto three = render (threeHost, 3, 2000);

    ASSERT_GT (stereo.getMagnitude (0, 2000), 0.01f);
    for (int i = 0; i < 2000; ++i)
    {
        const float left = stereo.getSample (0, i), right = stereo.getSample (1, i);
        // Mono is the pair's sum times 0.7071. With three channels the first two carry left and
        // right and the third carries the sum times 0.5. Equality is exact, so the fold's
        // arithmetic must match this form.
        ASSERT_EQ (mono.getSample (0, i), (left + right) * 0.7071f) << i;
        ASSERT_EQ (three.getSample (0, i), left);
        ASSERT_EQ (three.getSample (1, i), right);
        ASSERT_EQ (three.getSample (2, i), (left + right) * 0.5f);
    }
}

TEST_F (VoiceRendererTest, GlideJumpsWhenShortAndApproachesGeometricallyOtherwise)
{
    auto& host = preparedHost();
    auto& jumping = startVoice (host, 60, 0);
    auto& gliding = startVoice (host, 60, 1);
    const double start = jumping.currentFrequency;
    // Both voices aim one octave up from the same start.
    jumping.targetFrequency = gliding.targetFrequency = 2.0 * start;
    // 0.0001 s is 4.8 samples at 48 kHz and 0.01 s is 480 samples. One call of one sample tells
    // the jump apart from the glide.
    jumping.glideTime = 0.0001f;
    gliding.glideTime = 0.01f;

    render (host, 2, 1);

    EXPECT_EQ (jumping.currentFrequency, 2.0 * start);
    // The glide coefficient is 1 / (glideTime × rate) = 1/480. After one sample the frequency has
    // covered 1/480 of the octave, giving start + start/480. (double) 0.01f is not exactly 0.01,
    // so the float is widened exactly as stored.
    const double c = 1.0 / ((double) 0.01f * 48000.0);
    EXPECT_DOUBLE_EQ (gliding.currentFrequency, start + start * c);
}

// The resonator engines step each sample at the frequency the glide has reached by then,
// also within one call.
TEST_F (VoiceRendererTest, TheResonatorPhasesFollowAGlideWithinACall)
{
    auto& host = preparedHost();
    auto& voice = startVoice (host);
    const double target = 1.5 * voice.currentFrequency;
    voice.targetFrequency = target;
    voice.glideTime = 0.01f;

    const auto context = contextOf (host);
    const auto frame = engineOf (host).buildMacroFrame (context.sound);
    // Builds the same call context the renderer will use, with one active voice and modulation
    // active only when bypass is 0.
    const auto call = makeRenderCallContext (context.sound, frame, context.sampleRate, context.performanceMode, 1,
                                             context.modulationBypassState == 0);
    const auto setup = prepareResonatorCall (call);
    ASSERT_FALSE (call.modulationActive); // the walks rest

    const double c = 1.0 / ((double) 0.01f * 48000.0);
    // Replays the renderer per sample: the glide step first, then the modal phase advanced by
    // ratio × f × 2π × dt. Each sample therefore uses the frequency just reached.
    double f = voice.currentFrequency, phase = voice.internalPhases[VoicePhase::modal1];
    for (int i = 0; i < 64; ++i)
    {
        f += (target - f) * c;
        phase = quorind::advancePhase (phase, setup.modalRatio * f * quorind::twoPi * call.dt);
    }

    render (host, 2, 64);
    // Exact equality requires the same order of operations as the renderer.
    EXPECT_EQ (voice.currentFrequency, f);
    EXPECT_EQ (voice.internalPhases[VoicePhase::modal1], phase);
}

TEST_F (VoiceRendererTest, AStealCarryDecaysFor371SamplesAndThenHolds)
{
    auto& host = preparedHost();
    auto& voice = startVoice (host);
    voice.stealCarry = 0.08f;

    // 0.08 × 0.97^371 is just under 1e-6, checked below. After 600 samples the carry must hold
    // exactly this value, so decay stops after sample 371.
    float expected = 0.08f;
    for (int i = 0; i < 371; ++i)
        expected *= 0.97f;
    ASSERT_LE (std::abs (expected), 0.000001f);

    render (host, 2, 600);
    EXPECT_EQ (voice.stealCarry, expected);
}

TEST_F (VoiceRendererTest, UltraSaverCentresEveryVoiceWhileItsSmoothersStillMove)
{
    // Mode 3, the ultra saver.
    auto& host = preparedHost (3);
    auto& voice = startVoice (host);
    // The pan smoother starts off centre. It must still move, while both output channels stay
    // identical.
    voice.panSmoother = 0.5f;

    const auto output = render (host, 2, 512);

    EXPECT_LT (voice.panSmoother, 0.5f);
    EXPECT_GT (output.getMagnitude (0, 512), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i));
}

TEST_F (VoiceRendererTest, ANonFiniteMixLeavesSilenceAndAFiniteSlewMemory)
{
    auto& host = preparedHost();
    auto& voice = startVoice (host);
    // A NaN resonance output poisons the mix. The output must be zeros and the slew memory must be
    // reset to 0, so the NaN does not carry into later samples.
    voice.resonanceOutput = std::numeric_limits<float>::quiet_NaN();

    const auto output = render (host, 2, 16);

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f);
    EXPECT_EQ (engineOf (host).outputStage.slewLastOutput[0], 0.0f);
    EXPECT_EQ (engineOf (host).outputStage.slewLastOutput[1], 0.0f);
}

// The call set-up reads the performance profile: which details each mode renders, from how
// many voices sounding when the call starts, and the model skip of the busy modes.
TEST (VoiceRenderCallSetup, QualityFlagsRefreshUnisonAndSkipFollowTheModeAndVoiceCount)
{
    struct Case
    {
        int mode, voices;
        bool reducedQuality, reducedModels, reducedDetail;
        int refreshMask, unison;
        float skipAmp, skipLevel;
    };
    // Read by rows. Optimal with one voice keeps full quality but uses refresh mask 3 and unison
    // 2. From 2 voices it reduces detail and gains skip thresholds, from 5 it also reduces models,
    // and from 6 quality as well. Cpu saver reduces quality from one voice, and ultra saver
    // reduces everything with mask 15.
    const Case cases[] {
        { performanceFull,       1,  false, false, false, 1,  6, 0.0f,   0.0f },
        { performanceFull,       16, false, false, false, 1,  6, 0.0f,   0.0f },
        { performanceOptimal,    1,  false, false, false, 3,  2, 0.0f,   0.0f },
        { performanceOptimal,    2,  false, false, true,  7,  1, 0.016f, 0.02f },
        { performanceOptimal,    5,  false, true,  true,  7,  1, 0.016f, 0.02f },
        { performanceOptimal,    6,  true,  true,  true,  7,  1, 0.016f, 0.02f },
        { performanceCpuSaver,   1,  true,  false, true,  7,  1, 0.01f,  0.014f },
        { performanceCpuSaver,   5,  true,  true,  true,  7,  1, 0.01f,  0.014f },
        { performanceUltraSaver, 1,  true,  true,  true,  15, 1, 0.02f,  0.026f },
    };

    PresetData sound;
    // The sound asks for 6 unison voices: full keeps all 6, while the other modes cap at 2 or 1.
    sound.unisonVoices = 6;
    const MacroFrame frame {};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + ", voices " + std::to_string (c.voices));
        // The case's voice count is passed as the number of active voices, with modulation active.
        const auto call = makeRenderCallContext (sound, frame, 48000.0, c.mode, c.voices, true);
        EXPECT_EQ (call.reducedQuality, c.reducedQuality);
        EXPECT_EQ (call.reducedModels, c.reducedModels);
        EXPECT_EQ (call.reducedDetail, c.reducedDetail);
        EXPECT_EQ (call.controlRefreshMask, c.refreshMask);
        EXPECT_EQ (call.effectiveUnisonVoices, c.unison);
        EXPECT_EQ (call.skipAmp, c.skipAmp);
        EXPECT_EQ (call.skipLevel, c.skipLevel);
    }
}
