#pragma once

#include "engine/RenderContext.h"

class QuorindEngine;

// The post-voice stage of every sample: the glass texture adds its grains to the mix, then
// the pair is shaped (drive, soft clip, core gain, slew limit) before the channel fold.

struct OutputShaping
{
    float drive = 1.0f;        // the call's output gain g
    bool softClip = true;
    float gain = 1.0f;         // the sound's gain, followed by smoothedCoreGain
    bool slewLimit = true;     // off under reducedQuality
};

OutputShaping prepareOutputShaping (const RenderCallContext& call) noexcept;

// Grains of high sine partials, triggered at random while something is audible.
void renderGlassTexture (QuorindEngine& engine, const RenderCallContext& call, float driftOffset, bool voicesAudible,
                         float& mixLeft, float& mixRight) noexcept;

// Drive, soft clip, core gain, non-finite guard and slew limit on a run of sample pairs,
// in place; the same as shaping each pair in turn.
void shapeOutput (QuorindEngine& engine, const OutputShaping& shaping, float* left, float* right, int count) noexcept;
