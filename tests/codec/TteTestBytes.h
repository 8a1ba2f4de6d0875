#pragma once

// Hex helpers for the codec tests: golden vectors are written as "31 01 2C".

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace tte_test
{

inline std::vector<char> hexBytes(const std::string& hex)
{
    std::vector<char> bytes;
    int high = -1;
    for (char digit : hex)
    {
        int value;
        if (digit >= '0' && digit <= '9')
            value = digit - '0';
        else if (digit >= 'A' && digit <= 'F')
            value = digit - 'A' + 10;
        else if (digit >= 'a' && digit <= 'f')
            value = digit - 'a' + 10;
        else
            continue;
        if (high < 0)
        {
            high = value;
        }
        else
        {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

inline std::string hexOf(const std::vector<char>& bytes)
{
    std::string hex;
    char pair[4];
    for (char byte : bytes)
    {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(byte));
        if (!hex.empty())
            hex += ' ';
        hex += pair;
    }
    return hex;
}

// Runs the writing steps on a fresh writer and gives the bytes as hex.
template <typename Steps>
std::string encodeHex(Steps steps, uint8_t precision = sdkzif::kTteNoPrecision)
{
    sdkzif::TteWriter writer;
    writer.setPrecision(precision);
    steps(writer);
    return hexOf(writer.toBytes());
}

// An exact-size heap copy of the input, so that the address sanitizer catches any read past it.
struct ExactInput
{
    explicit ExactInput(const std::vector<char>& bytes) : size(bytes.size()), data(new char[bytes.size() ? bytes.size() : 1])
    {
        for (std::size_t index = 0; index < bytes.size(); ++index)
            data[index] = bytes[index];
    }
    sdkzif::TteReader reader() const { return sdkzif::TteReader(data.get(), size); }
    std::size_t size;
    std::unique_ptr<char[]> data;
};

// The message of the exception of type Expected that the steps raise, or a failure text.
template <typename Expected, typename Steps>
std::string messageOf(Steps steps)
{
    try
    {
        steps();
    }
    catch (const Expected& failure)
    {
        return failure.what();
    }
    catch (const std::exception& other)
    {
        return std::string("<other exception: ") + other.what() + ">";
    }
    return "<no exception>";
}

}  // namespace tte_test
