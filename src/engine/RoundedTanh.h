#pragma once

#include <cmath>

namespace quorind
{
// The single-precision hyperbolic tangent, evaluated in double and rounded once: the
// float nearest the true value (the C library's tanhf is slower and misses it for a few
// per cent of arguments). Below 2^-12 the nearest float is the argument itself.
inline float roundedTanh (float x) noexcept
{
    const double magnitude = std::fabs ((double) x);
    if (magnitude < 0x1p-12)
        return x;
    const double t = 1.0 - 2.0 / (std::exp (2.0 * magnitude) + 1.0);
    return (float) std::copysign (t, (double) x);
}
} // namespace quorind
