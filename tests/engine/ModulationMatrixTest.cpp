/*
 * Tests the modulation matrix: how a preset's slots become routes, how prepareModulationCall sorts
 * routes into per-voice and global lists, and how per-voice, note-on and global offsets are summed
 * and clamped. It also checks LFO shapes, bend, bias and rate limits, and random sources. The free
 * tests build a VoiceStageCall directly. ModulationStageTest drives single stages against the
 * engine of an offline host. ModulationRenderTest renders whole notes to show that a live route
 * changes the output while an inert one leaves it bit-identical.
 */
#include "engine/EngineMath.h"
#include "engine/EngineTestSupport.h"
#include "engine/ModulationMatrix.h"
#include "engine/VoiceStageFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Writes one slot across the three parallel arrays, keeping source, target and amount in step for
// that slot index.
void setSlot (PresetData& sound, int slot, int source, int target, float amount)
{
    sound.matrixSource[(size_t) slot] = source;
    sound.matrixTarget[(size_t) slot] = target;
    sound.matrixAmount[(size_t) slot] = amount;
}

// Resets every slot to source 0, target 0 and amount 0, so routes stored in a sound cannot leak
// into a test.
void clearSlots (PresetData& sound)
{
    for (int slot = 0; slot < PresetData::numMatrixSlots; ++slot)
        setSlot (sound, slot, 0, 0, 0.0f);
}
} // namespace

//==============================================================================
TEST (ModulationMatrix, SlotsBecomeRoutesOnlyWithASourceATargetAndAnAmount)
{
    // Each case writes slot 4 only. The expected routes show the limits: amounts are held to
    // -1..1, source 40 to 27 and target 200 to 126. A zero source or target, a negative source, or
    // a tiny amount such as 0.00005 or -0.0001 gives no route.
    struct Case { int source, target; float amount; bool isRoute; ModulationRoute route; };
    const Case cases[] {
        { 1, 1, 0.00005f, false, {} },
        { 1, 1, -0.0001f, false, {} },
        { 0, 1, 1.0f, false, {} },
        { 3, 0, 1.0f, false, {} },
        { -2, 5, 1.0f, false, {} },
        { 2, 5, 1.7f, true, { 2, 5, 1.0f } },
        { 40, 200, -3.0f, true, { 27, 126, -1.0f } },
        { 12, 54, 0.25f, true, { 12, 54, 0.25f } },
    };

    for (const auto& c : cases)
    {
        PresetData sound;
        setSlot (sound, 4, c.source, c.target, c.amount);
        ModulationRoute route;
        // ASSERT ends the loop on a wrong verdict, so route fields are compared only when a route
        // was expected.
        ASSERT_EQ (readModulationSlot (sound, 4, route), c.isRoute) << c.source << " -> " << c.target;
        if (c.isRoute)
        {
            EXPECT_EQ (route.source, c.route.source);
            EXPECT_EQ (route.target, c.route.target);
            EXPECT_EQ (route.amount, c.route.amount);
        }
    }
}

TEST (ModulationMatrix, RoutesSortIntoTheirListsOnlyWhileTheSwitchIsOff)
{
    // The six routes make the sorting visible: targets 1 and 63 go to the per-voice list and 70
    // and 96 to the global list. The note-start target 54 and the effect target 100 go to neither.
    VoiceStageCall call;
    clearSlots (call.sound);
    setSlot (call.sound, 0, 1, 1, 0.5f);     // per voice
    setSlot (call.sound, 1, 2, 70, 0.5f);    // global
    setSlot (call.sound, 2, 3, 54, 0.5f);    // note start
    setSlot (call.sound, 3, 4, 100, 0.5f);   // effect
    setSlot (call.sound, 4, 5, 63, 0.5f);    // per voice
    setSlot (call.sound, 5, 6, 96, 0.5f);    // global

    // With modulationActive false both lists stay empty and every random source depth is 0,
    // whatever the slots hold.
    call.modulationActive = false;
    auto state = prepareModulationCall (call.context());
    EXPECT_EQ (state.voiceRoutes.count, 0);
    EXPECT_EQ (state.globalRoutes.count, 0);
    for (const auto& source : state.randomSources)
        EXPECT_EQ (source.depth, 0.0f);

    call.modulationActive = true;
    state = prepareModulationCall (call.context());
    ASSERT_EQ (state.voiceRoutes.count, 2);
    ASSERT_EQ (state.globalRoutes.count, 2);
    // Within each list, routes keep their slot order.
    EXPECT_EQ (state.voiceRoutes.routes[0].target, 1);
    EXPECT_EQ (state.voiceRoutes.routes[1].target, 63);
    EXPECT_EQ (state.globalRoutes.routes[0].target, 70);
    EXPECT_EQ (state.globalRoutes.routes[1].target, 96);
    EXPECT_FLOAT_EQ (state.randomSources[0].depth, call.sound.rnd1Depth);
}

