/*
 * Builds the exception's message and code, and passes system error numbers to the platform layer
 * for their text.
 */
#include "util/TC_Exception.h"

#include "util/platform/SystemErrorText.h"

namespace sdkzif {

TC_Exception::TC_Exception(const std::string& message) : errorCode_(0), message_(message) {}

// The system text is fetched once here and kept in the message, so what() returns it without any
// further lookup.
TC_Exception::TC_Exception(const std::string& message, int errorCode)
    : errorCode_(errorCode), message_(message + " :" + getSystemErrorText(errorCode)) {}

const char* TC_Exception::what() const noexcept { return message_.c_str(); }

std::string TC_Exception::getSystemErrorText(int errorCode) {
    return platform::systemErrorText(errorCode);
}

int TC_Exception::getSystemCode() { return platform::lastSystemErrorCode(); }

}  // namespace sdkzif
