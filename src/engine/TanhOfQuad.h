#pragma once

#include "engine/FastMath.h"
#include "engine/WideKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace quorind::fastmath::wide
{
// tanh of four floats in a register, for four-wide code only: the operations of
// hyperbolicTangentPairs in the same order, so the same bits, with the table entries
// fetched by one gather. The array kernel runs it on each quad; a chain that keeps its
// values in registers from one tanh to the next (the filter's ladder) calls it directly
// instead of storing and reloading around a kernel call.
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline __m128 tanhOfQuad (__m128 x) noexcept
{
    using namespace detail;
    const __m256d magnitudeMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7FFFFFFFFFFFFFFFll));
    const __m256d shifter = _mm256_set1_pd (roundingShifter);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 ((int) 0x80000000u));

    // minimum (9.1, NaN) keeps the NaN, as the scalar form does.
    const __m256d a = _mm256_min_pd (_mm256_set1_pd (9.1), _mm256_and_pd (_mm256_cvtps_pd (x), magnitudeMask));
    const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (a, _mm256_set1_pd (2.0 * thirtyTwoOverLn2)), shifter);
    const __m256d k = _mm256_sub_pd (shifted, shifter);
    const __m256i kBits = _mm256_castpd_si256 (shifted);
    const __m256d entries = _mm256_i64gather_pd (twoToThirtySecondths, _mm256_and_si256 (kBits, _mm256_set1_epi64x (31)), 8);
    const __m256d power = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (entries),
                                                                 _mm256_slli_epi64 (_mm256_srli_epi64 (kBits, 5), 52)));

    const __m256d r = _mm256_sub_pd (_mm256_add_pd (a, a), _mm256_mul_pd (k, _mm256_set1_pd (ln2OverThirtyTwo)));
    const __m256d r2 = _mm256_mul_pd (r, r);
    const __m256d c2 = _mm256_set1_pd (1.0 / 2.0), c3 = _mm256_set1_pd (1.0 / 6.0), c4 = _mm256_set1_pd (1.0 / 24.0);
    const __m256d q = _mm256_add_pd (
        r, _mm256_mul_pd (r2, _mm256_add_pd (_mm256_add_pd (c2, _mm256_mul_pd (c3, r)), _mm256_mul_pd (r2, c4))));
    const __m256d scaledQ = _mm256_mul_pd (power, q);
    const __m256d ratio = _mm256_div_pd (_mm256_add_pd (_mm256_sub_pd (power, one), scaledQ),
                                         _mm256_add_pd (_mm256_add_pd (power, one), scaledQ));

    const __m128 magnitude = _mm256_cvtpd_ps (ratio);
    return _mm_or_ps (_mm_andnot_ps (signMask, magnitude), _mm_and_ps (signMask, x));
}
} // namespace quorind::fastmath::wide
#endif
