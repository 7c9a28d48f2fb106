#include "engine/PhysicalModel.h"

#include "engine/BodyModel.h"
#include "engine/ExciterModel.h"
#include "engine/ModulationTarget.h"
#include "engine/StringModel.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace quorind;

namespace
{
// Each model parameter that is a modulation target: its target number, the sound's
// field and where the model reads it.
struct ModelIntake
{
    int target;
    float PresetData::*field;
    float ModelValues::*value;
};

using D = PresetData;
using V = ModelValues;

constexpr ModelIntake modelIntake[] {
    { ModulationTarget::stringDamping,     &D::halvoStringDamping,          &V::stringDamping },
    { ModulationTarget::stringStiffness,   &D::halvoStringStiffness,        &V::stringStiffness },
    { ModulationTarget::stringSympathetic, &D::halvoStringSympathetic,      &V::stringSympathetic },
    { ModulationTarget::stringBodySend,    &D::halvoStringBodySend,         &V::stringBodySend },
    { ModulationTarget::stringDual,        &D::halvoStringDual,             &V::stringDual },
    { ModulationTarget::stringHarmonic,    &D::halvoStringHarmonic,         &V::stringHarmonic },
    { ModulationTarget::stringBow,         &D::halvoStringBow,              &V::stringBow },
    { ModulationTarget::stringOvertone,    &D::halvoStringOvertone,         &V::stringOvertone },

    { ModulationTarget::exciterContact,    &D::halvoExciterContact,         &V::exciterContact },
    { ModulationTarget::exciterHardness,   &D::halvoExciterHardness,        &V::exciterHardness },
    { ModulationTarget::exciterClick,      &D::halvoExciterClick,           &V::exciterClick },
    { ModulationTarget::exciterFriction,   &D::halvoExciterFriction,        &V::exciterFriction },
    { ModulationTarget::exciterEnergy,     &D::halvoExciterEnergy,          &V::exciterEnergy },
    { ModulationTarget::exciterVelocity,   &D::halvoExciterVelocity,        &V::exciterVelocity },
    { ModulationTarget::exciterHumanize,   &D::halvoExciterHumanize,        &V::exciterHumanize },
    { ModulationTarget::exciterMass,       &D::halvoExciterMass,            &V::exciterMass },
    { ModulationTarget::exciterKnock,      &D::halvoExciterKnock,           &V::exciterKnock },
    { ModulationTarget::exciterTone,       &D::halvoExciterTone,            &V::exciterTone },
    { ModulationTarget::exciterBlur,       &D::halvoExciterBlur,            &V::exciterBlur },
    { ModulationTarget::exciterThump,      &D::halvoExciterThump,           &V::exciterThump },
    { ModulationTarget::exciterBodySend,   &D::halvoExciterBodySend,        &V::exciterBodySend },
    { ModulationTarget::exciterScrape,     &D::halvoExciterScrape,          &V::exciterScrape },
    { ModulationTarget::exciterBow,        &D::halvoExciterBow,             &V::exciterBow },
    { ModulationTarget::exciterPressure,   &D::halvoExciterPressure,        &V::exciterPressure },
    { ModulationTarget::exciterGrain,      &D::halvoExciterGrain,           &V::exciterGrain },
    { ModulationTarget::exciterBridge,     &D::halvoExciterBridge,          &V::exciterBridge },
    { ModulationTarget::exciterDamping,    &D::halvoExciterDamping,         &V::exciterDamping },

    { ModulationTarget::bodyModalQ,        &D::halvoBodyModalQ,             &V::bodyModalQ },
    { ModulationTarget::bodyBloom,         &D::halvoBodyBloom,              &V::bodyBloom },
    { ModulationTarget::bodyCavity,        &D::halvoBodyCavity,             &V::bodyCavity },
    { ModulationTarget::bodyShimmer,       &D::halvoBodyShimmer,            &V::bodyShimmer },
    { ModulationTarget::bodyWood,          &D::halvoBodyWood,               &V::bodyWood },
    { ModulationTarget::bodyGlass,         &D::halvoBodyGlass,              &V::bodyGlass },
    { ModulationTarget::bodyMetal,         &D::halvoBodyMetal,              &V::bodyMetal },
    { ModulationTarget::bodyDark,          &D::halvoBodyDark,               &V::bodyDark },
    { ModulationTarget::bodySize,          &D::halvoBodySize,               &V::bodySize },
    { ModulationTarget::bodyThickness,     &D::halvoBodyThickness,          &V::bodyThickness },
    { ModulationTarget::bodyDensity,       &D::halvoBodyDensity,            &V::bodyDensity },
    { ModulationTarget::bodyResonance,     &D::halvoBodyResonance,          &V::bodyResonance },
    { ModulationTarget::bodyDecay,         &D::halvoBodyDecay,              &V::bodyDecay },
    { ModulationTarget::bodySpread,        &D::halvoBodySpread,             &V::bodySpread },
    { ModulationTarget::bodyDamping,       &D::halvoBodyDamping,            &V::bodyDamping },
    { ModulationTarget::bodyKnock,         &D::halvoBodyKnock,              &V::bodyKnock },
    { ModulationTarget::bodyAir,           &D::halvoBodyAir,                &V::bodyAir },
    { ModulationTarget::bodyWarp,          &D::halvoBodyWarp,               &V::bodyWarp },
    { ModulationTarget::bodyDrive,         &D::halvoBodyDrive,              &V::bodyDrive },
};

// The exciter's part first: the body's follows its pitchBrightness, the string's the body's.
void takeLfoControls (ModelControls& controls, const MacroFrame& frame) noexcept
{
    QuorindExciterModel::followLfos (controls);
    QuorindHalvoBodyModel::followLfos (controls, frame);
    QuorindHalvoStringModel::followLfos (controls, frame);
}

constexpr int firstModelTarget = ModulationTarget::stringDamping;
constexpr int lastModelTarget = ModulationTarget::bodyDrive;

bool hasModelModulation (const VoiceModulation& modulation) noexcept
{
    for (int target = firstModelTarget; target <= lastModelTarget; ++target)
        if (modulation.offsets[(size_t) target] != 0.0f)
            return true;
    return false;
}
} // namespace

