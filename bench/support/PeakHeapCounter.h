#pragma once
// Counts the heap bytes live in the benchmark binary that includes this header (once), and the
// most live at any moment since the last reset, so that a benchmark can report the peak memory
// of one call. Replaces the global operator new/delete; the size of a freed block is the one the
// allocator reports for it.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kolvex3bench {

inline std::atomic<int64_t> liveHeapBytes{0};
inline std::atomic<int64_t> peakHeapBytes{0};

// The peak starts again from what is live now; returns what is live now.
inline int64_t resetHeapPeak() {
    const int64_t live = liveHeapBytes.load();
    peakHeapBytes.store(live);
    return live;
}

inline int64_t heapPeak() { return peakHeapBytes.load(); }

}  // namespace kolvex3bench

// Kept out of line: inlined into callers, GCC pairs the malloc/free inside with the new/delete
// expressions outside and reports a mismatch that is not there.
__attribute__((noinline)) void* operator new(std::size_t size) {
    void* memory = std::malloc(size ? size : 1);
    if (memory == nullptr) throw std::bad_alloc();
    const int64_t live =
        kolvex3bench::liveHeapBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(memory))) +
        static_cast<int64_t>(malloc_usable_size(memory));
    int64_t peak = kolvex3bench::peakHeapBytes.load();
    while (live > peak && !kolvex3bench::peakHeapBytes.compare_exchange_weak(peak, live)) {
    }
    return memory;
}

__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }

__attribute__((noinline)) void operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    kolvex3bench::liveHeapBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)));
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory) noexcept { operator delete(memory); }

__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept { operator delete(memory); }
