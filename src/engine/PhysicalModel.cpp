#include "engine/PhysicalModel.h"

#include "engine/BodyModel.h"
#include "engine/ExciterModel.h"
#include "engine/StringModel.h"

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
    { 8,  &D::halvoStringDamping,      &V::stringDamping },
    { 9,  &D::halvoStringStiffness,    &V::stringStiffness },
    { 10, &D::halvoStringSympathetic,  &V::stringSympathetic },
    { 11, &D::halvoStringBodySend,     &V::stringBodySend },
    { 12, &D::halvoStringDual,         &V::stringDual },
    { 13, &D::halvoStringHarmonic,     &V::stringHarmonic },
    { 14, &D::halvoStringBow,          &V::stringBow },
    { 15, &D::halvoStringOvertone,     &V::stringOvertone },

    { 16, &D::halvoExciterContact,     &V::exciterContact },
    { 17, &D::halvoExciterHardness,    &V::exciterHardness },
    { 18, &D::halvoExciterClick,       &V::exciterClick },
    { 19, &D::halvoExciterFriction,    &V::exciterFriction },
    { 20, &D::halvoExciterEnergy,      &V::exciterEnergy },
    { 21, &D::halvoExciterVelocity,    &V::exciterVelocity },
    { 22, &D::halvoExciterHumanize,    &V::exciterHumanize },
    { 23, &D::halvoExciterMass,        &V::exciterMass },
    { 24, &D::halvoExciterKnock,       &V::exciterKnock },
    { 25, &D::halvoExciterTone,        &V::exciterTone },
    { 26, &D::halvoExciterBlur,        &V::exciterBlur },
    { 27, &D::halvoExciterThump,       &V::exciterThump },
    { 28, &D::halvoExciterBodySend,    &V::exciterBodySend },
    { 29, &D::halvoExciterScrape,      &V::exciterScrape },
    { 30, &D::halvoExciterBow,         &V::exciterBow },
    { 31, &D::halvoExciterPressure,    &V::exciterPressure },
    { 32, &D::halvoExciterGrain,       &V::exciterGrain },
    { 33, &D::halvoExciterBridge,      &V::exciterBridge },
    { 34, &D::halvoExciterDamping,     &V::exciterDamping },

    { 35, &D::halvoBodyModalQ,         &V::bodyModalQ },
    { 36, &D::halvoBodyBloom,          &V::bodyBloom },
    { 37, &D::halvoBodyCavity,         &V::bodyCavity },
    { 38, &D::halvoBodyShimmer,        &V::bodyShimmer },
    { 39, &D::halvoBodyWood,           &V::bodyWood },
    { 40, &D::halvoBodyGlass,          &V::bodyGlass },
    { 41, &D::halvoBodyMetal,          &V::bodyMetal },
    { 42, &D::halvoBodyDark,           &V::bodyDark },
    { 43, &D::halvoBodySize,           &V::bodySize },
    { 44, &D::halvoBodyThickness,      &V::bodyThickness },
    { 45, &D::halvoBodyDensity,        &V::bodyDensity },
    { 46, &D::halvoBodyResonance,      &V::bodyResonance },
    { 47, &D::halvoBodyDecay,          &V::bodyDecay },
    { 48, &D::halvoBodySpread,         &V::bodySpread },
    { 49, &D::halvoBodyDamping,        &V::bodyDamping },
    { 50, &D::halvoBodyKnock,          &V::bodyKnock },
    { 51, &D::halvoBodyAir,            &V::bodyAir },
    { 52, &D::halvoBodyWarp,           &V::bodyWarp },
    { 53, &D::halvoBodyDrive,          &V::bodyDrive },
};

constexpr int firstModelTarget = 8;
constexpr int lastModelTarget = 53;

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
    return controls;
}

