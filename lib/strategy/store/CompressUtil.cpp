#include "strategy/store/CompressUtil.h"

#include <lz4.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int kMaxAttempts = 5;

}  // namespace

bool CompressUtil::lz4Compress(const char* source, uint64_t size, std::string& out) {
    if (size > kMaxBlobSize) {
        KLOG_ERROR(" buffer too big ");
        return false;
    }
    // Sized to the compressor's worst case, so that no input can make it run out of room.
    const int sourceSize = static_cast<int>(size);
    const int capacity = std::max(LZ4_compressBound(sourceSize), sourceSize + 1024);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
    if (!buffer) {
        KLOG_ERROR(" new buffer error ");
        return false;
    }
    const int written = LZ4_compress_default(source, buffer.get(), sourceSize, capacity);
    if (written < 1) return false;
    out.assign(buffer.get(), static_cast<std::size_t>(written));
    return true;
}

uint64_t CompressUtil::firstUncompressCapacity(uint64_t size) {
    const uint64_t ratio = size < 2048 ? 16 : 8;
    if (size > kMaxBlobSize / ratio) return kMaxBlobSize;
    return size * ratio;
}

bool CompressUtil::lz4Uncompress(const char* block, uint64_t size, std::string& out) {
    if (size == 0) return false;
    uint64_t capacity = firstUncompressCapacity(size);
    for (int attempt = 0; attempt < kMaxAttempts && capacity <= kMaxBlobSize; ++attempt) {
        if (lz4UncompressCall(block, size, out, static_cast<int32_t>(capacity))) return true;
        KLOG_ERROR("uncompress failed! try big compress rate.");
        capacity *= 2;
    }
    return false;
}

bool CompressUtil::lz4UncompressCall(const char* block, uint64_t size, std::string& out,
                                     int32_t capacity) {
    if (size == 0) return false;
    if (capacity < 1) return lz4Uncompress(block, size, out);
    // LZ4 takes block sizes as int; a larger block cannot be one of ours.
    if (size > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    const std::size_t bytes = static_cast<std::size_t>(capacity) + 16;
    std::unique_ptr<char[]> ownBuffer;
    char* buffer = keptBuffer(bytes);
    if (buffer == nullptr) {
        ownBuffer.reset(new (std::nothrow) char[bytes]);
        buffer = ownBuffer.get();
    }
    if (buffer == nullptr) {
        KLOG_ERROR(" new buffer error ");
        return false;
    }
    const int produced = LZ4_decompress_safe(block, buffer, static_cast<int>(size), capacity);
    if (produced < 1) return false;
    out.assign(buffer, static_cast<std::size_t>(produced));
    return true;
}

char* CompressUtil::keptBuffer(std::size_t bytes) {
    // Blocks come by the thousand (a trade date's bar groups): a buffer for the usual sizes is
    // kept per thread and reused, since allocating and freeing one per block grows and shrinks
    // the heap with a system call each time. Larger attempts get a buffer of their own.
    constexpr std::size_t kKeptBufferBytes = 4 * 1024 * 1024;
    if (bytes > kKeptBufferBytes) return nullptr;
    thread_local std::unique_ptr<char[]> kept(new (std::nothrow) char[kKeptBufferBytes]);
    return kept.get();
}

}  // namespace ryn
