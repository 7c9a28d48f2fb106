#include "engine/WideKernels.h"

#include "engine/FastMath.h"
#include "engine/ProcessorFacts.h"
#include "engine/TanhOfQuad.h"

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
// Chosen once, before main; zero (baseline) until then.
std::atomic<bool> detail::wideKernelsOn { wideKernelsAvailable() };

bool wideKernelsAvailable() noexcept
{
    static const bool available = QUORIND_HAS_WIDE_KERNELS && ProcessorFacts::ofThisProcessor().runsFourWideKernels();
    return available;
}

bool chooseWideKernels (bool wide) noexcept
{
    detail::wideKernelsOn.store (wide && wideKernelsAvailable(), std::memory_order_relaxed);
    return wideKernelsChosen();
}

namespace
{
// The values of rowsToColumns and columnsToRows outside the first wholeRows rows' first
// wholeCount values, one by one.
void rowsToColumnsOneByOne (const double* const* rows, int numRows, int count, double* columns, int wholeRows,
                            int wholeCount) noexcept
{
    if (wholeCount < count)
        for (int r = 0; r < wholeRows; ++r)
            for (int i = wholeCount; i < count; ++i)
                columns[i * numRows + r] = rows[r][i];
    for (int r = wholeRows; r < numRows; ++r)
        for (int i = 0; i < count; ++i)
            columns[i * numRows + r] = rows[r][i];
}

void columnsToRowsOneByOne (const double* columns, int numRows, int count, double* const* rows, int wholeRows,
                            int wholeCount) noexcept
{
    if (wholeCount < count)
        for (int r = 0; r < wholeRows; ++r)
            for (int i = wholeCount; i < count; ++i)
                rows[r][i] = columns[i * numRows + r];
    for (int r = wholeRows; r < numRows; ++r)
        for (int i = 0; i < count; ++i)
            rows[r][i] = columns[i * numRows + r];
}

#if QUORIND_HAS_WIDE_KERNELS
// Four vectors of four doubles transposed in place: lane j of vector k to lane k of vector j.
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void transposeQuad (__m256d& a, __m256d& b, __m256d& c,
                                                                           __m256d& d) noexcept
{
    const __m256d ab02 = _mm256_unpacklo_pd (a, b), ab13 = _mm256_unpackhi_pd (a, b);
    const __m256d cd02 = _mm256_unpacklo_pd (c, d), cd13 = _mm256_unpackhi_pd (c, d);
    a = _mm256_permute2f128_pd (ab02, cd02, 0x20);
    b = _mm256_permute2f128_pd (ab13, cd13, 0x20);
    c = _mm256_permute2f128_pd (ab02, cd02, 0x31);
    d = _mm256_permute2f128_pd (ab13, cd13, 0x31);
}

QUORIND_FOUR_WIDE_TARGET void rowsToColumnsFourWide (const double* const* rows, int numRows, int count,
                                                     double* columns) noexcept
{
    const int wholeRows = numRows & ~3, wholeCount = count & ~3;
    for (int r = 0; r < wholeRows; r += 4)
        for (int i = 0; i < wholeCount; i += 4)
        {
            __m256d a = _mm256_loadu_pd (rows[r] + i), b = _mm256_loadu_pd (rows[r + 1] + i);
            __m256d c = _mm256_loadu_pd (rows[r + 2] + i), d = _mm256_loadu_pd (rows[r + 3] + i);
            transposeQuad (a, b, c, d);
            double* const column = columns + i * numRows + r;
            _mm256_storeu_pd (column, a);
            _mm256_storeu_pd (column + numRows, b);
            _mm256_storeu_pd (column + 2 * numRows, c);
            _mm256_storeu_pd (column + 3 * numRows, d);
        }
    rowsToColumnsOneByOne (rows, numRows, count, columns, wholeRows, wholeCount);
}

QUORIND_FOUR_WIDE_TARGET void columnsToRowsFourWide (const double* columns, int numRows, int count,
                                                     double* const* rows) noexcept
{
    const int wholeRows = numRows & ~3, wholeCount = count & ~3;
    for (int r = 0; r < wholeRows; r += 4)
        for (int i = 0; i < wholeCount; i += 4)
        {
            const double* const column = columns + i * numRows + r;
            __m256d a = _mm256_loadu_pd (column), b = _mm256_loadu_pd (column + numRows);
            __m256d c = _mm256_loadu_pd (column + 2 * numRows), d = _mm256_loadu_pd (column + 3 * numRows);
            transposeQuad (a, b, c, d);
            _mm256_storeu_pd (rows[r] + i, a);
            _mm256_storeu_pd (rows[r + 1] + i, b);
            _mm256_storeu_pd (rows[r + 2] + i, c);
            _mm256_storeu_pd (rows[r + 3] + i, d);
        }
    columnsToRowsOneByOne (columns, numRows, count, rows, wholeRows, wholeCount);
}
#endif
} // namespace

