/*
 * Holds one constant PerformanceProfile row per performance mode, from Full to Ultra Saver, and
 * hands out a row by mode number.
 */
#include "engine/PerformanceProfile.h"

#include "engine/EngineMath.h"

namespace
{
// Set far above any level a voice reaches, so a test against it never ends a voice.
constexpr float never = 1.0e30f;
constexpr float noCap = 1.0e30f;
// One more than the voice count, so a "from this many voices" test never passes.
constexpr int neverFrom = PerformanceProfile::neverFromVoices;

// Values follow VoiceEndThresholds' field order, and only the saver rows set a reachable
// saverRelease.
constexpr VoiceEndThresholds fullEnd { 0.00018f, 0.00022f, 0.00035f, 0.3f, 0.00018f, 0.00022f, 0.0f, 0.0f, 0.00035f, 0.00025f, never };
constexpr VoiceEndThresholds busyOptimalEnd { 0.0022f, 0.0028f, 0.0022f, 0.12f, 0.03f, 0.026f, 0.016f, 0.02f, 0.00035f, 0.00025f, never };
constexpr VoiceEndThresholds cpuSaverEnd { 0.0035f, 0.0048f, 0.0035f, 0.07f, 0.0035f, 0.0048f, 0.01f, 0.014f, 0.004f, 0.003f, 1.1f };
constexpr VoiceEndThresholds ultraSaverEnd { 0.006f, 0.008f, 0.006f, 0.045f, 0.006f, 0.008f, 0.02f, 0.026f, 0.0065f, 0.0048f, 0.62f };

// clang-format off
constexpr PerformanceProfile profiles[] {
    { "Full",
      16, 0.00045f, 0, 0, { noCap, noCap, noCap }, true,
      neverFrom, neverFrom, neverFrom, 1, 7, 7, { 4, 4, 4 }, false, true,
      fullEnd, fullEnd, neverFrom, false, false,
      true, true, 1.0f, true, false },
    { "Optimal",
      12, 0.00045f, 2, 1, { noCap, noCap, noCap }, true,
      6, 5, 2, 3, 7, 15, { 4, 2, 1 }, false, true,
      fullEnd, busyOptimalEnd, 2, true, false,
      true, true, 1.0f, true, false },
    { "CPU Saver",
      3, 0.0035f, 1, 1, { 1.1f, 0.8f, 1.0f }, false,
      0, 5, 0, 7, 7, 31, { 1, 1, 1 }, false, true,
      cpuSaverEnd, cpuSaverEnd, neverFrom, true, true,
      false, false, 0.35f, false, false },
    { "Ultra Saver",
      2, 0.0035f, 1, 1, { 0.55f, 0.42f, 0.5f }, false,
      0, 0, 0, 15, 15, 31, { 1, 1, 1 }, true, false,
      ultraSaverEnd, ultraSaverEnd, neverFrom, true, true,
      false, false, 0.22f, false, true },
};
// clang-format on
} // namespace

const PerformanceProfile& performanceProfile (int performanceMode) noexcept
{
    // Out-of-range modes clamp to the ends: -1 gives Full, 7 gives Ultra Saver.
    return profiles[quorind::clampValue (performanceMode, 0, 3)];
}
