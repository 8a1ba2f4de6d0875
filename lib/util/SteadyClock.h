#pragma once
// Milliseconds of the monotonic clock, for time-outs and elapsed times: it does not jump when the
// wall clock is set. Only differences of its values mean anything.
#include <chrono>
#include <cstdint>

namespace sdkzif {

inline int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace sdkzif