void rowsToColumns (const double* const* rows, int numRows, int count, double* columns) noexcept
{
#if QUORIND_HAS_WIDE_KERNELS
    if (wideKernelsChosen())
    {
        rowsToColumnsFourWide (rows, numRows, count, columns);
        return;
    }
#endif
    rowsToColumnsOneByOne (rows, numRows, count, columns, 0, 0);
}

void columnsToRows (const double* columns, int numRows, int count, double* const* rows) noexcept
{
#if QUORIND_HAS_WIDE_KERNELS
    if (wideKernelsChosen())
    {
        columnsToRowsFourWide (columns, numRows, count, rows);
        return;
    }
#endif
    columnsToRowsOneByOne (columns, numRows, count, rows, 0, 0);
}

#if QUORIND_HAS_WIDE_KERNELS

namespace
{
// sineQuadrant's steps four lanes at a time: the reduction, both kernels and the
// quadrant, the kernels' products and sums in the scalar forms' order.
struct QuadrantKernels
{
    __m256d sine, cosine;
    __m256i quadrant;
};

[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline QuadrantKernels quadrantKernelsOf (__m256d x) noexcept
{
    using namespace detail;
    const __m256d shifter = _mm256_set1_pd (roundingShifter);
    const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (x, _mm256_set1_pd (twoOverPi)), shifter);
    const __m256d k = _mm256_sub_pd (shifted, shifter);
    const __m256d r = _mm256_sub_pd (_mm256_sub_pd (x, _mm256_mul_pd (k, _mm256_set1_pd (pio2High))),
                                     _mm256_mul_pd (k, _mm256_set1_pd (pio2Tail)));
    const __m256d z = _mm256_mul_pd (r, r);
    const __m256d w = _mm256_mul_pd (z, z);
    const __m256d s = _mm256_mul_pd (z, r);

    // (r + s (s1 + z s2)) + s w (s3 + z s4)
    const __m256d sineLow = _mm256_add_pd (r, _mm256_mul_pd (s, _mm256_add_pd (_mm256_set1_pd (sineS1),
                                                                                _mm256_mul_pd (z, _mm256_set1_pd (sineS2)))));
    const __m256d sineHigh = _mm256_mul_pd (_mm256_mul_pd (s, w), _mm256_add_pd (_mm256_set1_pd (sineS3),
                                                                                 _mm256_mul_pd (z, _mm256_set1_pd (sineS4))));
    // ((1 + z c0) + w c1) + (w z) (c2 + z c3)
    const __m256d cosineLow = _mm256_add_pd (_mm256_add_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (z, _mm256_set1_pd (cosineC0))),
                                             _mm256_mul_pd (w, _mm256_set1_pd (cosineC1)));
    const __m256d cosineHigh = _mm256_mul_pd (_mm256_mul_pd (w, z), _mm256_add_pd (_mm256_set1_pd (cosineC2),
                                                                                   _mm256_mul_pd (z, _mm256_set1_pd (cosineC3))));
    return { _mm256_add_pd (sineLow, sineHigh), _mm256_add_pd (cosineLow, cosineHigh), _mm256_castpd_si256 (shifted) };
}

// The result of a quadrant: the cosine kernel where it is odd, else the sine kernel, negated
// in quadrants 2 and 3, rounded to float. A blend on the quadrant's low bit moved to the
// sign replaces the scalar form's masks; both pick the same kernel's bits.
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline __m128 quadrantResultOf (__m256d sine, __m256d cosine,
                                                                               __m256i quadrant) noexcept
{
    const __m256d picked = _mm256_blendv_pd (sine, cosine, _mm256_castsi256_pd (_mm256_slli_epi64 (quadrant, 63)));
    const __m256i sign = _mm256_and_si256 (_mm256_slli_epi64 (quadrant, 62), _mm256_set1_epi64x ((long long) (1ull << 63)));
    return _mm256_cvtpd_ps (_mm256_xor_pd (picked, _mm256_castsi256_pd (sign)));
}

