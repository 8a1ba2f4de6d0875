#pragma once
// LZ4 compression of the system's blobs: cached bar groups, bar-group replies of the bar host and
// compressed payloads of the data host. A blob is one raw LZ4 block (no frame, no stored size),
// so decompression guesses the output capacity and retries with larger ones.
#include <cstdint>
#include <string>

#include "codec/TteReader.h"

namespace ryn {

class CompressUtil {
public:
    // Largest input of a compression and largest output of a decompression (100 MiB, the
    // encoding's limit on a string field).
    static constexpr uint64_t kMaxBlobSize = 104857600;
    // The compression kind of data-host payloads.
    static constexpr int32_t kLz4BinType = 2;

    // Compresses `size` bytes into one block; false (output untouched) above kMaxBlobSize or when
    // the compressor fails.
    static bool lz4Compress(const char* source, uint64_t size, std::string& out);

    // Decompresses one block: capacities 16 times the block size (blocks under 2048 bytes) or 8
    // times, capped at kMaxBlobSize, doubling after each failure, at most 5 attempts. An attempt
    // that yields no byte fails. False (output untouched) when every attempt failed.
    static bool lz4Uncompress(const char* block, uint64_t size, std::string& out);

    // One attempt with the given capacity; a capacity below 1 runs lz4Uncompress instead.
    static bool lz4UncompressCall(const char* block, uint64_t size, std::string& out,
                                  int32_t capacity);

    // The capacity of the first decompression attempt for a block of `size` bytes.
    static uint64_t firstUncompressCapacity(uint64_t size);
    // This thread's reused buffer of an uncompress attempt, or null when `bytes` is above what it
    // keeps (or it could not be had): the attempt then allocates its own.
    static char* keptBuffer(std::size_t bytes);

    // Decompresses `bin` and decodes the record's fields from it (a reader at precision 255).
    // False, the record untouched, when the kind is not kLz4BinType or the block does not
    // decompress; a decode failure raises the codec's exception.
    template <typename Record>
    static bool uncompressAndBinToObj(int32_t binType, const std::string& bin, Record& record) {
        if (binType != kLz4BinType) return false;
        std::string text;
        if (!lz4Uncompress(bin.data(), bin.size(), text)) return false;
        if (!text.empty()) {
            sdkzif::TteReader reader(text.data(), text.size());
            record.readFrom(reader);
        }
        return true;
    }
};

}  // namespace ryn
