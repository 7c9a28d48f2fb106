#pragma once

#include <array>
#include <cstddef>

// The seven body types: material character, damping and mass, and the ratios of the four
// modes above the body's base frequency; refined by the body variant.
enum BodyType
{
    bodyWood,
    bodyGlass,
    bodyMetal,
    bodyHybrid,
    bodyHollow,
    bodyDark,
    bodyCrystal,
    numBodyTypes
};

template <typename T>
struct BodyProfileFields
{
    T woodBase, glassBase, metalBase, cavityBase, darkBase, qBase, dampBase, massBase;
    T modeRatioBase0, modeRatioBase1, modeRatioBase2, modeRatioBase3;
    T driveBase, decayBase, knockBase, airBase, ringBase, spreadBase, muteBase, shimmerBase, hardnessBase;
};

using BodyProfile = BodyProfileFields<float>;

// The profile of a type (0..6) with its body variant applied (bodyVariantStep in sixths).
BodyProfile bodyProfileFor (int bodyType, float bodyVariantStep) noexcept;
