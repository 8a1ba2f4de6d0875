#pragma once
// Readable type names for texts that name a type (the platform's RTTI names are mangled on Linux).
#include <string>
#include <typeinfo>

namespace sdkzif {
namespace platform {

// The demangled form of a mangled RTTI name ("N6sdkzif9JsonValueE" -> "sdkzif::JsonValue");
// the mangled text itself when it cannot be demangled.
std::string demangleTypeName(const char* mangledName);

template <typename T>
std::string typeName() {
    return demangleTypeName(typeid(T).name());
}

}  // namespace platform
}  // namespace sdkzif
