#pragma once
// Process-unique identifier texts made from the local wall-clock time and a per-millisecond
// sequence: "YYYYMMDD-HHMMSS-mmm-sss". Requests that carry no id of their own get genReqId's
// text; a server echoes it in the response, which is how the response finds its request.
#include <cstdint>
#include <mutex>
#include <string>

#include "event/NeverDestroyedLifetime.h"
#include "util/TC_Singleton.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

// Threads that send requests use it until the process ends, so it is never destroyed.
class IdGen : public sdkzif::TC_Singleton<IdGen, sdkzif::CreateUsingNew, NeverDestroyedLifetime> {
public:
    // A new id from the current wall-clock time.
    std::string genId();
    // genId followed by "V".
    std::string genReqId();
    // genId followed by "EOI": the id of a position instruction to the strategy server.
    std::string genInstructionId();

    // A new id as if the wall clock read `now` (the clock read of genId, taken out for tests).
    std::string genIdAt(const sdkzif::TC_TimeOfDay& now);

    // The id text of a time and a sequence number: local time "%Y%m%d-%H%M%S-", milliseconds
    // "%03d", "-", then the sequence with at least three digits (4 from 1000, 5 from 10000 and
    // 10 from 100000 on).
    static std::string formatId(int64_t seconds, int32_t microseconds, uint32_t sequence);

private:
    friend class sdkzif::CreateUsingNew<IdGen>;
    IdGen() = default;

    // Counts the id in its millisecond and builds its text; genMutex_ is held.
    std::string nextId(const sdkzif::TC_TimeOfDay& now);

    std::mutex genMutex_;
    uint32_t sequence_ = 0;  // ids made so far in the millisecond of the previous id
    int64_t lastSeconds_ = 0;
    int32_t lastMicroseconds_ = 0;
};

}  // namespace ryn
