#pragma once
// MD5 digest (RFC 1321) and the hexadecimal text of byte blocks. The login uses the lower-case
// hexadecimal text of a string's digest.
#include <cstddef>
#include <string>
#include <vector>

namespace sdkzif {

// The 16 digest bytes of `length` bytes at `data`.
std::vector<unsigned char> md5Digest(const void* data, size_t length);

// Each byte as two lower-case hexadecimal digits followed by `separator` (after the last byte
// too); empty when `data` is null or `count` is 0.
std::string bytesToHex(const unsigned char* data, size_t count, const std::string& separator);

// The digest as 32 lower-case hexadecimal characters.
std::string md5Hex(const void* data, size_t length);
std::string md5Hex(const std::string& text);

}  // namespace sdkzif