TEST (ModulationMatrix, PerVoiceOffsetsSumClampAndCombine)
{
    VoiceStageCall call;
    call.modulationActive = true;
    clearSlots (call.sound);
    setSlot (call.sound, 0, 1, 1, 0.5f);     // LFO 1 -> tone
    setSlot (call.sound, 1, 12, 5, 1.0f);    // velocity -> space
    setSlot (call.sound, 2, 12, 5, 1.0f);    // again: clamps at 1
    setSlot (call.sound, 3, 13, 66, -1.0f);  // key track -> rise
    setSlot (call.sound, 4, 7, 8, 0.5f);     // amp envelope -> string damping

    QuorindVoice voice;
    // Note 108 at velocity 0.9. The amp envelope value is set by hand so that source 7 has a known
    // level of 0.6.
    call.startVoice (voice, 108, 0.9f);
    voice.ampEnvelopeValue = 0.6f;
    SampleContext sample;
    sample.lfoOutputs = { 0.8f, 0.0f, 0.0f };

    const auto state = prepareModulationCall (call.context());
    const auto modulation = evaluateVoiceModulation (voice, state, call.context(), sample);
    const auto& m = modulation.offsets;

    // Traced: LFO 1 at 0.8 x 0.5 gives 0.4; the two velocity routes sum to 2 and clamp to 1; key
    // track at -1 gives -1; envelope 0.6 x 0.5 gives 0.3. Target 2 has no route, so it stays
    // exactly 0.
    EXPECT_FLOAT_EQ (m[1], 0.4f);
    EXPECT_EQ (m[5], 1.0f);
    EXPECT_EQ (m[66], -1.0f);
    EXPECT_FLOAT_EQ (m[8], 0.3f);
    EXPECT_EQ (m[2], 0.0f);
    // The combined lanes follow from the tone offset of 0.4: lane 1 is 0.45 x 0.4 - 0.2 = -0.02.
    EXPECT_FLOAT_EQ (modulation.combinedVoiceModulation[0], 0.35f);
    EXPECT_FLOAT_EQ (modulation.combinedVoiceModulation[1], 0.45f * 0.4f - 0.2f);
    EXPECT_FLOAT_EQ (modulation.combinedVoiceModulation[3], 0.25f);
    // No route reaches body motion, so it stays exactly 0.
    EXPECT_EQ (modulation.bodyMotionModulation, 0.0f);
}

