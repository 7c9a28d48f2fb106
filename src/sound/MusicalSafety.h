#pragma once

#include "sound/PresetData.h"

// Keeps every sound the engine plays inside fixed musical ranges: derives the model,
// motion and effect values from the macros and the exciter, string and body steps,
// forces delay, glass and glow and pulse-width modulation off and soft clipping on.
// Single precision throughout, so the audio thread and the preset generators agree to
// the bit. Not idempotent: values that blend with their old value keep moving when the
// step runs twice. Touches only the given record; no allocation, no lock.
void applyFreeMusicalSafetyToQuorindSound (PresetData& sound) noexcept;

// clamp01 (value) x 6 rounded to the nearest step, halves to even; the exciter step of
// aether and the string step of drift.
int musicalStepOf (float value) noexcept;
