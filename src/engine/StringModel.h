#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

// The string waveguide: type profile, string controls and the two recirculating delay
// lines of the voice.
class QuorindHalvoStringModel
{
public:
    // The string's output for this sample, driven by the excitation (stub: the excitation).
    static float renderString (QuorindVoice& voice, float excitation, const RenderCallContext& call) noexcept;
};