TEST (ModulationMatrix, LfoShapesTakeTheirTextbookValues)
{
    const float twoPi = quorind::twoPiF;
    // Each shape is pinned at points with known values. Shape 0 peaks at a quarter turn. Shape 1
    // rises from -1 at phase 0 to 1 at a half turn. Shape 2 is -1 at 0 and 0 at a half turn. Shape
    // 3 steps in sixteenths, giving the sine of the step's lower edge. Out-of-range shapes act as
    // the nearest one: 7 as 3, -1 as 0.
    struct Case { int shape; float phase; float expected; };
    const Case cases[] {
        { 0, 0.25f * twoPi, 1.0f },
        { 1, 0.0f, -1.0f },
        { 1, 0.5f * twoPi, 1.0f },
        { 2, 0.5f * twoPi, 0.0f },
        { 2, 0.0f, -1.0f },
        { 3, (3.5f / 16.0f) * twoPi, std::sin (3.0f * 0.0625f * twoPi) },
        { 3, (15.9f / 16.0f) * twoPi, std::sin (15.0f * 0.0625f * twoPi) },
        { 7, (3.5f / 16.0f) * twoPi, std::sin (3.0f * 0.0625f * twoPi) },
        { -1, 0.25f * twoPi, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lfoRawShape (c.shape, c.phase), c.expected, 1e-6f) << "shape " << c.shape << " at " << c.phase;
}

//==============================================================================
// The stage inside a processor's engine, with the modulation switch forced to 0.
class ModulationStageTest : public EngineHostTest
{
protected:
    // Builds a host and renders one block so the engine is prepared. It keeps the processor for
    // switchedOffCall and fixes the three random source states, so every run draws the same
    // values.
    QuorindEngine& preparedEngine()
    {
        auto& host = makeHost();
        renderBlock (host);
        processor = &host.getQuorindProcessor();
        auto& engine = engineOf (host);
        engine.randomSourceStates = { 0x1F2E3D4Cu, 0x5A697887u, 0x1234ABCDu };
        return engine;
    }

    // Copies the processor's current sound and rebuilds the frame from it before emptying the
    // matrix. modulationActive true is the state in which routes act.
    VoiceStageCall switchedOffCall() const
    {
        VoiceStageCall call;
        call.sound = processor->currentSound;
        call.rebuildFrame();
        call.modulationActive = true;
        clearSlots (call.sound);
        return call;
    }

    // One sample of the LFOs from the given phase; returns lfoSmoothed[0] after it.
    static float oneLfoStep (QuorindEngine& engine, VoiceStageCall& call, double phase)
    {
        // Phase and smoothed value are forced so each call starts from the same point, whatever
        // earlier calls left behind.
        engine.lfoPhases[0] = phase;
        engine.lfoSmoothed[0] = 0.0f;
        auto state = prepareModulationCall (call.context());
        SampleContext sample;
        advanceGlobalModulationAndLfos (engine, state, call.context(), sample);
        return engine.lfoSmoothed[0];
    }

    QuorindHalvoAudioProcessor* processor = nullptr;
};

TEST_F (ModulationStageTest, LfoBendAndBiasShapeTheWave)
{
    auto& engine = preparedEngine();
    auto call = switchedOffCall();
    call.sound.lfo1Shape = 0;
    call.sound.lfo1Phase = 0.0f;
    call.sound.lfo1Smooth = 0.0f;
    // One step of the smoother from 0 reaches y x c, where c = 1 / (0.0015 x 48000) = 1/72.
    const float c = 1.0f / (0.0015f * 48000.0f);

    struct Case { double phase; float bend, bias, y; };
    // Bias 0.5 leaves the sine as it is. Bias 1 keeps the peak at 1 but lifts the trough to -0.4.
    // At phase 0, bend 1 and bend 0 move the raw value to 2 x 0.03125 - 1 and 2 x 0.96875 - 1.
    const Case cases[] {
        { quorind::pi / 2, 0.5f, 0.5f, 1.0f },
        { 3 * quorind::pi / 2, 0.5f, 1.0f, -0.4f },
        { quorind::pi / 2, 0.5f, 1.0f, 1.0f },
        { 0.0, 1.0f, 0.5f, 2.0f * 0.03125f - 1.0f },
        { 0.0, 0.0f, 0.5f, 2.0f * 0.96875f - 1.0f },
    };

    for (const auto& k : cases)
    {
        call.sound.lfo1Bend = k.bend;
        call.sound.lfo1Bias = k.bias;
        EXPECT_NEAR (oneLfoStep (engine, call, k.phase), k.y * c, 1e-6f) << "bend " << k.bend << ", bias " << k.bias;
    }

    // Rates are held within 0.001..20 Hz.
    for (const float rate : { 25.0f, 0.0f })
    {
        call.sound.lfo1Rate = rate;
        // From phase 1, one sample advances by 2 pi x rate / 48000, so the step reveals the held
        // rate: 25 Hz runs as 20 Hz and 0 Hz as 0.001 Hz.
        const double start = 1.0;
        oneLfoStep (engine, call, start);
        const double expected = rate > 20.0f ? 20.0 : 0.001;
        EXPECT_NEAR (engine.lfoPhases[0] - start, quorind::twoPi * expected / 48000.0, 1e-12);
    }
}

TEST_F (ModulationStageTest, RandomSourcesDriftEvenWhileTheSwitchHoldsThemAtZero)
{
    auto& engine = preparedEngine();
    auto call = switchedOffCall();
    // With modulationActive false the outputs are zero, but the generators and smoothers still
    // advance, so randomSourceSmoothed must change over 100 samples.
    call.modulationActive = false;
    const auto state = prepareModulationCall (call.context());
    const auto before = engine.randomSourceSmoothed;

    for (int i = 0; i < 100; ++i)
    {
        SampleContext sample;
        advanceRandomSources (engine, state, call.context(), sample);
        ASSERT_EQ (sample.randomOutputs, (std::array<float, 3> {}));
    }
    EXPECT_NE (engine.randomSourceSmoothed, before);

    // With the switch off the same draws come out scaled by the depth.
    call.modulationActive = true;
    // The live state keeps the sound's depth, so the output is the bipolar draw times rnd1Depth.
    const auto live = prepareModulationCall (call.context());
    SampleContext sample;
    advanceRandomSources (engine, live, call.context(), sample);
    EXPECT_FLOAT_EQ (sample.randomOutputs[0], sample.randomBipolar[0] * call.sound.rnd1Depth);
}

TEST_F (ModulationStageTest, TheGlobalMatrixMovesLfoAndRandomSettingsFromTheirBaseValues)
{
    auto& engine = preparedEngine();
    auto call = switchedOffCall();
    call.frame.aether = 1.0f;   // source 17 gives +1
    call.sound.lfo1Rate = 2.0f;
    call.sound.rnd1Rate = 0.5f;
    setSlot (call.sound, 0, 17, 67, -1.0f);  // LFO 1 rate
    setSlot (call.sound, 1, 17, 85, 1.0f);   // RND 1 rate
    setSlot (call.sound, 2, 17, 68, 0.5f);   // LFO 1 depth

    // Source 17 at +1 feeds three global routes: LFO 1 rate at -1, RND 1 rate at +1 and LFO 1
    // depth at +0.5.
    auto state = prepareModulationCall (call.context());
    ASSERT_EQ (state.globalRoutes.count, 3);

    // Evaluated twice in a row: offsets never accumulate.
    for (int pass = 0; pass < 2; ++pass)
    {
        evaluateGlobalModulation (engine, state, call.context());
        applyGlobalModulation (state, call.sound);
        // Traced: a rate offset of -1 scales 2 Hz by 0.35355338. The depth rises by 0.35 x 0.5 and
        // is clamped to 0..1. RND 1 rate goes from 0.5 to 1.
        EXPECT_FLOAT_EQ (state.lfos[0].rate, 2.0f * 0.35355338f);
        EXPECT_FLOAT_EQ (state.lfos[0].depth, quorind::clamp01 (call.sound.lfo1Depth + 0.35f * 0.5f));
        EXPECT_EQ (state.randomSources[0].rate, 1.0f);
    }

    // Only samples with (i & mask) == 0 re-evaluate; Full uses a mask of 7.
    EXPECT_EQ (state.globalRefreshMask, 7);
}

TEST_F (ModulationStageTest, NoteOnOffsetsComeFromNoteStartTargetsOnly)
{
    auto& engine = preparedEngine();
    auto call = switchedOffCall();
    setSlot (call.sound, 0, 12, 54, 0.5f);   // velocity -> attack
    setSlot (call.sound, 1, 13, 64, -0.5f);  // key track -> filter velocity
    setSlot (call.sound, 2, 12, 1, 1.0f);    // per-voice target: not a note-on offset
    setSlot (call.sound, 3, 12, 57, 1.0f);
    setSlot (call.sound, 4, 12, 57, 1.0f);   // sums clamp at 1

    // The last context field is the switch: 0 here lets routes act, and the later context with 1
    // must give no note-on offsets.
    EngineContext context { call.sound, 48000.0, 0, 0 };
    const auto noteOn = evaluateNoteOnModulation (engine, context, call.frame, 108, 0.8f);
    // Traced: velocity 0.8 x 0.5 gives 0.4 on target 54. Key track on note 108 gives -0.5 on 64, a
    // source value of 1. Two full routes to 57 sum to 2 and clamp to 1. Target 1 is per-voice, so
    // it stays 0.
    EXPECT_FLOAT_EQ (noteOn.offsets[54], 0.4f);
    EXPECT_FLOAT_EQ (noteOn.offsets[64], -0.5f);
    EXPECT_EQ (noteOn.offsets[57], 1.0f);
    EXPECT_EQ (noteOn.offsets[1], 0.0f);

    const EngineContext switchedOn { call.sound, 48000.0, 0, 1 };
    EXPECT_EQ (evaluateNoteOnModulation (engine, switchedOn, call.frame, 108, 0.8f).offsets[54], 0.0f);
}

//==============================================================================
// The whole renderer with the switch forced to 0: a route into a per-voice, global or
// note-start target changes the sound; an "Off" route leaves it bit for bit as it was.
class ModulationRenderTest : public EngineHostTest
{
protected:
    // Starts note 60 at velocity 0.7 directly on voice 0 and renders 6000 samples into a cleared
    // stereo buffer. Fixed random states, full LFO depths at 3 Hz and filter 1 mode 1 give routes
    // something audible to move. The routes callback runs last, so it can override any of these
    // settings.
    juce::AudioBuffer<float> renderNote (const std::function<void (PresetData&)>& routes)
    {
        auto& host = makeHost();
        renderBlock (host);
        auto& processor = host.getQuorindProcessor();
        auto& engine = engineOf (host);
        engine.randomSourceStates = { 0x1F2E3D4Cu, 0x5A697887u, 0x1234ABCDu };

        PresetData sound = processor.currentSound;
        clearSlots (sound);
        sound.lfo1Depth = sound.lfo2Depth = sound.lfo3Depth = 1.0f;
        sound.lfo1Rate = sound.lfo2Rate = sound.lfo3Rate = 3.0f;
        sound.filter1Mode = 1;
        routes (sound);

        const EngineContext context { sound, processor.currentSampleRate, 0, 0 };
        engine.startNote (engine.voices[0], 60, 0.7f, false, 0.0f, context);

        juce::AudioBuffer<float> buffer (2, 6000);
        buffer.clear();
        engine.renderQuorindVoices (buffer, context);
        return buffer;
    }

    // Largest absolute sample difference over two channels; both buffers must have at least two
    // channels and a's length.
    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return largest;
    }
};

