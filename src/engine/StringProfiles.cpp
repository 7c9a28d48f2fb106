/*
 * Holds the fixed tuning values of the string types as a table, one row per field and one column
 * per type, and hands out one type's column as a StringProfile. The table is written row by row so
 * each line reads across the seven types. stringProfileFor gathers column i from every row into
 * one struct, so the row list, the struct's fields and the initialiser below all follow one order.
 */
#include "engine/StringProfiles.h"

namespace
{
using Row = std::array<float, numStringTypes>;

//                                         Pure     Dual     Harmonic Bowed    Damped   Bass     Overtone
constexpr StringProfileFields<Row> stringProfiles {
    /* ratioA          */ Row { 1.0f,    1.0f,    1.0f,    1.0f,    1.0f,    0.5f,    1.0f },
    /* ratioB          */ Row { 1.0f,    1.009f,  2.0f,    0.997f,  0.75f,   1.0f,    3.0f },
    /* sympatheticBase */ Row { 0.018f,  0.52f,   0.54f,   0.32f,   0.02f,   0.34f,   0.62f },
    /* colorBase       */ Row { 0.0f,    -0.026f, 0.014f,  -0.074f, 0.33f,   0.02f,   0.06f },
    /* stiffnessBase   */ Row { 0.0f,    0.045f,  0.18f,   0.012f,  -0.05f,  -0.13f,  0.27f },
    /* sendOffsetBase  */ Row { 0.0f,    0.09f,   -0.04f,  0.11f,   -0.09f,  0.24f,   -0.11f },
    /* sustainBase     */ Row { 0.0f,    0.04f,   0.0f,    0.72f,   0.0f,    0.05f,   0.0f },
    /* dampingBase     */ Row { 0.0f,    0.0f,    0.0f,    0.0f,    0.96f,   0.0f,    0.0f },
    /* overtoneBase    */ Row { 0.0f,    0.06f,   0.36f,   0.04f,   0.0f,    0.0f,    1.0f },
    /* harmonicBase    */ Row { 0.0f,    0.08f,   0.92f,   0.04f,   0.0f,    0.0f,    0.34f },
    /* dualBase        */ Row { 0.0f,    0.86f,   0.04f,   0.1f,    0.0f,    0.12f,   0.0f },
    /* stringSendBase  */ Row { 0.0f,    0.0f,    0.0f,    0.1f,    0.0f,    0.96f,   0.0f },
    /* lineBGainBase   */ Row { -0.074f, -0.004f, -0.03f,  0.02f,   -0.235f, -0.014f, -0.058f },
    /* lineBExciteBase */ Row { 0.14f,   0.62f,   0.36f,   0.22f,   0.08f,   0.42f,   0.3f },
    /* stringBowBase   */ Row { 0.0f,    0.0f,    0.0f,    0.92f,   0.0f,    0.04f,   0.0f },
    /* bodyToneBase    */ Row { 0.0f,    0.06f,   0.15f,   0.01f,   -0.06f,  -0.12f,  0.25f },
    /* bodyAirBase     */ Row { 0.0f,    0.06f,   0.18f,   0.02f,   -0.1f,   -0.14f,  0.34f },
    /* outputTrim      */ Row { 1.0f,    1.04f,   0.88f,   0.98f,   0.68f,   1.06f,   0.78f },
    /* lossBBase       */ Row { -0.03f,  0.045f,  0.09f,   0.035f,  -0.07f,  -0.052f, 0.12f },
    /* tapLineA        */ Row { 0.6f,    0.41f,   0.3f,    0.34f,   0.32f,   0.64f,   0.24f },
    /* tapSaturation   */ Row { 0.105f,  0.16f,   0.13f,   0.22f,   0.055f,  0.2f,    0.095f },
    /* tapBand         */ Row { 0.028f,  0.065f,  0.04f,   0.07f,   0.022f,  0.08f,   0.036f },
    /* tapBody         */ Row { 0.15f,   0.26f,   0.16f,   0.34f,   0.07f,   0.43f,   0.12f },
    /* tapModes        */ Row { 0.04f,   0.1f,    0.12f,   0.13f,   0.02f,   0.17f,   0.15f },
    /* tapRing         */ Row { 0.1f,    0.58f,   0.66f,   0.4f,    0.035f,  0.24f,   0.78f },
    /* lossABase       */ Row { -0.035f, 0.018f,  0.07f,   -0.018f, -0.08f,  -0.072f, 0.115f },
    /* loopGainBase    */ Row { -0.01f,  0.01f,   -0.004f, 0.018f,  -0.045f, 0.008f,  -0.01f },
};
} // namespace

// Returns the type's values by copy. For example, stringBass (5) gets ratioA 0.5, ratioB 1.0,
// stringSendBase 0.96 and outputTrim 1.06, while stringPure (0) gets both ratios 1.0 and
// outputTrim 1.0.
StringProfile stringProfileFor (int stringType) noexcept
{
    // stringType must lie in 0..numStringTypes - 1, as the header states; the cast and the
    // indexing below do no checking of their own.
    const auto i = (std::size_t) stringType;
    const auto& t = stringProfiles;
    // Positional aggregate initialisation: each value lands in the field at the same place in
    // StringProfileFields' declaration. Swapping two entries here, or reordering the struct, still
    // compiles but feeds one field's values into another.
    return { t.ratioA[i],         t.ratioB[i],
             t.sympatheticBase[i], t.colorBase[i],    t.stiffnessBase[i], t.sendOffsetBase[i], t.sustainBase[i],
             t.dampingBase[i],     t.overtoneBase[i], t.harmonicBase[i],  t.dualBase[i],       t.stringSendBase[i],
             t.lineBGainBase[i],   t.lineBExciteBase[i], t.stringBowBase[i],
             t.bodyToneBase[i],    t.bodyAirBase[i],  t.outputTrim[i],
             t.lossBBase[i],
             t.tapLineA[i],        t.tapSaturation[i], t.tapBand[i], t.tapBody[i], t.tapModes[i], t.tapRing[i],
             t.lossABase[i],       t.loopGainBase[i] };
}
