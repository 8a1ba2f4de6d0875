/*
 * Sends each finished line either straight to roll or into the pending queue that the attached
 * group drains. attachMutex_ keeps the group pointer consistent while attach, detach and a dying
 * group's forget race.
 */
#include "util/TC_LoggerRoll.h"

#include "util/TC_AutoPtr.h"
#include "util/TC_LoggerThreadGroup.h"

namespace sdkzif {

void TC_LoggerRoll::write(const std::string& line) {
    TC_LoggerThreadGroup* group = threadGroup_.load(std::memory_order_acquire);
    // When unattached, the line is written on the caller's thread, and a failure in roll reaches
    // the caller.
    if (group == nullptr) {
        roll(LineList{line});
        return;
    }
    if (group->isStopped()) return;
    pending_.push_back(line);
}

void TC_LoggerRoll::flush() {
    LineList lines;
    // Taking the whole queue first lets new lines keep queueing while this batch is written.
    pending_.swap(lines);
    if (!lines.empty()) roll(lines);
}

void TC_LoggerRoll::attachThreadGroup(TC_LoggerThreadGroup* group) {
    detachThreadGroup();
    std::lock_guard<std::mutex> lock(attachMutex_);
    threadGroup_.store(group, std::memory_order_release);
    group->addRoll(TC_AutoPtr<TC_LoggerRoll>(this));
}

void TC_LoggerRoll::detachThreadGroup() {
    // Leaving the group drops the group's reference; this one keeps the roll alive until the end.
    TC_AutoPtr<TC_LoggerRoll> self(this);
    {
        std::lock_guard<std::mutex> lock(attachMutex_);
        TC_LoggerThreadGroup* group = threadGroup_.load(std::memory_order_acquire);
        if (group != nullptr) {
            // Flushing the group while this roll is still registered writes this roll's queue too.
            group->flush();
            group->removeRoll(this);
            threadGroup_.store(nullptr, std::memory_order_release);
        }
    }
    flush();
}

void TC_LoggerRoll::forgetThreadGroup(const TC_LoggerThreadGroup* group) {
    std::lock_guard<std::mutex> lock(attachMutex_);
    if (threadGroup_.load(std::memory_order_acquire) == group) {
        threadGroup_.store(nullptr, std::memory_order_release);
    }
}

}  // namespace sdkzif
