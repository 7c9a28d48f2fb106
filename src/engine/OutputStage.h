#pragma once

#include "engine/RenderContext.h"

#include <array>
#include <cstdint>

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

class OutputStage
{
public:
    // The slew limit starts from silence (preparation and release).
    void resetSlew() noexcept;

    // Texture and slew back to silence, the core gain straight at the sound's.
    void panic (const PresetData& sound) noexcept;

    // Grains of high sine partials, triggered at random while `textureRuns` (the mode plays the
    // texture and something is audible). The grains draw from `noiseState`, the generator the
    // texture shares with glass and glow.
    void renderGlassTexture (const RenderCallContext& call, float driftOffset, bool textureRuns,
                             std::uint32_t& noiseState, float& mixLeft, float& mixRight) noexcept;

    // Drive, soft clip, core gain, non-finite guard and slew limit on a run of sample pairs,
    // in place; the same as shaping each pair in turn.
    void shape (const OutputShaping& shaping, float* left, float* right, int count) noexcept;

    float smoothedCoreGain = 0.78f;
    std::array<float, 2> slewLastOutput {};

    double texturePhase = 0.0;
    double texturePhaseStep = 0.0;
    float textureLevel = 0.0f;
    float textureTarget = 0.0f;
    float textureFilter = 0.0f;
    float texturePan = 0.0f;
    int textureCountdown = 0;
};
