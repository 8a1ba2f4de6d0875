#pragma once
// The flush thread: every 100 ms it has each registered log roll write its queued lines, so that
// threads logging to a registered roll never touch the disk. It can be stopped (with a final
// flush on the stopping thread) and started again.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "util/TC_AutoPtr.h"
#include "util/TC_LoggerRoll.h"

namespace sdkzif {

class TC_LoggerThreadGroup {
public:
    static constexpr int32_t FLUSH_INTERVAL_MS = 100;

    TC_LoggerThreadGroup() = default;
    // Stops the thread (final flush) and makes the registered rolls forget this group.
    ~TC_LoggerThreadGroup();

    TC_LoggerThreadGroup(const TC_LoggerThreadGroup&) = delete;
    TC_LoggerThreadGroup& operator=(const TC_LoggerThreadGroup&) = delete;

    // Starts the flush thread when none runs (also after a stop).
    void start();

    // Writes the queued lines on the calling thread, then ends and joins the flush thread.
    // Does nothing when already stopped.
    void stop();

    // Has every registered roll write its queued lines; a roll's failure is reported on standard
    // error and the others go on.
    void flush();

    bool isStopped() const { return stopped_.load(std::memory_order_acquire); }

    // Registration, used by TC_LoggerRoll::attachThreadGroup and detachThreadGroup.
    void addRoll(const TC_AutoPtr<TC_LoggerRoll>& roll);
    void removeRoll(const TC_LoggerRoll* roll);

private:
    void run();

    std::atomic<bool> stopped_{false};
    std::mutex mutex_;  // guards the set and the wait
    std::condition_variable wakeUp_;
    std::set<TC_AutoPtr<TC_LoggerRoll>> rolls_;  // ordered by address

    std::mutex lifecycleMutex_;  // serialises start and stop; taken before every other lock
    std::unique_ptr<std::thread> thread_;
};

// The process's flush thread group: created on first use, never destroyed (threads may log until
// the process ends); stopped, with its final flush, at process exit.
TC_LoggerThreadGroup& globalLoggerThreadGroup();

}  // namespace sdkzif
