#pragma once
// A log roll: the destination of finished log lines. Attached to a flush thread group, it queues
// each line and the group's thread writes the queue out in batches; unattached, it writes each
// line at once on the logging thread. Rolls are shared through TC_AutoPtr and must be owned by one.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "util/TC_HandleBase.h"
#include "util/TC_SyncQueue.h"

namespace sdkzif {

class TC_LoggerThreadGroup;

class TC_LoggerRoll : public TC_HandleBase {
public:
    using LineList = std::deque<std::string>;

    // Takes one finished line: queued when a thread group is attached, written at once otherwise.
    // A line for a stopped group is dropped: nobody would ever write it, and keeping it would let
    // the queue grow without bound.
    void write(const std::string& line);

    // Writes the queued lines now (nothing, and no file touched, when none are queued).
    void flush();

    // Registers with `group` (after leaving any group it belongs to), so its lines are queued.
    void attachThreadGroup(TC_LoggerThreadGroup* group);

    // Leaves the group it belongs to, writing everything queued first.
    void detachThreadGroup();

    // Called by a group that is being destroyed: forget it without touching it.
    void forgetThreadGroup(const TC_LoggerThreadGroup* group);

    uint64_t pendingLineCount() const { return pending_.size(); }

    // Writes a batch of lines to the roll's destination.
    virtual void roll(const LineList& lines) = 0;

protected:
    TC_LoggerRoll() = default;
    ~TC_LoggerRoll() override = default;

private:
    TC_SyncQueue<std::string> pending_;
    std::mutex attachMutex_;  // serialises attach and detach; taken before the group's mutex
    std::atomic<TC_LoggerThreadGroup*> threadGroup_{nullptr};
};

}  // namespace sdkzif
