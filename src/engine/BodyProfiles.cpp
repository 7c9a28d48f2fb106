/*
 * Builds a body type's profile in two steps: it reads one column of a table of base values, then
 * nudges a few of the fields by the body variant. bodyProfiles holds each field as a row indexed
 * by body type, so a type's base profile is the column at its index. bodyVariantChanges lists,
 * type by type, which field the variant moves, together with the numbers and the shape that
 * applyVariantChanges reads for it. bodyProfileFor is the one entry point; it copies the column
 * out and then hands it, with the type and the variant step, to applyVariantChanges.
 */
#include "engine/BodyProfiles.h"

#include "engine/ProfileVariant.h"

namespace
{
using Row = std::array<float, numBodyTypes>;

//                                        Wood    Glass   Metal   Hybrid  Hollow  Dark    Crystal
constexpr BodyProfileFields<Row> bodyProfiles {
    /* woodBase       */ Row { 0.98f,  0.1f,   0.06f,  0.56f,  0.42f,  0.76f,  0.04f },
    /* glassBase      */ Row { 0.08f,  1.0f,   0.2f,   0.5f,   0.16f,  0.05f,  1.0f },
    /* metalBase      */ Row { 0.06f,  0.22f,  1.0f,   0.48f,  0.12f,  0.24f,  0.42f },
    /* cavityBase     */ Row { 0.14f,  0.14f,  0.08f,  0.18f,  0.9f,   0.24f,  0.08f },
    /* darkBase       */ Row { 0.22f,  0.03f,  0.16f,  0.1f,   0.22f,  0.96f,  0.02f },
    /* qBase          */ Row { 0.34f,  0.86f,  0.94f,  0.6f,   0.48f,  0.38f,  0.98f },
    /* dampBase       */ Row { 0.82f,  0.2f,   0.16f,  0.44f,  0.6f,   0.9f,   0.1f },
    /* massBase       */ Row { 0.76f,  0.18f,  0.3f,   0.48f,  0.98f,  0.88f,  0.14f },
    /* modeRatioBase0 */ Row { 0.64f,  1.18f,  0.96f,  0.76f,  0.42f,  0.52f,  1.62f },
    /* modeRatioBase1 */ Row { 1.18f,  2.02f,  1.56f,  1.48f,  0.86f,  1.04f,  2.72f },
    /* modeRatioBase2 */ Row { 1.92f,  3.08f,  2.74f,  2.42f,  1.44f,  1.86f,  4.24f },
    /* modeRatioBase3 */ Row { 2.86f,  4.84f,  4.36f,  3.72f,  2.28f,  2.66f,  6.18f },
    /* driveBase      */ Row { 0.18f,  0.24f,  0.28f,  0.2f,   0.26f,  0.16f,  0.3f },
    /* decayBase      */ Row { 0.74f,  1.2f,   1.34f,  1.0f,   0.92f,  0.66f,  1.48f },
    /* knockBase      */ Row { 0.92f,  0.04f,  0.04f,  0.38f,  0.36f,  0.7f,   0.02f },
    /* airBase        */ Row { 0.04f,  0.94f,  0.18f,  0.42f,  0.08f,  0.03f,  0.92f },
    /* ringBase       */ Row { 0.04f,  0.18f,  1.0f,   0.42f,  0.08f,  0.2f,   0.28f },
    /* spreadBase     */ Row { 0.16f,  0.08f,  0.06f,  0.22f,  1.0f,   0.34f,  0.04f },
    /* muteBase       */ Row { 0.2f,   0.02f,  0.1f,   0.08f,  0.2f,   1.0f,   0.0f },
    /* shimmerBase    */ Row { 0.03f,  0.72f,  0.24f,  0.32f,  0.04f,  0.02f,  1.0f },
    /* hardnessBase   */ Row { 0.58f,  0.3f,   0.52f,  0.42f,  0.46f,  0.4f,   0.36f },
};

using Change = VariantChange<BodyProfile>;
using P = BodyProfile;
using S = VariantShape;

// The body variant's nudges, by type.
constexpr Change bodyVariantChanges[] {
    { bodyWood,    &P::dampBase,    0.0f,  0.08f,  S::falling, 0.0f,  1.0f },
    { bodyWood,    &P::woodBase,    0.08f, 0.1f,   S::rising,  0.0f,  1.0f },
    { bodyWood,    &P::knockBase,   0.0f,  0.1f,   S::rising,  0.0f,  1.0f },

    { bodyGlass,   &P::shimmerBase, 0.0f,  0.1f,   S::rising,  0.0f,  1.0f },
    { bodyGlass,   &P::glassBase,   0.08f, 0.12f,  S::rising,  0.0f,  1.0f },
    { bodyGlass,   &P::airBase,     0.0f,  0.14f,  S::rising,  0.0f,  1.0f },

    { bodyMetal,   &P::metalBase,   0.08f, 0.12f,  S::rising,  0.0f,  1.0f },
    { bodyMetal,   &P::ringBase,    0.0f,  0.14f,  S::rising,  0.0f,  1.0f },
    { bodyMetal,   &P::dampBase,    0.0f,  -0.05f, S::rising,  0.0f,  1.0f },

    { bodyHybrid,  &P::glassBase,   0.0f,  0.14f,  S::tent,    0.0f,  1.0f },
    { bodyHybrid,  &P::woodBase,    0.0f,  0.07f,  S::falling, 0.0f,  1.0f },
    { bodyHybrid,  &P::metalBase,   0.0f,  0.07f,  S::rising,  -unbounded, unbounded },

    { bodyHollow,  &P::massBase,    0.0f,  0.1f,   S::rising,  0.0f,  1.0f },
    { bodyHollow,  &P::cavityBase,  0.08f, 0.18f,  S::rising,  0.0f,  1.0f },
    { bodyHollow,  &P::spreadBase,  0.0f,  0.18f,  S::rising,  0.0f,  1.0f },

    { bodyDark,    &P::muteBase,    0.0f,  0.18f,  S::rising,  0.0f,  1.0f },
    { bodyDark,    &P::dampBase,    0.0f,  0.12f,  S::rising,  0.0f,  1.0f },
    { bodyDark,    &P::darkBase,    0.08f, 0.16f,  S::rising,  0.0f,  1.0f },

    { bodyCrystal, &P::shimmerBase, 0.08f, 0.16f,  S::rising,  0.0f,  1.0f },
    { bodyCrystal, &P::glassBase,   0.05f, 0.12f,  S::rising,  0.0f,  1.0f },
    { bodyCrystal, &P::qBase,       0.0f,  0.08f,  S::rising,  0.08f, 1.0f },
};
} // namespace

