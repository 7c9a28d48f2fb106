/*
 * Builds the character profile of one exciter type with its material variant applied. The
 * exciterProfiles table holds each of the eleven fields as a Row, with one column per type in
 * ExciterType order. materialChanges lists, for each type, the fields its material variant nudges,
 * each row with a VariantShape and two bounds. exciterProfileFor copies one column into an
 * ExciterProfile and then applies the whole change table to it. Everything here is constexpr data
 * or a pure function, so there is no shared state and no required order of calls.
 */
#include "engine/ExciterProfiles.h"

#include "engine/ProfileVariant.h"

namespace
{
using Row = std::array<float, numExciterTypes>;

//                                        Finger  Pick    Felt    Wood    Metal   Bow      Hammer
constexpr ExciterProfileFields<Row> exciterProfiles {
    /* hardnessBase   */ Row { 0.12f,  0.78f,  0.22f,  0.58f,  0.96f,  0.3f,    1.0f },
    /* brightnessBase */ Row { 0.16f,  0.82f,  0.18f,  0.38f,  1.0f,   0.46f,   0.6f },
    /* clickBase      */ Row { 0.1f,   0.62f,  0.24f,  0.5f,   0.96f,  0.22f,   0.76f },
    /* bowBase        */ Row { 0.0f,   0.0f,   0.0f,   0.0f,   0.0f,   1.0f,    0.0f },
    /* timeScaleBase  */ Row { 0.48f,  1.34f,  0.38f,  0.86f,  1.55f,  0.34f,   1.68f },
    /* tiltBase       */ Row { 0.05f,  0.01f,  0.06f,  0.03f,  0.0f,   -0.018f, 0.038f },
    /* noiseBase      */ Row { 0.0f,   0.052f, 0.002f, 0.018f, 0.074f, 0.0f,    0.04f },
    /* softnessBase   */ Row { 0.92f,  0.16f,  0.96f,  0.54f,  0.06f,  0.82f,   0.34f },
    /* sendBase       */ Row { 0.46f,  0.48f,  0.86f,  0.98f,  0.38f,  0.34f,   1.0f },
    /* scrapeBase     */ Row { 0.0f,   0.0f,   0.0f,   0.0f,   0.0f,   0.96f,   0.0f },
    /* thumpBase      */ Row { 0.1f,   0.015f, 0.3f,   0.22f,  0.0f,   0.02f,   0.34f },
};

using Change = VariantChange<ExciterProfile>;
using P = ExciterProfile;
using S = VariantShape;

// The material variant's nudges, by type.
constexpr Change materialChanges[] {
    { exciterFinger, &P::hardnessBase,   0.0f,  0.045f, S::bipolar, 0.0f,  1.0f },
    { exciterFinger, &P::noiseBase,      0.0f,  0.035f, S::rising,  0.0f,  0.34f },
    { exciterFinger, &P::softnessBase,   0.0f,  0.11f,  S::falling, 0.02f, 1.0f },

    { exciterPick,   &P::hardnessBase,   0.0f,  0.09f,  S::rising,  0.0f,  1.0f },
    { exciterPick,   &P::noiseBase,      0.0f,  0.06f,  S::rising,  0.0f,  0.34f },
    { exciterPick,   &P::tiltBase,       0.0f,  0.04f,  S::falling, -0.2f, 0.46f },

    { exciterFelt,   &P::thumpBase,      0.0f,  0.12f,  S::tent,    0.0f,  1.0f },
    { exciterFelt,   &P::noiseBase,      0.0f,  0.025f, S::rising,  0.0f,  0.34f },
    { exciterFelt,   &P::softnessBase,   0.0f,  0.14f,  S::falling, 0.02f, 1.0f },

    { exciterWood,   &P::sendBase,       0.03f, 0.045f, S::rising,  0.0f,  1.0f },
    { exciterWood,   &P::noiseBase,      0.0f,  0.04f,  S::rising,  0.0f,  0.34f },
    { exciterWood,   &P::thumpBase,      0.0f,  0.08f,  S::falling, 0.0f,  1.0f },
    { exciterWood,   &P::hardnessBase,   0.0f,  0.08f,  S::rising,  0.0f,  1.0f },

    { exciterMetal,  &P::brightnessBase, 0.0f,  0.13f,  S::rising,  0.0f,  1.0f },
    { exciterMetal,  &P::noiseBase,      0.0f,  0.075f, S::rising,  0.0f,  0.34f },
    { exciterMetal,  &P::tiltBase,       0.0f,  -0.035f, S::rising, -0.2f, 0.46f },

    { exciterBow,    &P::scrapeBase,     0.0f,  0.085f, S::rising,  0.0f,  1.0f },
    { exciterBow,    &P::bowBase,        0.055f, 0.11f, S::rising,  0.0f,  1.0f },
    { exciterBow,    &P::softnessBase,   0.0f,  0.06f,  S::falling, 0.02f, 1.0f },

    { exciterHammer, &P::thumpBase,      0.0f,  0.1f,   S::falling, 0.0f,  1.0f },
    { exciterHammer, &P::noiseBase,      0.0f,  0.055f, S::rising,  0.0f,  0.34f },
    { exciterHammer, &P::hardnessBase,   0.0f,  0.11f,  S::rising,  0.0f,  1.0f },
};
} // namespace

// The result is built fresh on every call from the constant tables, so calls with the same type
// and step always return the same profile.
ExciterProfile exciterProfileFor (int exciterType, float materialStep) noexcept
{
    // Each Row has numExciterTypes entries, so exciterType must lie in 0..6 to index a column.
    const auto i = (std::size_t) exciterType;
    const auto& t = exciterProfiles;
    // Aggregate initialisation is positional, so these eleven values must follow the declaration
    // order of ExciterProfileFields. For exciterPick (column 1), this gives hardnessBase 0.78,
    // brightnessBase 0.82, clickBase 0.62 and bowBase 0.
    ExciterProfile profile { t.hardnessBase[i], t.brightnessBase[i], t.clickBase[i],  t.bowBase[i],
                             t.timeScaleBase[i], t.tiltBase[i],     t.noiseBase[i],  t.softnessBase[i],
                             t.sendBase[i],      t.scrapeBase[i],   t.thumpBase[i] };
    // The variant works on the base values already copied in, so it must come after the column is
    // read. The exciterType and materialStep are passed along so that only the change rows for
    // this type take effect.
    applyVariantChanges (profile, exciterType, materialStep, materialChanges);
    return profile;
}