TEST_F (ModulationRenderTest, ARouteMovesItsTargetAndAnOffRouteDoesNothing)
{
    const auto plain = renderNote ([] (PresetData&) {});
    // The plain note must be audible, or a route that changes nothing would prove nothing.
    ASSERT_GT (plain.getMagnitude (0, 6000), 0.001f);

    struct Case { const char* name; int source, target; float amount; bool changes; };
    // Slot 7 holds the one route under test. Inert cases must match the plain render exactly, and
    // an effect target does not reach this voice render. Live cases must differ by more than 1e-5.
    const Case cases[] {
        { "source Off", 0, 1, 1.0f, false },
        { "target Off", 1, 0, 1.0f, false },
        { "amount below the floor", 1, 1, 0.00005f, false },
        { "effect target", 1, 100, 1.0f, false },
        { "LFO 1 -> Main: Tone", 1, 1, 1.0f, true },
        { "Velocity -> Filter: Amount", 12, 63, 1.0f, true },
        { "Main Exciter -> LFO2 Depth", 17, 74, 1.0f, true },
        { "Velocity -> Amp ADSR: Sustain", 12, 56, -1.0f, true },
    };

    for (const auto& c : cases)
    {
        const auto routed = renderNote ([&c] (PresetData& sound) { setSlot (sound, 7, c.source, c.target, c.amount); });
        ASSERT_TRUE (allFinite (routed)) << c.name;
        if (c.changes)
            EXPECT_GT (largestDifference (routed, plain), 1e-5f) << c.name;
        else
            EXPECT_EQ (largestDifference (routed, plain), 0.0f) << c.name;
    }
}
