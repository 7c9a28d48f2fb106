#pragma once

// The bytes the C library's allocator has handed out and not yet had back, from its own
// statistics: glibc's mallinfo2 and the Mac's malloc zones. Elsewhere there is no such
// figure, and the caller says so instead of printing one.

#include <cstddef>
#include <cstdlib>
#include <optional>

#if defined(__APPLE__)
 #include <malloc/malloc.h>
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
 #include <malloc.h>
 #define QUORIND_HAS_MALLINFO2 1
#endif

inline std::optional<std::size_t> heapInUse()
{
#if defined(__APPLE__)
    malloc_statistics_t statistics {};
    malloc_zone_statistics (nullptr, &statistics); // no zone: the sum over every zone
    return statistics.size_in_use;
#elif defined(QUORIND_HAS_MALLINFO2)
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and those mapped on their own
#else
    return std::nullopt;
#endif
}
