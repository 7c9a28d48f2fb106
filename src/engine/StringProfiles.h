#pragma once

#include <array>
#include <cstddef>

// The seven string types: the two lines' pitch ratios, how the string answers the
// exciter and the body, and the taps of the model's output mix.
enum StringType
{
    stringPure,
    stringDual,
    stringHarmonic,
    stringBowed,
    stringDamped,
    stringBass,
    stringOvertone,
    numStringTypes
};

template <typename T>
struct StringProfileFields
{
    T ratioA, ratioB;
    T sympatheticBase, colorBase, stiffnessBase, sendOffsetBase, sustainBase, dampingBase, overtoneBase,
      harmonicBase, dualBase, stringSendBase;
    T lineBGainBase, lineBExciteBase, stringBowBase;
    T bodyToneBase, bodyAirBase, outputTrim;
    T lossBBase;
    T tapLineA, tapSaturation, tapBand, tapBody, tapModes, tapRing;
    T lossABase, loopGainBase;
};

using StringProfile = StringProfileFields<float>;

// The profile of a type, 0..6.
StringProfile stringProfileFor (int stringType) noexcept;