ModelValues takeModelValues (const PresetData& sound, const VoiceModulation* modulation) noexcept
{
    ModelValues values {};

    for (const auto& intake : modelIntake)
    {
        const float offset = modulation != nullptr ? modulation->offsets[(size_t) intake.target] : 0.0f;
        values.*intake.value = clamp01 (sound.*intake.field + 0.35f * clampValue (offset, -1.0f, 1.0f));
    }

    values.exciterMaterialVariant = sound.halvoExciterMaterialVariant;
    values.bodyVariant = sound.halvoBodyVariant;
    return values;
}

ModelControls prepareModelControls (const ModelValues& values, const RenderCallContext& call) noexcept
{
    ModelControls controls {};
    QuorindHalvoStringModel::prepareControls (controls, values, call.sound, call.frame);
    QuorindExciterModel::prepareControls (controls, values, call.sound, call.frame);
    QuorindHalvoStringModel::prepareLossControls (controls, call.frame);
    QuorindHalvoBodyModel::prepareControls (controls, values, call.sound, call.frame, call.performanceMode,
                                            call.activeVoiceCount);
    QuorindHalvoStringModel::prepareMixControls (controls);
    takeLfoControls (controls, call.frame);
    controls.takeQuads();
    return controls;
}

void followModelLfos (ModelControls& controls, const MacroFrame& frame, float lfo1, float lfo2) noexcept
{
    if (lfo1 == controls.lfo.lfo1 && lfo2 == controls.lfo.lfo2)
        return;
    controls.lfo.lfo1 = lfo1;
    controls.lfo.lfo2 = lfo2;
    takeLfoControls (controls, frame);
    controls.takeLfoQuads();
}

ModelNoteControls prepareNoteControls (const ModelControls& controls, float velocity) noexcept
{
    ModelNoteControls note {};
    note.velocity = velocity;
    QuorindExciterModel::takeNote (controls, velocity, note);
    QuorindHalvoBodyModel::takeNote (controls, velocity, note);
    return note;
}

namespace
{
std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Compared by bits: a NaN velocity is found again too, and 0 and -0 stay apart.
bool isTakenFor (const ModelNoteControls& note, float velocity) noexcept
{
    return bitsOf (note.velocity) == bitsOf (velocity);
}
} // namespace

