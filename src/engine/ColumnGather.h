#pragma once

#include <cstring>

namespace quorind
{
// column[n] = valueOf (n) for n < count, written eight values at a time as one vector store.
// A batch gathers per-voice values into a column that a vectorised loop then reads as
// vectors; had each value been stored alone, those reads could not be served from the
// pending stores and would wait for them to reach the cache. The eight go out as one
// store on the four-wide path and as two halves on the baseline path, matching each
// path's reads.
template <typename T, typename ValueOf>
[[gnu::always_inline]] inline void gatherIntoColumn (int count, ValueOf valueOf, T* column) noexcept
{
    int n = 0;
#if defined(__GNUC__) || defined(__clang__)
    typedef T Eight __attribute__ ((vector_size (8 * sizeof (T))));
    for (; n + 8 <= count; n += 8)
    {
        const Eight values { valueOf (n),     valueOf (n + 1), valueOf (n + 2), valueOf (n + 3),
                             valueOf (n + 4), valueOf (n + 5), valueOf (n + 6), valueOf (n + 7) };
        std::memcpy (column + n, &values, sizeof values);
    }
#endif
    for (; n < count; ++n)
        column[n] = valueOf (n);
}
} // namespace quorind
