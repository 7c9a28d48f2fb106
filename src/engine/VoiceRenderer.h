#pragma once

#include "engine/RenderContext.h"

// The voice renderer's call set-up: the quality flags of the mode and the number of voices
// sounding when the call starts, the control refresh mask, the unison count, the model
// skip thresholds, and drift and motion through their knees. The context refers to `sound`
// and `frame`, which must outlive it.
RenderCallContext makeRenderCallContext (const PresetData& sound, const MacroFrame& frame, double sampleRate,
                                         int performanceMode, int activeVoices, bool modulationActive) noexcept;
