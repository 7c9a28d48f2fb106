/*
 * Holds the eight archetype rows as one constant table in an unnamed namespace, reached only
 * through getArchetypeProfiles. Each row gives its fixed choices as plain integers and switches,
 * and every continuous value as a DrawRange for INSPIRE to draw from. A range whose ends are
 * equal, such as ensembleAmount { 0.0f, 0.0f } in each row whose ensemble switch is off, always
 * draws exactly that end, since max - min is zero. The two rows with motion.max above 0.7, Hollow
 * Motion and Hammered Lift, are the lively ones, and only they carry delay type 3, a chorus rate
 * reaching 0.38 and a nonzero ensemble range.
 */
#include "presets/ArchetypeProfiles.h"

namespace
{
// Columns as in ArchetypeProfile: category, name; exciter step, morphMode, string step,
// waveType, osc2WaveType, osc2Coarse; attack, decay, sustain, release, cutoff, resonance,
// motion, width, space, air, warmth, depth, lfo1Depth, slowDriftAmount; delay, ensemble,
// dimension; then reverbType, delayType, auraCharacter; oscMix, whiteNoiseMix,
// pinkNoiseMix, noiseFilterCutoff, filterDrive, filterKeyTrack, chorusRate,
// ensembleAmount, delayTime, reverbDamp, reverbMix, auraAmount, airTextureAmount and
// the cutoff range that sets tone.
const std::array<ArchetypeProfile, numArchetypes> archetypeProfiles {{
    { "Cinematic Plucks", "Wooden Pluck", 1, 0, 0, 0, 2, 12,
      { 0.0035f, 0.018f }, { 0.16f, 0.45f }, { 0.04f, 0.18f }, { 0.18f, 0.75f }, { 1700.0f, 4200.0f },
      { 0.06f, 0.2f }, { 0.18f, 0.42f }, { 0.42f, 0.78f }, { 0.18f, 0.42f }, { 0.18f, 0.44f },
      { 0.58f, 0.86f }, { 0.45f, 0.72f }, { 0.025f, 0.085f }, { 0.004f, 0.035f },
      true, false, false,
      3, 1, 0,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.052f }, { 4200.0f, 10500.0f }, { 0.08f, 0.46f },
      { 0.1f, 0.42f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.5f, 0.78f },
      { 0.16f, 0.28f }, { 0.06f, 0.18f }, { 0.02f, 0.16f }, { 900.0f, 1800.0f } },

    { "Glass & Metal", "Glass Thread", 4, 1, 6, 1, 3, 7,
      { 0.0025f, 0.024f }, { 0.22f, 0.62f }, { 0.06f, 0.24f }, { 0.28f, 1.1f }, { 3200.0f, 6800.0f },
      { 0.14f, 0.34f }, { 0.3f, 0.66f }, { 0.58f, 0.94f }, { 0.46f, 0.84f }, { 0.58f, 0.9f },
      { 0.18f, 0.44f }, { 0.56f, 0.88f }, { 0.03f, 0.12f }, { 0.01f, 0.05f },
      true, false, true,
      3, 1, 2,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.03f }, { 8500.0f, 16000.0f }, { 0.08f, 0.46f },
      { 0.22f, 0.54f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.22f, 0.58f },
      { 0.16f, 0.28f }, { 0.06f, 0.18f }, { 0.12f, 0.34f }, { 1800.0f, 3600.0f } },

    { "Dark Strings", "Dark Bowed Body", 5, 5, 5, 0, 0, -12,
      { 0.025f, 0.11f }, { 0.42f, 1.2f }, { 0.16f, 0.46f }, { 0.72f, 1.45f }, { 620.0f, 1900.0f },
      { 0.05f, 0.18f }, { 0.16f, 0.42f }, { 0.34f, 0.72f }, { 0.58f, 0.92f }, { 0.08f, 0.3f },
      { 0.74f, 0.96f }, { 0.6f, 0.9f }, { 0.01f, 0.055f }, { 0.02f, 0.095f },
      false, false, false,
      2, 0, 3,
      { 0.4f, 0.7f }, { 0.001f, 0.018f }, { 0.006f, 0.03f }, { 4200.0f, 10500.0f }, { 0.2f, 0.58f },
      { 0.1f, 0.42f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.5f, 0.78f },
      { 0.16f, 0.38f }, { 0.06f, 0.18f }, { 0.02f, 0.16f }, { 3000.0f, 6200.0f } },

    { "Organic Motion", "Hollow Motion", 0, 4, 3, 4, 1, 0,
      { 0.01f, 0.06f }, { 0.36f, 0.95f }, { 0.2f, 0.48f }, { 0.48f, 1.3f }, { 1200.0f, 3600.0f },
      { 0.08f, 0.24f }, { 0.44f, 0.78f }, { 0.5f, 0.88f }, { 0.52f, 0.9f }, { 0.3f, 0.62f },
      { 0.48f, 0.8f }, { 0.54f, 0.86f }, { 0.055f, 0.14f }, { 0.04f, 0.12f },
      true, true, true,
      1, 3, 0,
      { 0.28f, 0.58f }, { 0.001f, 0.01f }, { 0.006f, 0.052f }, { 4200.0f, 10500.0f }, { 0.08f, 0.46f },
      { 0.1f, 0.42f }, { 0.055f, 0.38f }, { 0.28f, 0.62f }, { 0.22f, 0.66f }, { 0.5f, 0.78f },
      { 0.16f, 0.38f }, { 0.06f, 0.3f }, { 0.02f, 0.16f }, { 800.0f, 1500.0f } },