PhysicalModelSetup preparePhysicalModelCall (const RenderCallContext& call) noexcept
{
    return { prepareModelControls (takeModelValues (call.sound, nullptr), call) };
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
// One sample of the model in its stage order.
float renderModelSample (QuorindVoice& voice, const ModelControls& c, const RenderCallContext& call,
                         const SampleContext& sample) noexcept
{
    const auto& frame = call.frame;

    ModelSample m;
    m.lfo1 = sample.lfoOutputs[0];
    m.lfo2 = sample.lfoOutputs[1];
    m.driftMix = sample.driftMix;

    // Stage 2, the string's controls, and the call-level parts of 3, 6 and 7 are in c.
    // 3. The exciter's per-voice controls and envelope.
    QuorindExciterModel::beginSample (voice, c, m);
    // 4. Line A's pitch and read.
    QuorindHalvoStringModel::readLineA (voice, c, call.sampleRate, m);
    // 5. Noise, contact filters, excitation.
    QuorindExciterModel::renderExcitation (voice, c, m);
    // 6. Body values of this sample and mode tuning.
    QuorindHalvoBodyModel::tuneModes (c, call.sampleRateF, m);
    // 7. Line A's loss filters.
    QuorindHalvoStringModel::filterLineA (voice, c, frame, m);
    // 8. Coloration filters and body input.
    QuorindHalvoBodyModel::colorBodyInput (voice, c, frame, m);
    // 9. Modes.
    QuorindHalvoBodyModel::runModes (voice, c, m);
    // 10. Body voices (line B's smoother still holds the previous sample).
    QuorindHalvoBodyModel::renderBodyVoices (voice, c, m);
    // 11. Line B, with the advance of both write positions.
    QuorindHalvoStringModel::renderLineB (voice, c, call.sampleRate, m);
    // 12. Line A's write at its position before the advance.
    QuorindHalvoStringModel::writeLineA (voice, c, m);
    // 13. Output mix.
    return QuorindHalvoBodyModel::mixOutput (voice, c, m);
}
} // namespace

float renderPhysicalModel (QuorindVoice& voice, const PhysicalModelSetup& setup, const RenderCallContext& call,
                           const SampleContext& sample, const VoiceModulation& modulation) noexcept
{
    // 1. Skip rule.
    if (isPhysicalModelSkipped (voice, call))
        return 0.0f;

    // A voice whose matrix moves a model value works from its own controls.
    if (call.modulationActive && hasModelModulation (modulation))
        return renderModelSample (voice, prepareModelControls (takeModelValues (call.sound, &modulation), call), call, sample);

    return renderModelSample (voice, setup.controls, call, sample);
}

void renderPhysicalModelVoices (QuorindVoice* const* voices, const VoiceModulation* const* modulations, int count,
                                const PhysicalModelSetup& setup, const RenderCallContext& call,
                                const SampleContext& sample, float* outputs) noexcept
{
    // The voices go through the model stage by stage: one voice's stage does not wait for
    // another's, so the processor overlaps their long dependency chains.
    std::array<QuorindVoice*, numQuorindVoices> running;
    std::array<float*, numQuorindVoices> runningOutputs;
    std::array<ModelSample, numQuorindVoices> m;
    int n = 0;

    for (int k = 0; k < count; ++k)
    {
        outputs[k] = 0.0f;
        auto& voice = *voices[k];
        if (isPhysicalModelSkipped (voice, call))
            continue;

        // A voice whose matrix moves a model value works from its own controls, alone.
        if (call.modulationActive && hasModelModulation (*modulations[k]))
        {
            outputs[k] = renderModelSample (voice, prepareModelControls (takeModelValues (call.sound, modulations[k]), call),
                                            call, sample);
            continue;
        }
        running[(size_t) n] = &voice;
        runningOutputs[(size_t) n] = outputs + k;
        auto& sampleOfVoice = m[(size_t) n];
        sampleOfVoice.lfo1 = sample.lfoOutputs[0];
        sampleOfVoice.lfo2 = sample.lfoOutputs[1];
        sampleOfVoice.driftMix = sample.driftMix;
        ++n;
    }

    const auto& frame = call.frame;
    const auto& c = setup.controls;
    const auto each = [n] (auto&& stage)
    {
        for (size_t j = 0; j < (size_t) n; ++j)
            stage (j);
    };

    each ([&] (size_t j) { QuorindExciterModel::beginSample (*running[j], c, m[j]); });
    each ([&] (size_t j) { QuorindHalvoStringModel::readLineA (*running[j], c, call.sampleRate, m[j]); });
    each ([&] (size_t j) { QuorindExciterModel::renderExcitation (*running[j], c, m[j]); });
    each ([&] (size_t j) { QuorindHalvoBodyModel::tuneModes (c, call.sampleRateF, m[j]); });
    each ([&] (size_t j) { QuorindHalvoStringModel::filterLineA (*running[j], c, frame, m[j]); });
    each ([&] (size_t j) { QuorindHalvoBodyModel::colorBodyInput (*running[j], c, frame, m[j]); });
    each ([&] (size_t j) { QuorindHalvoBodyModel::runModes (*running[j], c, m[j]); });
    each ([&] (size_t j) { QuorindHalvoBodyModel::renderBodyVoices (*running[j], c, m[j]); });
    each ([&] (size_t j) { QuorindHalvoStringModel::renderLineB (*running[j], c, call.sampleRate, m[j]); });
    each ([&] (size_t j) { QuorindHalvoStringModel::writeLineA (*running[j], c, m[j]); });
    each ([&] (size_t j) { *runningOutputs[j] = QuorindHalvoBodyModel::mixOutput (*running[j], c, m[j]); });
}

