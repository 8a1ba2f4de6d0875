/*
 * Constructors of the decode exception family, each handing its message to std::runtime_error,
 * plus a printf-style formatter that measures the text, writes it, then cuts it to a maximum
 * length.
 */
#include "codec/TteException.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace sdkzif
{

TteException::TteException(const std::string& message) : std::runtime_error(message) {}

TteDecodeException::TteDecodeException(const std::string& message) : TteException(message) {}

TteDecodeMismatch::TteDecodeMismatch(const std::string& message) : TteDecodeException(message) {}

TteDecodeRequireNotExist::TteDecodeRequireNotExist(const std::string& message)
    : TteDecodeException(message)
{
}

TteDecodeInvalidValue::TteDecodeInvalidValue(const std::string& message)
    : TteDecodeException(message)
{
}

std::string formatTteMessage(std::size_t maxLength, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    // A null buffer of size 0 only measures the output. The copy is used because a va_list passed
    // to one vsnprintf call cannot be passed to another.
    const int needed = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (needed <= 0)
    {
        va_end(arguments);
        return std::string();
    }
    std::vector<char> text(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    // Example: with kTteShortMessageLength (63) and a 90-character text, 63 characters are kept;
    // kTteUncutMessageLength keeps every character.
    const std::size_t kept = static_cast<std::size_t>(needed) < maxLength ? static_cast<std::size_t>(needed) : maxLength;
    return std::string(text.data(), kept);
}

}  // namespace sdkzif