    { "Cinematic", "Hammered Lift", 6, 3, 4, 3, 4, 12,
      { 0.004f, 0.03f }, { 0.24f, 0.75f }, { 0.08f, 0.32f }, { 0.34f, 1.2f }, { 1600.0f, 4800.0f },
      { 0.08f, 0.26f }, { 0.38f, 0.72f }, { 0.52f, 0.9f }, { 0.44f, 0.86f }, { 0.3f, 0.64f },
      { 0.34f, 0.68f }, { 0.58f, 0.92f }, { 0.035f, 0.11f }, { 0.02f, 0.085f },
      true, true, false,
      3, 3, 0,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.03f }, { 4200.0f, 10500.0f }, { 0.08f, 0.46f },
      { 0.1f, 0.42f }, { 0.055f, 0.38f }, { 0.28f, 0.62f }, { 0.22f, 0.66f }, { 0.22f, 0.78f },
      { 0.16f, 0.28f }, { 0.06f, 0.3f }, { 0.02f, 0.16f }, { 1700.0f, 4200.0f } },

    { "Wood Bodies", "Smoked Wood", 3, 0, 1, 0, 2, -12,
      { 0.006f, 0.055f }, { 0.3f, 0.82f }, { 0.1f, 0.36f }, { 0.42f, 1.25f }, { 900.0f, 2600.0f },
      { 0.04f, 0.16f }, { 0.18f, 0.46f }, { 0.36f, 0.76f }, { 0.3f, 0.66f }, { 0.12f, 0.36f },
      { 0.64f, 0.92f }, { 0.48f, 0.78f }, { 0.02f, 0.075f }, { 0.01f, 0.065f },
      false, false, false,
      3, 0, 0,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.052f }, { 4200.0f, 10500.0f }, { 0.08f, 0.46f },
      { 0.1f, 0.42f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.5f, 0.78f },
      { 0.16f, 0.28f }, { 0.06f, 0.18f }, { 0.02f, 0.16f }, { 1700.0f, 4200.0f } },

    { "Glass & Metal", "Crystal Overtone", 4, 6, 6, 1, 3, 19,
      { 0.002f, 0.018f }, { 0.18f, 0.52f }, { 0.04f, 0.22f }, { 0.35f, 1.2f }, { 3800.0f, 7600.0f },
      { 0.16f, 0.38f }, { 0.34f, 0.7f }, { 0.62f, 0.96f }, { 0.58f, 0.94f }, { 0.64f, 0.96f },
      { 0.12f, 0.36f }, { 0.6f, 0.94f }, { 0.03f, 0.125f }, { 0.01f, 0.05f },
      true, false, true,
      5, 1, 2,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.03f }, { 8500.0f, 16000.0f }, { 0.08f, 0.46f },
      { 0.22f, 0.54f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.22f, 0.58f },
      { 0.16f, 0.38f }, { 0.06f, 0.18f }, { 0.12f, 0.34f }, { 1700.0f, 4200.0f } },

    { "Dark Strings", "Metal Bass String", 6, 2, 2, 0, 0, -12,
      { 0.0035f, 0.03f }, { 0.18f, 0.56f }, { 0.06f, 0.24f }, { 0.18f, 0.8f }, { 520.0f, 1600.0f },
      { 0.04f, 0.14f }, { 0.12f, 0.34f }, { 0.3f, 0.62f }, { 0.18f, 0.48f }, { 0.08f, 0.26f },
      { 0.44f, 0.76f }, { 0.72f, 0.96f }, { 0.01f, 0.055f }, { 0.002f, 0.03f },
      false, false, false,
      3, 0, 0,
      { 0.4f, 0.7f }, { 0.001f, 0.01f }, { 0.006f, 0.03f }, { 4200.0f, 10500.0f }, { 0.2f, 0.58f },
      { 0.1f, 0.42f }, { 0.055f, 0.24f }, { 0.0f, 0.0f }, { 0.22f, 0.48f }, { 0.5f, 0.78f },
      { 0.16f, 0.28f }, { 0.06f, 0.18f }, { 0.02f, 0.16f }, { 1700.0f, 4200.0f } },
}};
} // namespace

// Returns the table by reference to an object of static storage duration, so the reference stays
// valid for the whole run and callers may keep it. Rows are indexed 0 to numArchetypes - 1, with
// no range check here. Two categories repeat: Glass & Metal holds rows 1 and 6 and Dark Strings
// holds rows 2 and 7, so a category name alone does not pick out one row, and Cinematic Plucks and
// Cinematic are separate categories.
const std::array<ArchetypeProfile, numArchetypes>& getArchetypeProfiles()
{
    // The lively test can fall exactly on its boundary. Crystal Overtone's motion range ends at
    // exactly 0.7f, and 0.7f > 0.7f is false, so it counts as calm even though its motion reaches
    // higher than five of the other seven rows. Draws are in single precision: the Dark Bowed Body
    // cutoff { 620.0f, 1900.0f } with a draw of 0.5 gives 620 + 1280 x 0.5 = 1260.
    return archetypeProfiles;
}
