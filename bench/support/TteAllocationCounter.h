#pragma once

// Counts heap allocations made by the benchmark binary that includes this header (once), so that
// a benchmark can report allocations per operation. Replaces the global operator new/delete.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tte_bench
{
inline std::atomic<uint64_t> allocationCount{0};
}  // namespace tte_bench

// Kept out of line: inlined into callers, GCC pairs the malloc/free inside with the new/delete
// expressions outside and reports a mismatch that is not there.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    tte_bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

__attribute__((noinline)) void* operator new[](std::size_t size)
{
    return operator new(size);
}

__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
