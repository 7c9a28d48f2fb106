#pragma once

#include "engine/ModulationTarget.h"
#include "engine/RenderContext.h"

#include <array>

class QuorindEngine;

// The control values of one block that every effect stage follows, computed once before
// any audio is touched: the effect modulation offsets, the effective amounts, the run
// decisions and the targets. The reverb's share is filled in after the modulation
// effects (ReverbStage::decideBlock), since it reads nothing they change.
struct EffectBlockControls
{
    static constexpr int firstEffectTarget = ModulationTarget::chorusAmount;
    static constexpr int lastEffectTarget = ModulationTarget::glowMix;

    using Offsets = std::array<float, lastEffectTarget - firstEffectTarget + 1>;
    Offsets offsets {}; // each -1..1
    bool signalPresent = false;       // block peak above 0.00003

    // The offset of one effect target.
    float offset (int target) const noexcept { return offsets[(size_t) (target - firstEffectTarget)]; }

    float chorusEffect = 0.0f, ensembleEffect = 0.0f, dimensionEffect = 0.0f, reverbSend = 0.0f;
    bool chorusRuns = false, ensembleRuns = false, dimensionRuns = false, delayRuns = false;
    bool glassGlowActive = false, glassGlowDecaying = false;

    float chorusWetTarget = 0.0f;
    float ensembleWet = 0.0f, ensembleRate = 0.0f, ensembleDepth = 0.0f, ensembleSpread = 0.0f;
    bool ensembleIdle = true;
    float dimensionWet = 0.0f, dimensionRate = 0.0f, dimensionDepth = 0.0f, dimensionSpread = 0.0f,
          dimensionTone = 0.0f;
    bool dimensionIdle = true;
    float glassAmount = 0.0f, glassColour = 0.0f, glassMotion = 0.0f, glassWet = 0.0f;
    float glowAmount = 0.0f, glowWarmth = 0.0f, glowBloom = 0.0f, glowWet = 0.0f;
    float delayMix = 0.0f;

    bool reverbInput = false;      // a tail still rings or a signal is present
    float fullReverbWet = 0.0f;    // 0 when the framework reverb does not process
    bool lightReverbRuns = false;
};

// Offsets, amounts, run decisions and targets of the block; reads the engine's levels as
// the previous block left them and changes nothing.
EffectBlockControls computeEffectBlockControls (const QuorindEngine& engine, const EngineContext& context,
                                                float blockPeak) noexcept;
