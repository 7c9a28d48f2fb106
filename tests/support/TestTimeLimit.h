#pragma once

// The limit CTest gives each test of this program (QUORIND_TEST_TIMEOUT, which the sanitizer
// builds raise), and the hang guard a test puts on a wait of its own: on a child, a thread or
// a condition. Only a hang comes near it, so it grows with the suite's limit, and it ends a
// little before CTest would, so the test itself says what hung.
inline constexpr double testTimeLimitSeconds = QUORIND_TEST_TIMEOUT_SECONDS;
inline constexpr double hangGuardSeconds = testTimeLimitSeconds * 0.8;
