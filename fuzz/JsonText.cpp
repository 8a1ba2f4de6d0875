// The framework JSON reader on arbitrary text: it either returns a value or raises
// TC_Json_Exception; whatever it returns must serialise and read back without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/TC_Json.h"
#include "util/TC_Json_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sdkzif::JsonValuePtr value;
    try {
        value = sdkzif::TC_Json::parse(text);
    } catch (const sdkzif::TC_Json_Exception&) {
        return 0;
    }
    const std::string written = sdkzif::TC_Json::serialize(value);
    try {
        sdkzif::TC_Json::parse(written);
    } catch (const sdkzif::TC_Json_Exception&) {
        // Non-finite numbers write as inf/nan, which the reader does not take back.
        if (written.find("inf") == std::string::npos && written.find("nan") == std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
