#pragma once

#include <atomic>

// Four-wide (AVX2) forms of the array kernels in FastMath.h, chosen once at start-up when
// the processor has AVX2 and kept otherwise on the baseline x86-64 forms. Each gives the
// bits of its baseline form: the same operations in the same order, only more lanes at a
// time (no fused multiply-add, which would round differently). Call the FastMath.h
// kernels; they pick the form.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Compiles one function for AVX2 while the rest of its file stays baseline x86-64: the
// four-wide copy of a hot loop, picked where wideKernelsChosen() says so. What it calls
// must be inlined into it (always_inline) to be compiled four-wide too.
#define QUORIND_FOUR_WIDE_TARGET [[gnu::target ("avx2")]]
#else
#define QUORIND_FOUR_WIDE_TARGET
#endif

namespace quorind::fastmath
{
namespace detail
{
extern std::atomic<bool> wideKernelsOn;
}

// Whether this processor and build can run the four-wide forms.
bool wideKernelsAvailable() noexcept;

// Whether the four-wide forms run now.
inline bool wideKernelsChosen() noexcept { return detail::wideKernelsOn.load (std::memory_order_relaxed); }

// Turns the four-wide forms on (where available) or off, for tests and comparisons; call
// it while nothing renders. Returns whether they run now.
bool chooseWideKernels (bool wide) noexcept;

// Copies the first count values of each of numRows rows into columns, value i of row r at
// i * numRows + r (a stack of phases per voice into a batch laid out by slot), and back.
// Moves only, so both forms give the same values; the four-wide form moves whole
// four-by-four blocks through registers.
void rowsToColumns (const double* const* rows, int numRows, int count, double* columns) noexcept;
void columnsToRows (const double* columns, int numRows, int count, double* const* rows) noexcept;

namespace wide
{
void hyperbolicTangentQuads (float* values, int count) noexcept;
// The same for values just stored one by one, read lane by lane.
void hyperbolicTangentQuadsOfSingles (float* values, int count) noexcept;
void sines (const float* angles, float* out, int count) noexcept;
void cosines (const float* angles, float* out, int count) noexcept;
void sines (const double* angles, float* out, int count) noexcept;
void sinesAndCosines (const double* angles, float* sinesOut, float* cosinesOut, int count) noexcept;
} // namespace wide
} // namespace quorind::fastmath
