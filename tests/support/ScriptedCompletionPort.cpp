/*
 * Implements the scripted backend, with every method taking mutex_ so test threads and the thread
 * under test can share it. The test-side setters record ready bits and scripted failures, which
 * the backend methods then use up. A request goes from submitPoll into pending_, moves to
 * completed_ through complete, the kernel model or closeSocket, and leaves through
 * dequeueCompletions. dequeueCompletions sleeps on completedChanged_ until completeLocked signals
 * it.
 */
#include "support/ScriptedCompletionPort.h"

#include <chrono>
#include <cstring>

#include "util/net/EpollPort.h"
#include "util/net/EpollPortMasks.h"
#include "util/platform/SocketLastError.h"

namespace kolvex3_test {

namespace {
constexpr int32_t NOT_A_SOCKET_ERROR = 10038;
}

// Switching the model on at once completes any pending request whose mask already meets its
// socket's ready bits.
void ScriptedCompletionPort::setAutoComplete(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    autoComplete_ = on;
    autoCompleteLocked();
}

// The bits replace what the socket had rather than being added to it. The model then runs again so
// that a waiting request can fire.
void ScriptedCompletionPort::setReady(PortSocket socket, uint32_t pollBits) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_[socket] = pollBits;
    autoCompleteLocked();
}

uint32_t ScriptedCompletionPort::readyBits(PortSocket socket) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readyLocked(socket);
}

// The caller holds mutex_. An unlisted socket reports only SOCKET_POLL_SEND, so a request for
// input plus send on it fires just the send bit.
uint32_t ScriptedCompletionPort::readyLocked(PortSocket socket) const {
    auto found = ready_.find(socket);
    return found == ready_.end() ? static_cast<uint32_t>(sdkzif::SOCKET_POLL_SEND) : found->second;
}

// The count replaces any failures left rather than adding to them. With failStartups(2), the first
// two startups fail and the third succeeds.
void ScriptedCompletionPort::failStartups(int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    startFailuresLeft_ = count;
}

// Statuses queue first in, first out, and each submitPoll uses up one.
void ScriptedCompletionPort::failNextSubmit(uint32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    submitFailures_.push_back(status);
}

void ScriptedCompletionPort::failProtocolInfo(PortSocket socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    failingProtocolInfo_.insert(socket);
}

void ScriptedCompletionPort::setUnknownProvider(PortSocket socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    unknownProvider_.insert(socket);
}

void ScriptedCompletionPort::failPollSocketCreation(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    failPollSocket_ = on;
}

void ScriptedCompletionPort::failBaseSocketQuery(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    failBaseQuery_ = on;
}

void ScriptedCompletionPort::setBaseSocket(PortSocket socket, PortSocket base) {
    std::lock_guard<std::mutex> lock(mutex_);
    baseSockets_[socket] = base;
}

std::vector<ScriptedCompletionPort::PollRequest*> ScriptedCompletionPort::pendingRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PollRequest*> requests;
    for (const Pending& pending : pending_) requests.push_back(pending.request);
    return requests;
}

void ScriptedCompletionPort::complete(PollRequest* request, uint32_t firedBits, uint32_t ioStatus,
                                      uint32_t handleCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A request that is not pending is ignored without error.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].request == request) {
            completeLocked(i, firedBits, ioStatus, handleCount);
            return;
        }
    }
}

// The caller holds mutex_. The entry is erased by index, so a loop calling this must not advance
// its index afterwards. The results are written into the caller's request through the pointer
// saved at submit time.
void ScriptedCompletionPort::completeLocked(size_t pendingIndex, uint32_t firedBits,
                                            uint32_t ioStatus, uint32_t handleCount) {
    PollRequest* request = pending_[pendingIndex].request;
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(pendingIndex));
    request->io.status = ioStatus;
    request->info.handleCount = handleCount;
    request->info.events = firedBits;
    completed_.push_back(request);
    completedChanged_.notify_all();
}

void ScriptedCompletionPort::autoCompleteLocked() {
    if (!autoComplete_) return;
    // Each request fires with its mask ANDed with the ready bits, status 0 and one handle. For
    // example, a send-and-receive mask on an unlisted socket fires only send.
    for (size_t i = 0; i < pending_.size();) {
        PollRequest* request = pending_[i].request;
        const uint32_t fired = request->info.events & readyLocked(request->info.handle);
        if (fired != 0) {
            completeLocked(i, fired, 0, 1);
        } else {
            ++i;
        }
    }
}

