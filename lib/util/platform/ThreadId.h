#pragma once
// The operating system's id of the calling thread (stands in for GetCurrentThreadId).
#include <cstdint>

namespace sdkzif {
namespace platform {

// The kernel's id of the calling thread (gettid), the number that tools such as top and gdb show.
uint64_t currentThreadId();

}  // namespace platform
}  // namespace sdkzif
