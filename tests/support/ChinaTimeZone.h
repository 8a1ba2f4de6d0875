#pragma once
// Tests whose expected values are local times of UTC+8 include this header: their process then
// runs in that zone from its start, whatever TZ it was started with (CTest gives every case
// TZ=CST-8; a binary run by hand, with all its cases in one process, need not have it). The zone
// cannot be set test by test: the system fixes its zone offset at the first local-time conversion
// of the process, which any earlier test of the same process may have made.
#include <cstdlib>
#include <ctime>

namespace kolvex3test {

// TZ=CST-8 (a form that needs no zone files), read by the C runtime at once.
inline bool runProcessInChinaTime() {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
    return true;
}

// One per including source, each initialised before main.
[[maybe_unused]] static const bool kProcessRunsInChinaTime = runProcessInChinaTime();

}  // namespace kolvex3test
