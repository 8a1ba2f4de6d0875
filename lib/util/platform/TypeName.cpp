/*
 * Demangles an RTTI name with abi::__cxa_demangle, freeing its malloc'd result through std::free
 * and returning the input unchanged on any failure.
 */
#include "util/platform/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace sdkzif {
namespace platform {

std::string demangleTypeName(const char* mangledName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled) return mangledName;
    return demangled.get();
}

}  // namespace platform
}  // namespace sdkzif
