#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace sdkzif
{

// The decode exceptions of the tag/type encoding. They carry only their message text and are
// deliberately not TC_Exception derivatives: callers catch TteDecodeException to give up a decode.

// Root of the family; never raised as such.
class TteException : public std::runtime_error
{
public:
    explicit TteException(const std::string& message);
};

// An overrun: a head, a value or raw bytes reaching past the input's end (also nesting too deep).
class TteDecodeException : public TteException
{
public:
    explicit TteDecodeException(const std::string& message);
};

// A head type that the read does not accept, an invalid type met while skipping, or a
// compressed number with an impossible length.
class TteDecodeMismatch : public TteDecodeException
{
public:
    explicit TteDecodeMismatch(const std::string& message);
};

// A required field that is absent.
class TteDecodeRequireNotExist : public TteDecodeException
{
public:
    explicit TteDecodeRequireNotExist(const std::string& message);
};

// An impossible size: an over-long string (also raised by the writer), a count or length
// greater than the input, or a negative length.
class TteDecodeInvalidValue : public TteDecodeException
{
public:
    explicit TteDecodeInvalidValue(const std::string& message);
};

// Message lengths: most texts are formatted into a 64-byte buffer (63 characters kept), the
// size texts into a 128-byte one; the compressed-number length text is never cut.
constexpr std::size_t kTteShortMessageLength = 63;
constexpr std::size_t kTteLongMessageLength = 127;
constexpr std::size_t kTteUncutMessageLength = static_cast<std::size_t>(-1);

// printf-style formatting of an exception text, cut after maxLength characters.
std::string formatTteMessage(std::size_t maxLength, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace sdkzif