const ModelNoteControls& PhysicalModelSetup::noteFor (float velocity) const noexcept
{
    const auto slot = (size_t) ((bitsOf (velocity) * 0x9E3779B1u) >> 27);
    static_assert (numNoteSlots == 32, "the hash gives five bits");

    auto& note = notes[slot];
    if (! noteTaken[slot] || ! isTakenFor (note, velocity))
    {
        note = prepareNoteControls (controls, velocity);
        noteTaken[slot] = true;
    }
    return note;
}

void PhysicalModelSetup::forgetLanesOf (const QuorindVoice& voice) const noexcept
{
    const auto heldVoices = held.voices.begin() + (std::ptrdiff_t) held.count;
    if (std::find (held.voices.begin(), heldVoices, &voice) != heldVoices)
    {
        returnHeldStates();
        held.count = 0;
    }
}

PhysicalModelSetup::PhysicalModelSetup (const RenderCallContext& call) noexcept
    : controls (prepareModelControls (takeModelValues (call.sound, nullptr), call))
{
}

PhysicalModelSetup preparePhysicalModelCall (const RenderCallContext& call) noexcept
{
    return PhysicalModelSetup (call);
}

bool isPhysicalModelSkipped (const QuorindVoice& voice, const RenderCallContext& call) noexcept
{
    return call.reducedModels
        || (call.reducedDetail && voice.released && voice.ampEnvelopeValue < call.skipAmp
            && voice.outputLevel < call.skipLevel)
        || call.sampleRate <= 1.0;
}

