#include "event/IdGen.h"

#include <cstdio>

namespace ryn {

namespace {

// The sequence widens in steps so that ids of one millisecond still sort as text up to 99999;
// beyond that the ten-digit form holds every 32-bit count.
std::string sequenceText(uint32_t sequence) {
    const char* format = "%03u";
    if (sequence >= 100000u) {
        format = "%010u";
    } else if (sequence >= 10000u) {
        format = "%05u";
    } else if (sequence >= 1000u) {
        format = "%04u";
    }
    char text[16];
    std::snprintf(text, sizeof(text), format, sequence);
    return text;
}

}  // namespace

std::string IdGen::genId() {
    // The clock is read under the lock: a time read before it could be older than the previous
    // id's and restart that millisecond's sequence, repeating its ids.
    std::lock_guard<std::mutex> lock(genMutex_);
    sdkzif::TC_TimeOfDay now;
    sdkzif::TC_TimeUtil::getTimeOfDay(now);
    return nextId(now);
}

std::string IdGen::genReqId() { return genId() + "V"; }

std::string IdGen::genInstructionId() { return genId() + "EOI"; }

std::string IdGen::genIdAt(const sdkzif::TC_TimeOfDay& now) {
    std::lock_guard<std::mutex> lock(genMutex_);
    return nextId(now);
}

std::string IdGen::nextId(const sdkzif::TC_TimeOfDay& now) {
    const int32_t milliseconds = now.microseconds / 1000;
    if (now.seconds != lastSeconds_ || milliseconds != lastMicroseconds_ / 1000) {
        sequence_ = 0;
    }
    ++sequence_;
    lastSeconds_ = now.seconds;
    lastMicroseconds_ = now.microseconds;
    return formatId(now.seconds, now.microseconds, sequence_);
}

std::string IdGen::formatId(int64_t seconds, int32_t microseconds, uint32_t sequence) {
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof(milliseconds), "%03d", (microseconds / 1000) % 1000);
    return sdkzif::TC_TimeUtil::formatTime(seconds, "%Y%m%d-%H%M%S-") + milliseconds + "-" +
           sequenceText(sequence);
}

}  // namespace ryn
