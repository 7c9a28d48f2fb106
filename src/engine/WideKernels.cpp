#include "engine/WideKernels.h"

#include "engine/FastMath.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORIND_HAS_WIDE_KERNELS 1
#include <immintrin.h>
#else
#define QUORIND_HAS_WIDE_KERNELS 0
#endif

// The four-wide forms are distinct functions compiled for AVX2 by a target attribute while
// this file, like the rest, is compiled for baseline x86-64. The shared loops are inlined
// into them; any inline helper the compiler still emits out of line keeps the baseline
// target, so the linker can never hand an AVX2 copy of a shared inline function to the
// baseline path.
namespace quorind::fastmath
{
namespace
{
bool processorHasAvx2() noexcept
{
#if QUORIND_HAS_WIDE_KERNELS
    __builtin_cpu_init();
    // Also false when the operating system does not save the wide registers.
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace

// Chosen once, before main; zero (baseline) until then.
std::atomic<bool> detail::wideKernelsOn { wideKernelsAvailable() };

bool wideKernelsAvailable() noexcept
{
    static const bool available = processorHasAvx2();
    return available;
}

bool chooseWideKernels (bool wide) noexcept
{
    detail::wideKernelsOn.store (wide && wideKernelsAvailable(), std::memory_order_relaxed);
    return wideKernelsChosen();
}

#if QUORIND_HAS_WIDE_KERNELS

QUORIND_FOUR_WIDE_TARGET void wide::sines (const float* angles, float* out, int count) noexcept
{
    detail::sinesLoop (angles, out, count, 0);
}

QUORIND_FOUR_WIDE_TARGET void wide::cosines (const float* angles, float* out, int count) noexcept
{
    detail::sinesLoop (angles, out, count, 1);
}

QUORIND_FOUR_WIDE_TARGET void wide::sines (const double* angles, float* out, int count) noexcept
{
    detail::sinesLoop (angles, out, count);
}

QUORIND_FOUR_WIDE_TARGET void wide::sinesAndCosines (const double* angles, float* sinesOut, float* cosinesOut,
                                                int count) noexcept
{
    detail::sinesAndCosinesLoop (angles, sinesOut, cosinesOut, count);
}

namespace
{
// hyperbolicTangentPairs four lanes at a time: the same steps as its two-lane form, with
// the table entries fetched by one gather. Values stored one by one just before are best
// read lane by lane: a load spanning several such stores waits for all of them to reach
// the cache instead of forwarding. Values stored as vectors are best read whole.
template <bool justStoredSingly>
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void hyperbolicTangentQuadsLoop (float* values,
                                                                                      int count) noexcept
{
    using namespace detail;
    const __m256d limit = _mm256_set1_pd (9.1);
    const __m256d magnitudeMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7FFFFFFFFFFFFFFFll));
    const __m256d exponentScale = _mm256_set1_pd (2.0 * thirtyTwoOverLn2);
    const __m256d shifter = _mm256_set1_pd (roundingShifter);
    const __m256d reduction = _mm256_set1_pd (ln2OverThirtyTwo);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d c2 = _mm256_set1_pd (1.0 / 2.0), c3 = _mm256_set1_pd (1.0 / 6.0), c4 = _mm256_set1_pd (1.0 / 24.0);
    const __m256i indexMask = _mm256_set1_epi64x (31);
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u));

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Inserted lane by lane, since the compiler folds a set of four single loads into
        // one wide load.
        __m128 x;
        if constexpr (justStoredSingly)
        {
            x = _mm_load_ss (values + i);
            x = _mm_insert_ps (x, _mm_load_ss (values + i + 1), 0x10);
            x = _mm_insert_ps (x, _mm_load_ss (values + i + 2), 0x20);
            x = _mm_insert_ps (x, _mm_load_ss (values + i + 3), 0x30);
        }
        else
        {
            x = _mm_loadu_ps (values + i);
        }
        // minimum (9.1, NaN) keeps the NaN, as the scalar form does.
        const __m256d a = _mm256_min_pd (limit, _mm256_and_pd (_mm256_cvtps_pd (x), magnitudeMask));

        const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (a, exponentScale), shifter);
        const __m256d k = _mm256_sub_pd (shifted, shifter);
        const __m256i kBits = _mm256_castpd_si256 (shifted);
        const __m256d entries = _mm256_i64gather_pd (twoToThirtySecondths, _mm256_and_si256 (kBits, indexMask), 8);
        const __m256d power = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (entries),
                                                                     _mm256_slli_epi64 (_mm256_srli_epi64 (kBits, 5), 52)));

        const __m256d r = _mm256_sub_pd (_mm256_add_pd (a, a), _mm256_mul_pd (k, reduction));
        const __m256d r2 = _mm256_mul_pd (r, r);
        const __m256d q = _mm256_add_pd (
            r, _mm256_mul_pd (r2, _mm256_add_pd (_mm256_add_pd (c2, _mm256_mul_pd (c3, r)), _mm256_mul_pd (r2, c4))));
        const __m256d scaledQ = _mm256_mul_pd (power, q);
        const __m256d ratio = _mm256_div_pd (_mm256_add_pd (_mm256_sub_pd (power, one), scaledQ),
                                             _mm256_add_pd (_mm256_add_pd (power, one), scaledQ));

        const __m128 magnitude = _mm256_cvtpd_ps (ratio);
        _mm_storeu_ps (values + i, _mm_or_ps (_mm_andnot_ps (signMask, magnitude), _mm_and_ps (signMask, x)));
    }
    if constexpr (justStoredSingly)
    {
        // The last two or three as a pair first: one division for two.
        hyperbolicTangentPairs (values + i, count - i);
    }
    else
    {
        for (; i < count; ++i)
            values[i] = hyperbolicTangent (values[i]);
    }
}
} // namespace

QUORIND_FOUR_WIDE_TARGET void wide::hyperbolicTangentQuads (float* values, int count) noexcept
{
    hyperbolicTangentQuadsLoop<false> (values, count);
}

QUORIND_FOUR_WIDE_TARGET void wide::hyperbolicTangentQuadsOfSingles (float* values, int count) noexcept
{
    hyperbolicTangentQuadsLoop<true> (values, count);
}
#else
// No wide forms on this target: never chosen, so these are never reached.
void wide::hyperbolicTangentQuads (float* values, int count) noexcept { hyperbolicTangentPairs (values, count); }
void wide::hyperbolicTangentQuadsOfSingles (float* values, int count) noexcept { hyperbolicTangentPairs (values, count); }
void wide::sines (const float* angles, float* out, int count) noexcept { detail::sinesLoop (angles, out, count, 0); }
void wide::cosines (const float* angles, float* out, int count) noexcept { detail::sinesLoop (angles, out, count, 1); }
void wide::sines (const double* angles, float* out, int count) noexcept { detail::sinesLoop (angles, out, count); }
void wide::sinesAndCosines (const double* angles, float* sinesOut, float* cosinesOut, int count) noexcept
{
    detail::sinesAndCosinesLoop (angles, sinesOut, cosinesOut, count);
}
#endif
} // namespace quorind::fastmath