namespace
{
// A voice's fifteen filter states as four quads, each with the lanes of its four states:
// stringStates 0..3 and 3..6 (line A's slow smoother in both), exciterStates 0..3 and 4..7.
struct StateQuad
{
    bool ofExciter;
    size_t first;
    ModelLane ModelLanes::*lanes[4];
};

using L = ModelLanes;
constexpr StateQuad stateQuads[] {
    { false, 0, { &L::lineALow, &L::lineBLow, &L::lineBSmooth, &L::lineASlow } },
    { false, 3, { &L::lineASlow, &L::lineABand, &L::noiseLow, &L::noiseSmooth } },
    { true, 0, { &L::pad, &L::mallet, &L::pluck, &L::bowNoise } },
    { true, 4, { &L::bodyLow, &L::bodyBand, &L::bodyTone, &L::bodyWarm } },
};

float* statesOf (QuorindVoice& voice, const StateQuad& quad) noexcept
{
    return (quad.ofExciter ? voice.exciterStates.data() : voice.stringStates.data()) + quad.first;
}

// The filter states of one voice into lane j, or back, by the same table.
void gatherStates (ModelLanes& m, QuorindVoice& voice, size_t j) noexcept
{
    for (const auto& quad : stateQuads)
    {
        const float* states = statesOf (voice, quad);
        for (size_t lane = 0; lane < 4; ++lane)
            (m.*quad.lanes[lane])[j] = states[lane];
    }
}

void scatterStates (const ModelLanes& m, QuorindVoice& voice, size_t j) noexcept
{
    for (const auto& quad : stateQuads)
    {
        float* states = statesOf (voice, quad);
        for (size_t lane = 0; lane < 4; ++lane)
            states[lane] = (m.*quad.lanes[lane])[j];
    }
}

// The same for the four lanes from j on at once: each quad of states turned from voices
// to lanes (or back) through registers. A padding lane takes the first voice's states
// and gives none back.
#if defined(__SSE2__)
constexpr bool statesMoveByQuads = true;

void gatherStateQuads (ModelLanes& m, QuorindVoice* const* voices, size_t count, size_t j) noexcept
{
    QuorindVoice* const first = voices[j];
    QuorindVoice* const second = j + 1 < count ? voices[j + 1] : voices[0];
    QuorindVoice* const third = j + 2 < count ? voices[j + 2] : voices[0];
    QuorindVoice* const fourth = j + 3 < count ? voices[j + 3] : voices[0];
    for (const auto& quad : stateQuads)
    {
        __m128 a = _mm_loadu_ps (statesOf (*first, quad)), b = _mm_loadu_ps (statesOf (*second, quad));
        __m128 c = _mm_loadu_ps (statesOf (*third, quad)), d = _mm_loadu_ps (statesOf (*fourth, quad));
        _MM_TRANSPOSE4_PS (a, b, c, d);
        _mm_storeu_ps ((m.*quad.lanes[0]).data() + j, a);
        _mm_storeu_ps ((m.*quad.lanes[1]).data() + j, b);
        _mm_storeu_ps ((m.*quad.lanes[2]).data() + j, c);
        _mm_storeu_ps ((m.*quad.lanes[3]).data() + j, d);
    }
}

// Voices that have ended since (when endedKeepTheirs) take nothing back.
void scatterStateQuads (const ModelLanes& m, QuorindVoice* const* voices, size_t count, size_t j,
                        bool endedKeepTheirs) noexcept
{
    const size_t voicesHere = std::min (count - j, (size_t) 4);
    bool takes[4];
    for (size_t k = 0; k < 4; ++k)
        takes[k] = k < voicesHere && (! endedKeepTheirs || voices[j + k]->active);
    for (const auto& quad : stateQuads)
    {
        __m128 a = _mm_loadu_ps ((m.*quad.lanes[0]).data() + j), b = _mm_loadu_ps ((m.*quad.lanes[1]).data() + j);
        __m128 c = _mm_loadu_ps ((m.*quad.lanes[2]).data() + j), d = _mm_loadu_ps ((m.*quad.lanes[3]).data() + j);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        if (takes[0])
            _mm_storeu_ps (statesOf (*voices[j], quad), a);
        if (takes[1])
            _mm_storeu_ps (statesOf (*voices[j + 1], quad), b);
        if (takes[2])
            _mm_storeu_ps (statesOf (*voices[j + 2], quad), c);
        if (takes[3])
            _mm_storeu_ps (statesOf (*voices[j + 3], quad), d);
    }
}
#else
constexpr bool statesMoveByQuads = false;
void gatherStateQuads (ModelLanes&, QuorindVoice* const*, size_t, size_t) noexcept {}
void scatterStateQuads (const ModelLanes&, QuorindVoice* const*, size_t, size_t, bool) noexcept {}
#endif

// The voices' values that the renderer moves every sample into lanes from to end; the
// padding lanes repeat the first voice's.
void gatherVoiceSignals (ModelLanes& m, size_t from, size_t end) noexcept
{
    for (size_t j = from; j < end; ++j)
    {
        const auto& voice = *m.voices[j < m.count ? j : 0];
        m.amp[j] = voice.ampEnvelopeValue;
        m.env3Level[j] = clamp01 (voice.env3Follower);
        m.plainSinePhase[j] = (float) voice.internalPhases[VoicePhase::plainSine];
        m.noteSeconds[j] = (float) voice.secondsSinceNoteOn;
        m.noiseState[j] = voice.voiceNoiseState;
    }
}

// The values of the voices' notes, and (without quads to move them) their filter states.
void gatherNotes (ModelLanes& m, size_t from, size_t end) noexcept
{
    for (size_t j = from; j < end; ++j)
    {
        const size_t k = j < m.count ? j : 0;
        const auto& note = *m.notes[k];
        m.envelopeRate[j] = note.envelopeRate;
        m.hitScale[j] = note.hitScale;
        m.noiseCoefA[j] = note.noiseCoefA;
        m.noiseCoefB[j] = note.noiseCoefB;
        m.clickNoiseWeight[j] = note.clickNoiseWeight;
        m.bowSineWeight[j] = note.bowSineWeight;
        m.thumpScale[j] = note.thumpScale;
        m.levelShape[j] = note.levelShape;

        if constexpr (! statesMoveByQuads)
            gatherStates (m, *m.voices[k], j);
    }
}

void takeLaneVoices (ModelLanes& m, QuorindVoice* const* voices, const ModelNoteControls* const* notes,
                     size_t count) noexcept
{
    m.voices = voices;
    m.notes = notes;
    m.count = count;
    m.width = (count + 3) & ~(size_t) 3;
    m.first.stride = m.second.stride = m.modeSignals.stride = m.fourth.stride = m.last.stride = count;
}

// The voices' values that the renderer moves every sample, for lanes whose voices, notes
// and filter states are those of the previous sample.
void regatherModelLanes (ModelLanes& m, QuorindVoice* const* voices, size_t count) noexcept
{
    takeLaneVoices (m, voices, nullptr, count);
    gatherVoiceSignals (m, 0, m.width);
}
} // namespace

