#include "engine/ExciterModel.h"
#include "engine/BodyModel.h"
#include "engine/StringModel.h"

// Stub until the model lands: it adds nothing.
float renderPhysicalModel (QuorindVoice&, const RenderCallContext&, const SampleContext&,
                           const VoiceModulation&) noexcept
{
    return 0.0f;
}

// Stub.
float QuorindExciterModel::renderExcitation (QuorindVoice&, const RenderCallContext&, const SampleContext&) noexcept
{
    return 0.0f;
}
