// Counts the bytes held by every live allocation of this test binary, to show that a long stream
// of frames does not make the receive buffer grow: chunks are freed as soon as they are read.
#include "util/net/TC_NetWorkBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<int64_t> liveBytes{0};

// Every block carries its size in front of it so that the unsized delete can count it too.
constexpr std::size_t HEADER_SIZE = alignof(std::max_align_t);

void* countedAllocate(std::size_t size) {
    void* block = std::malloc(size + HEADER_SIZE);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    liveBytes += static_cast<int64_t>(size);
    return static_cast<char*>(block) + HEADER_SIZE;
}

void* countedAllocateOrNull(std::size_t size) noexcept {
    try {
        return countedAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void countedFree(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    char* block = static_cast<char*>(pointer) - HEADER_SIZE;
    liveBytes -= static_cast<int64_t>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

// Every form a block of this binary may be made or freed with (the other tests linked in use the
// nothrow forms too, through the library's temporary buffers): a sanitizer runtime replaces the
// forms not given here, and a block made by one and freed by the other is freed wrongly.
void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocateOrNull(size); }
void operator delete(void* pointer) noexcept { countedFree(pointer); }
void operator delete[](void* pointer) noexcept { countedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { countedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { countedFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { countedFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { countedFree(pointer); }

TEST(TC_NetWorkBufferMemory, LongStreamOfSmallFramesKeepsMemoryBounded) {
    // A 40-byte frame whose slices are cut at an offset that drifts, so frames straddle slices.
    std::string wire(4, '\0');
    wire[3] = 40;
    wire += std::string(36, 'q');
    const std::string stream = wire + wire + wire;  // 120 bytes, cut into 7-byte slices below

    sdkzif::TC_NetWorkBuffer buffer;
    std::string out;
    int64_t highest = 0;
    int64_t framesCut = 0;
    const int64_t before = liveBytes.load();
    for (int round = 0; round < 20000; ++round) {
        for (std::size_t at = 0; at < stream.size(); at += 7) {
            const std::size_t length = std::min<std::size_t>(7, stream.size() - at);
            buffer.appendBytes(stream.data() + at, length);
            while (buffer.parseLengthPrefixedPacket(out, 5, 1048576000) ==
                   sdkzif::TC_NetWorkBuffer::PACKET_COMPLETE) {
                ++framesCut;
            }
        }
        highest = std::max(highest, liveBytes.load() - before);
    }
    EXPECT_EQ(60000, framesCut);
    EXPECT_TRUE(buffer.isEmpty());
    // 2.4 MB went through; what stays allocated is a handful of chunks and the container's blocks.
    EXPECT_LT(highest, 4096);
}