int32_t ScriptedCompletionPort::startAttempts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return startAttempts_;
}

std::vector<ScriptedCompletionPort::DequeueCall> ScriptedCompletionPort::dequeueCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dequeueCalls_;
}

int32_t ScriptedCompletionPort::pollSocketsCreated() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pollSocketsCreated_;
}

std::vector<ScriptedCompletionPort::PortSocket> ScriptedCompletionPort::closedSockets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closedSockets_;
}

bool ScriptedCompletionPort::portClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return portClosed_;
}

bool ScriptedCompletionPort::startSocketLayer() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failed attempts are counted too.
    ++startAttempts_;
    if (startFailuresLeft_ > 0) {
        --startFailuresLeft_;
        return false;
    }
    return true;
}

ScriptedCompletionPort::PortHandle ScriptedCompletionPort::createPort() { return 1; }

// Completions not yet dequeued are dropped. Pending requests stay where they are.
void ScriptedCompletionPort::closePort(PortHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    portClosed_ = true;
    completed_.clear();
}

bool ScriptedCompletionPort::queryBaseSocket(PortSocket socket, PortSocket& base) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failBaseQuery_) return false;
    auto found = baseSockets_.find(socket);
    // A socket without a mapping is its own base.
    base = found == baseSockets_.end() ? socket : found->second;
    return true;
}

bool ScriptedCompletionPort::queryProtocolInfo(PortSocket socket, SocketProtocolInfo& info) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sockets scripted to fail set the last socket error before returning false.
    if (failingProtocolInfo_.count(socket) != 0) {
        sdkzif::platform::setLastSocketError(NOT_A_SOCKET_ERROR);
        return false;
    }
    std::memset(&info, 0, sizeof(info));
    // Unknown-provider sockets keep the zero providerId left by the memset.
    if (unknownProvider_.count(socket) == 0) info.providerId = sdkzif::EpollPort::knownProvider(0);
    info.addressFamily = 2;
    info.socketType = 1;
    info.protocol = 6;
    return true;
}

ScriptedCompletionPort::PortSocket ScriptedCompletionPort::createPollSocket(
    const SocketProtocolInfo&, PortHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failPollSocket_) return sdkzif::platform::INVALID_PORT_SOCKET;
    // Ids run consecutively from FIRST_POLL_SOCKET (0x7000, 0x7001, and so on). The counter
    // advances only on success.
    return FIRST_POLL_SOCKET + static_cast<PortSocket>(pollSocketsCreated_++);
}

void ScriptedCompletionPort::closeSocket(PortSocket socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    closedSockets_.push_back(socket);
    // Closing a poll socket cancels its requests, which are then delivered as completions.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].pollSocket == socket) {
            completeLocked(i, 0, STATUS_CANCELLED, 0);
        } else {
            ++i;
        }
    }
}

uint32_t ScriptedCompletionPort::submitPoll(PortSocket pollSocket, PollRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A scripted failure returns before the request is recorded, so it never shows in
    // pendingRequests.
    if (!submitFailures_.empty()) {
        const uint32_t status = submitFailures_.front();
        submitFailures_.pop_front();
        return status;
    }
    pending_.push_back(Pending{pollSocket, &request});
    // The kernel model may complete the request at once, yet STATUS_PENDING_CODE is still
    // returned.
    autoCompleteLocked();
    return sdkzif::platform::STATUS_PENDING_CODE;
}

int32_t ScriptedCompletionPort::dequeueCompletions(PortHandle, PollRequest** completed,
                                                   uint32_t max, uint32_t timeoutMs,
                                                   uint32_t& count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Every call is recorded before waiting, including calls that time out.
    dequeueCalls_.push_back(DequeueCall{max, timeoutMs});
    const auto anyCompleted = [this] { return !completed_.empty(); };
    if (timeoutMs == WAIT_INFINITE) {
        completedChanged_.wait(lock, anyCompleted);
    } else {
        completedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), anyCompleted);
    }
    // An empty queue after the predicate wait means the time-out passed. In that case count is
    // left untouched.
    if (completed_.empty()) return WAIT_TIMEOUT_ERROR;
    count = 0;
    // At most max requests go out per call. The rest stay, oldest first, for the next call.
    while (count < max && !completed_.empty()) {
        completed[count++] = completed_.front();
        completed_.pop_front();
    }
    return 0;
}

}  // namespace kolvex3_test