void gatherModelLanes (ModelLanes& m, QuorindVoice* const* voices, const ModelNoteControls* const* notes, size_t count) noexcept
{
    takeLaneVoices (m, voices, notes, count);
    m.tunedFrequency.fill (-1.0f);
    if constexpr (statesMoveByQuads)
        for (size_t j = 0; j < count; j += 4)
            gatherStateQuads (m, voices, count, j);
    gatherNotes (m, 0, m.width);
    gatherVoiceSignals (m, 0, m.width);
}

namespace
{
// The running voices' noise back into their records, and their outputs.
void scatterLanes (const ModelLanes& m, float* const* outputs) noexcept
{
    for (size_t j = 0; j < m.count; ++j)
    {
        m.voices[j]->voiceNoiseState = m.noiseState[j];
        *outputs[j] = m.output[j];
    }
}

// The voices' filter states back into their records.
void scatterLaneStates (const ModelLanes& m, bool endedKeepTheirs) noexcept
{
    if constexpr (statesMoveByQuads)
    {
        for (size_t j = 0; j < m.count; j += 4)
            scatterStateQuads (m, m.voices, m.count, j, endedKeepTheirs);
    }
    else
    {
        for (size_t j = 0; j < m.count; ++j)
            if (! endedKeepTheirs || m.voices[j]->active)
                scatterStates (m, *m.voices[j], j);
    }
}

// One sample of the model for several voices that share their controls, in its stage
// order. The voices go through it stage by stage, a voice a lane, so each stage's
// arithmetic runs four voices an instruction and the tanh of a stage are taken for all of
// them at once; the voices' states are their own, so the order among them does not matter.
// The lanes come gathered; the voices' outputs and noise go back from them at the end, their
// filter states stay in the lanes (scatterLaneStates).
void renderModelLanes (ModelLanes& m, const ModelControls& c, const RenderCallContext& call,
                       const SampleContext& sample, float* const* outputs) noexcept
{
    const int count = (int) m.count;

    // The string's controls, the call-level parts of the rest and the LFO part are in c.
    // Both lines' pitch and read first, for every voice: they start the longest chains of
    // the sample (with a division where a pitch leaves its length), and the exciter's work
    // fills their wait.
    QuorindHalvoStringModel::readLinesOfVoices (m, c, call.sampleRate, sample.driftMix);

    // The exciter's envelope, noise and contact filters; line A's loss filters; the modes'
    // tuning and line A's coloration saturator.
    QuorindExciterModel::renderContacts (m, c);
    QuorindHalvoStringModel::filterLineAOfVoices (m, c);
    QuorindHalvoBodyModel::beginBodyOfVoices (m, c, call.sampleRateF);
    m.first.saturate();
    // The bow's sines over the padding lanes too where the wide kernel runs: with three
    // voices one four-wide pass costs less than three single sines.
    fastmath::sines (m.bowPhase.data(), m.bowSine.data(), fastmath::wideKernelsChosen() ? (int) m.width : count);
    padLanes (m.bowSine, m);

    // The excitation's bow and thump, and the coloration filters.
    QuorindExciterModel::finishExcitationOfVoices (m, c);
    QuorindHalvoBodyModel::colorLineAOfVoices (m, c);
    m.second.saturate();

    // Body input and modes, then the body voices that take the mode signal.
    QuorindHalvoBodyModel::runModesOfVoices (m, c);
    m.modeSignals.saturate();
    QuorindHalvoBodyModel::driveBodyVoicesOfVoices (m, c);
    m.fourth.saturate();

    // Body mix and output mix, then what both lines are to take: the output does not wait
    // for the lines' saturators, which only the samples to come read.
    QuorindHalvoBodyModel::mixOfVoices (m, c);
    QuorindHalvoStringModel::feedLinesOfVoices (m, c);
    m.last.saturate();

    // Both lines' writes, with the advance of their write positions.
    QuorindHalvoStringModel::writeLinesOfVoices (m);
    scatterLanes (m, outputs);
}

// One voice through lanes of its own.
float renderVoiceAlone (QuorindVoice& voice, const ModelNoteControls& note, const ModelControls& controls,
                        const RenderCallContext& call, const SampleContext& sample) noexcept
{
    QuorindVoice* voices[] { &voice };
    const ModelNoteControls* notes[] { &note };
    float output = 0.0f;
    float* outputs[] { &output };
    ModelLanes m;
    gatherModelLanes (m, voices, notes, 1);
    renderModelLanes (m, controls, call, sample, outputs);
    scatterLaneStates (m, false);
    return output;
}

// A voice whose matrix moves a model value works from its own controls, alone.
float renderModulatedVoice (QuorindVoice& voice, const VoiceModulation& modulation, const RenderCallContext& call,
                            const SampleContext& sample) noexcept
{
    auto controls = prepareModelControls (takeModelValues (call.sound, &modulation), call);
    followModelLfos (controls, call.frame, sample.lfoOutputs[0], sample.lfoOutputs[1]);
    const auto note = prepareNoteControls (controls, voice.velocity);
    return renderVoiceAlone (voice, note, controls, call, sample);
}
} // namespace

