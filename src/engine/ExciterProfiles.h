#pragma once

#include <array>
#include <cstddef>

// The seven exciter types: eleven character values each, refined by the material variant.
enum ExciterType
{
    exciterFinger,
    exciterPick,
    exciterFelt,
    exciterWood,
    exciterMetal,
    exciterBow,
    exciterHammer,
    numExciterTypes
};

template <typename T>
struct ExciterProfileFields
{
    T hardnessBase, brightnessBase, clickBase, bowBase, timeScaleBase, tiltBase, noiseBase, softnessBase,
      sendBase, scrapeBase, thumpBase;
};

using ExciterProfile = ExciterProfileFields<float>;

// The profile of a type (0..6) with its material variant applied (materialStep in sixths).
ExciterProfile exciterProfileFor (int exciterType, float materialStep) noexcept;
