#pragma once

#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

// The modal body: type profile, body controls, up to four mode resonators, coloration
// filters and the output mix that yields modelOutput.
class QuorindHalvoBodyModel
{
public:
    // The body's response to its drive signal for this sample (stub: the drive).
    static float renderBody (QuorindVoice& voice, float drive, const RenderCallContext& call) noexcept;
};