[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline __m128 sineQuads (__m256d angles, long long quarterTurns) noexcept
{
    const auto kernels = quadrantKernelsOf (angles);
    return quadrantResultOf (kernels.sine, kernels.cosine,
                             _mm256_add_epi64 (kernels.quadrant, _mm256_set1_epi64x (quarterTurns)));
}

// The last one to three values of a run, padded with zeros to a group of four (value by
// value: a copy of a counted length would be a library call).
template <typename In>
struct LastQuad
{
    LastQuad (const In* in, int count) noexcept
    {
        values[0] = in[0];
        if (count > 1)
            values[1] = in[1];
        if (count > 2)
            values[2] = in[2];
    }
    In values[4] {};
};

// The first count (one to three) of four results.
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void storeFirst (float* out, int count, __m128 values) noexcept
{
    float all[4];
    _mm_storeu_ps (all, values);
    out[0] = all[0];
    if (count > 1)
        out[1] = all[1];
    if (count > 2)
        out[2] = all[2];
}

[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline __m128 sinesOfFloats (const float* angles, long long quarterTurns) noexcept
{
    return sineQuads (_mm256_cvtps_pd (_mm_loadu_ps (angles)), quarterTurns);
}

[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void sinesOfFloatsLoop (const float* angles, float* out, int count,
                                                                              long long quarterTurns) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, sinesOfFloats (angles + i, quarterTurns));
    if (i < count)
        storeFirst (out + i, count - i, sinesOfFloats (LastQuad<float> (angles + i, count - i).values, quarterTurns));
}

// sineAndCosine of four double angles, each rounded to float first as it takes them.
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void sinesAndCosinesOfQuad (const double* angles, float* sinesOut,
                                                                                  float* cosinesOut, int count) noexcept
{
    const auto kernels = quadrantKernelsOf (_mm256_cvtps_pd (_mm256_cvtpd_ps (_mm256_loadu_pd (angles))));
    const __m128 sines = quadrantResultOf (kernels.sine, kernels.cosine, kernels.quadrant);
    // cos x = sin(x + pi / 2): the next quadrant.
    const __m128 cosines = quadrantResultOf (kernels.sine, kernels.cosine,
                                             _mm256_add_epi64 (kernels.quadrant, _mm256_set1_epi64x (1)));
    if (count == 4)
    {
        _mm_storeu_ps (sinesOut, sines);
        _mm_storeu_ps (cosinesOut, cosines);
    }
    else
    {
        storeFirst (sinesOut, count, sines);
        storeFirst (cosinesOut, count, cosines);
    }
}
} // namespace

QUORIND_FOUR_WIDE_TARGET void wide::sines (const float* angles, float* out, int count) noexcept
{
    sinesOfFloatsLoop (angles, out, count, 0);
}

QUORIND_FOUR_WIDE_TARGET void wide::cosines (const float* angles, float* out, int count) noexcept
{
    sinesOfFloatsLoop (angles, out, count, 1);
}

QUORIND_FOUR_WIDE_TARGET void wide::sines (const double* angles, float* out, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, sineQuads (_mm256_loadu_pd (angles + i), 0));
    if (i < count)
        storeFirst (out + i, count - i, sineQuads (_mm256_loadu_pd (LastQuad<double> (angles + i, count - i).values), 0));
}

QUORIND_FOUR_WIDE_TARGET void wide::sinesAndCosines (const double* angles, float* sinesOut, float* cosinesOut,
                                                     int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        sinesAndCosinesOfQuad (angles + i, sinesOut + i, cosinesOut + i, 4);
    if (i < count)
        sinesAndCosinesOfQuad (LastQuad<double> (angles + i, count - i).values, sinesOut + i, cosinesOut + i, count - i);
}

namespace
{
// hyperbolicTangentPairs four lanes at a time, a quad by tanhOfQuad. Values stored one by one just before are best
// read lane by lane: a load spanning several such stores waits for all of them to reach
// the cache instead of forwarding. Values stored as vectors are best read whole.
template <bool justStoredSingly>
[[gnu::always_inline]] QUORIND_FOUR_WIDE_TARGET inline void hyperbolicTangentQuadsLoop (float* values,
                                                                                      int count) noexcept
{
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
        _mm_storeu_ps (values + i, wide::tanhOfQuad (x));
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
