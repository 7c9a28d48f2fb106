#pragma once

#include "sound/PresetData.h"
#include <juce_core/juce_core.h>

// The two steps every invented sound passes (factory bank, INSPIRE, EVOLVE):
// the generator shapes a record, calls applyGeneratedHalvoDeepProfile, makes its own
// blends, and ends with finalizeGeneratedQuorindPreset. Both compute in single precision
// with float literals only, so a seeded random source gives the same record everywhere.

// Mode vocabulary of a record, as the orbs and the body selector name it.
namespace ExciterType { enum : int { finger, pick, felt, wood, metal, bow, hammer }; }
namespace StringMode  { enum : int { pure, dual, harmonic, bowed, damped, bass, overtone }; }
namespace BodyType    { enum : int { wood, glass, metal, hybrid, hollow, darkBody, crystal }; }

int exciterTypeOf (const PresetData& sound) noexcept; // aether in sixths, halves to even
int stringModeOf (const PresetData& sound) noexcept;  // drift in sixths, halves to even
int bodyTypeOf (const PresetData& sound) noexcept;    // morphMode held in 0..6

// A 0..1 macro snapped to the nearest sixth (halves to even), as a float step / 6.
float snapToSixths (float macro) noexcept;

// Draws the exciter, body and string model values from ranges chosen by the record's
// exciter type, body type and string mode, one random.nextFloat() per drawn field:
// 38 draws for the Wood, Metal and Hammer exciters, 39 for the others. Then re-derives
// depth, air and warmth from the drawn body. With `evolving` each draw only pulls the
// old value part of the way and the result is held in 0..1.
void applyGeneratedHalvoDeepProfile (PresetData& sound, juce::Random& random, bool evolving);

// Holds the record in the ranges generated sounds allow, snaps aether and drift to
// sixths and ends with the musical-safety step. Draws nothing.
void finalizeGeneratedQuorindPreset (PresetData& sound);
