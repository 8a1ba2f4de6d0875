#include "util/platform/SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace sdkzif {
namespace platform {

namespace {

// glibc's strerror_r gives "Unknown error N" for a number it does not know; strerrordesc_np
// tells known from unknown without a locale-dependent text comparison.
bool systemKnowsCode(int code) { return ::strerrordesc_np(code) != nullptr; }

// Bridges the two strerror_r flavours: the GNU one returns the text, the XSI one fills buf.
[[maybe_unused]] const char* pickErrorText(char* returned, const char*) { return returned; }
[[maybe_unused]] const char* pickErrorText(int result, const char* buf) { return result == 0 ? buf : nullptr; }

}  // namespace

std::string systemErrorText(int code) {
    if (systemKnowsCode(code)) {
        char buf[256] = {0};
        const char* text = pickErrorText(::strerror_r(code, buf, sizeof(buf)), buf);
        if (text != nullptr && *text != '\0') return text;
    }
    return "ErrorCode=" + std::to_string(code);
}

int lastSystemErrorCode() { return errno; }

}  // namespace platform
}  // namespace sdkzif