// Returns a fresh profile on every call, so the constant tables are never written.
BodyProfile bodyProfileFor (int bodyType, float bodyVariantStep) noexcept
{
    // bodyType indexes every row directly, so it must lie in 0..numBodyTypes - 1, which is 0..6.
    const auto i = (std::size_t) bodyType;
    const auto& t = bodyProfiles;
    // Aggregate initialisation fills the fields in their declaration order, so this list must keep
    // BodyProfileFields' order or values land in the wrong fields. For metal (index 2), for
    // example, qBase is 0.94 and the four mode ratios are 0.96, 1.56, 2.74 and 4.36.
    BodyProfile profile { t.woodBase[i],       t.glassBase[i],      t.metalBase[i],      t.cavityBase[i],
                          t.darkBase[i],       t.qBase[i],          t.dampBase[i],       t.massBase[i],
                          t.modeRatioBase0[i], t.modeRatioBase1[i], t.modeRatioBase2[i], t.modeRatioBase3[i],
                          t.driveBase[i],      t.decayBase[i],      t.knockBase[i],      t.airBase[i],
                          t.ringBase[i],       t.spreadBase[i],     t.muteBase[i],       t.shimmerBase[i],
                          t.hardnessBase[i] };
    // The whole change list goes in together with the type; the list's entries are tagged by type,
    // three for each of the seven types.
    applyVariantChanges (profile, bodyType, bodyVariantStep, bodyVariantChanges);
    return profile;
}
