#pragma once
// Test helpers for records: encode a record at the top level, decode bytes into one, and write
// bytes as hex ("1A 0B") for golden comparisons.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace ryn {
namespace test {

inline std::vector<char> bytesOfHex(const std::string& hex) {
    std::vector<char> bytes;
    int high = -1;
    for (char digit : hex) {
        int value;
        if (digit >= '0' && digit <= '9') {
            value = digit - '0';
        } else if (digit >= 'A' && digit <= 'F') {
            value = digit - 'A' + 10;
        } else if (digit >= 'a' && digit <= 'f') {
            value = digit - 'a' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

inline std::string hexOf(const std::vector<char>& bytes) {
    std::string hex;
    char pair[4];
    for (char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
        if (!hex.empty()) hex += ' ';
        hex += pair;
    }
    return hex;
}

// The record's top-level field sequence, as an event payload or a stored blob holds it.
template <typename Record>
std::vector<char> encode(const Record& record) {
    sdkzif::TteWriter writer;
    record.writeTo(writer);
    return writer.toBytes();
}

template <typename Record>
std::string encodeHex(const Record& record) {
    return hexOf(encode(record));
}

// Decodes a top-level field sequence into the record, from an exact-size heap copy of the bytes
// so that the address sanitizer sees any read past them.
template <typename Record>
void decodeInto(const std::vector<char>& bytes, Record& record) {
    std::unique_ptr<char[]> copy(new char[bytes.empty() ? 1 : bytes.size()]);
    for (std::size_t index = 0; index < bytes.size(); ++index) copy[index] = bytes[index];
    sdkzif::TteReader reader(copy.get(), bytes.size());
    record.readFrom(reader);
}

template <typename Record>
Record decode(const std::vector<char>& bytes) {
    Record record;
    decodeInto(bytes, record);
    return record;
}

template <typename Record>
Record decodeHex(const std::string& hex) {
    return decode<Record>(bytesOfHex(hex));
}

}  // namespace test
}  // namespace ryn