void PhysicalModelSetup::returnHeldStates() const noexcept
{
    if (! held.statesOwed)
        return;
    held.statesOwed = false;
    scatterLaneStates (held.lanes, true);
}

float renderPhysicalModel (QuorindVoice& voice, const PhysicalModelSetup& setup, const RenderCallContext& call,
                           const SampleContext& sample, const VoiceModulation& modulation) noexcept
{
    // 1. Skip rule.
    if (isPhysicalModelSkipped (voice, call))
        return 0.0f;

    setup.forgetLanesOf (voice);
    if (call.modulationActive && hasModelModulation (modulation))
        return renderModulatedVoice (voice, modulation, call, sample);

    followModelLfos (setup.controls, call.frame, sample.lfoOutputs[0], sample.lfoOutputs[1]);
    return renderVoiceAlone (voice, setup.noteFor (voice.velocity), setup.controls, call, sample);
}

void renderPhysicalModelVoices (QuorindVoice* const* voices, const VoiceModulation* const* modulations, int count,
                                const PhysicalModelSetup& setup, const RenderCallContext& call,
                                const SampleContext& sample, float* outputs) noexcept
{
    // The running voices go straight into the held list, each compared with the voice it
    // replaces there.
    auto& held = setup.held;
    auto& running = held.voices;
    std::array<float*, numQuorindVoices> runningOutputs;
    const size_t heldCount = held.count;
    bool sameVoices = true;
    size_t n = 0;

    for (int k = 0; k < count; ++k)
    {
        outputs[k] = 0.0f;
        auto& voice = *voices[k];
        if (isPhysicalModelSkipped (voice, call))
            continue;

        if (call.modulationActive && hasModelModulation (*modulations[k]))
        {
            setup.returnHeldStates();
            outputs[k] = renderModulatedVoice (voice, *modulations[k], call, sample);
            continue;
        }
        // Where the list first differs from the held one, the held voices' records take
        // their states back before the list overwrites them.
        const bool stillSame = sameVoices && n < heldCount && running[n] == &voice;
        if (sameVoices && ! stillSame)
            setup.returnHeldStates();
        sameVoices = stillSame;
        running[n] = &voice;
        runningOutputs[n] = outputs + k;
        ++n;
    }
    if (sameVoices && n != heldCount)
    {
        setup.returnHeldStates();
        sameVoices = false;
    }
    held.count = n;
    if (n == 0)
        return;

    followModelLfos (setup.controls, call.frame, sample.lfoOutputs[0], sample.lfoOutputs[1]);
    auto& m = held.lanes;
    if (sameVoices)
    {
        regatherModelLanes (m, running.data(), n);
    }
    else
    {
        std::array<ModelNoteControls, numQuorindVoices> notes;
        std::array<const ModelNoteControls*, numQuorindVoices> runningNotes;
        for (size_t j = 0; j < n; ++j)
            runningNotes[j] = &setup.noteFor (running[j]->velocity);

        // Two velocities may share a slot of the setup's table, the later lookup taking it
        // over; then each voice works from a copy of its own.
        for (size_t j = 0; j < n; ++j)
        {
            if (! isTakenFor (*runningNotes[j], running[j]->velocity))
            {
                for (size_t i = 0; i < n; ++i)
                {
                    notes[i] = setup.noteFor (running[i]->velocity);
                    runningNotes[i] = &notes[i];
                }
                break;
            }
        }
        gatherModelLanes (m, running.data(), runningNotes.data(), n);
    }
    renderModelLanes (m, setup.controls, call, sample, runningOutputs.data());
    held.statesOwed = true;
}
