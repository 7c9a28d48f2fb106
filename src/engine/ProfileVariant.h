#pragma once

#include "engine/EngineMath.h"

#include <limits>

// A variant knob nudges a few values of its type's profile. Each nudge is one row:
// value = clamp(value + offset + weight x shape(step), lo, hi), with the step in 0..1.
enum class VariantShape
{
    rising,  // step
    falling, // 1 - step
    tent,    // 0.5 - |step - 0.5|, largest in the middle
    bipolar  // 2 step - 1
};

template <typename Profile>
struct VariantChange
{
    int type;
    float Profile::*field;
    float offset;
    float weight;
    VariantShape shape;
    float lo;
    float hi;
};

inline constexpr float unbounded = std::numeric_limits<float>::infinity();

inline float variantShapeValue (VariantShape shape, float step) noexcept
{
    switch (shape)
    {
        case VariantShape::rising:  return step;
        case VariantShape::falling: return 1.0f - step;
        case VariantShape::tent:    return 0.5f - std::abs (step - 0.5f);
        case VariantShape::bipolar: return 2.0f * step - 1.0f;
    }
    return 0.0f;
}

template <typename Profile, typename Changes>
void applyVariantChanges (Profile& profile, int type, float step, const Changes& changes) noexcept
{
    for (const auto& change : changes)
        if (change.type == type)
            profile.*change.field = quorind::clampValue (profile.*change.field + change.offset
                                                             + change.weight * variantShapeValue (change.shape, step),
                                                         change.lo, change.hi);
}
