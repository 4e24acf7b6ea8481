// The bytes the process has allocated and not freed, as its allocator counts them: the sanitizers' allocator
// under AddressSanitizer or ThreadSanitizer, the C library's otherwise. A test compares two readings around an
// operation to see the memory the operation took or gave back.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QTX_TEST_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QTX_TEST_SANITIZER_HEAP 1
#endif
#endif

#ifdef QTX_TEST_SANITIZER_HEAP
#include <cstddef>
// The sanitizer runtime's count (its allocator interface; not every compiler ships the header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace heapinuse {

// How far a reading may stray from the bytes asked for: the thread sanitizer's allocator counts a large block in
// whole pages.
#if defined(__SANITIZE_THREAD__)
inline constexpr int64_t GRAIN = 4096;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr int64_t GRAIN = 4096;
#else
inline constexpr int64_t GRAIN = 1;
#endif
#else
inline constexpr int64_t GRAIN = 1;
#endif

inline int64_t bytes()
{
#ifdef QTX_TEST_SANITIZER_HEAP
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks) + static_cast<int64_t>(info.hblkhd);
#endif
}

}  // namespace heapinuse
