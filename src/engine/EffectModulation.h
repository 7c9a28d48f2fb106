#pragma once

#include "engine/EffectControls.h"
#include "engine/RenderContext.h"

#include <array>

class QuorindEngine;

// The effect modulation stage: the offsets of the effect targets 97..126 (each -1..1) from
// the sound's modulation slots, read from the LFO phases, random sources, drift phase,
// voices and macros as they stand. It ignores the modulation switch; the chain calls it in
// Full and Optimal only.
EffectBlockControls::Offsets computeEffectModulationOffsets (const QuorindEngine& engine,
                                                      const EngineContext& context) noexcept;
