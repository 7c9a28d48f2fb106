#include "engine/BodyModel.h"

// Stub until the body lands: passes its drive on.
float QuorindHalvoBodyModel::renderBody (QuorindVoice&, float drive, const RenderCallContext&) noexcept
{
    return drive;
}
