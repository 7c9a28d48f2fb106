#pragma once

#include <limits>

// Values a host or an automation lane may send in place of a parameter's value.
struct HostValueExtreme
{
    const char* name;
    float value;
};

inline constexpr HostValueExtreme hostValueExtremes[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
    { "below 0", -0.37f },
    { "above 1", 1.63f },
    { "-1", -1.0f },
    { "2", 2.0f },
    { "1e30", 1e30f },
    { "-1e30", -1e30f },
    { "denormal", std::numeric_limits<float>::denorm_min() * 77.0f },
    { "negative denormal", -std::numeric_limits<float>::denorm_min() * 77.0f },
};
