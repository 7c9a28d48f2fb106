#include "engine/StringModel.h"

// Stub until the string lands: passes the excitation on.
float QuorindHalvoStringModel::renderString (QuorindVoice&, float excitation, const RenderCallContext&) noexcept
{
    return excitation;
}
