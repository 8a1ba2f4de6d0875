#pragma once
// A deterministic completion port for the tests of the epoll emulation: no threads and no
// sockets of its own. Submitted poll requests stay pending until the test completes them
// (complete), in whatever order and with whatever fired bits or status it chooses. With the
// kernel model switched on (setAutoComplete) a request also completes as soon as its mask meets
// the ready bits of its socket (setReady), as the socket driver's poll does; sockets it has not
// been told about are writable and have no input.
//
// dequeueCompletions honours its time-out on a condition variable, so a test may change
// registrations from a second thread while another waits.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "util/platform/CompletionPortBackend.h"

namespace kolvex3_test {

class ScriptedCompletionPort final : public sdkzif::platform::CompletionPortBackend {
public:
    using PollRequest = sdkzif::platform::PollRequest;
    using PortHandle = sdkzif::platform::PortHandle;
    using PortSocket = sdkzif::platform::PortSocket;
    using SocketProtocolInfo = sdkzif::platform::SocketProtocolInfo;

    static constexpr uint32_t STATUS_CANCELLED = 0xC0000120;
    static constexpr PortSocket FIRST_POLL_SOCKET = 0x7000;

    struct DequeueCall {
        uint32_t max;
        uint32_t timeoutMs;
    };

    // --- the kernel model
    void setAutoComplete(bool on);
    void setReady(PortSocket socket, uint32_t pollBits);
    uint32_t readyBits(PortSocket socket) const;

    // --- scripted failures
    void failStartups(int32_t count);
    void failNextSubmit(uint32_t status);
    void failProtocolInfo(PortSocket socket);
    void setUnknownProvider(PortSocket socket);
    void failPollSocketCreation(bool on);
    void failBaseSocketQuery(bool on);
    void setBaseSocket(PortSocket socket, PortSocket base);

    // --- manual completion
    // Submitted requests not completed yet, oldest first.
    std::vector<PollRequest*> pendingRequests() const;
    // Completes a pending request: fired poll bits, I/O status, number of handles reported.
    void complete(PollRequest* request, uint32_t firedBits, uint32_t ioStatus = 0,
                  uint32_t handleCount = 1);

    // --- observations
    int32_t startAttempts() const;
    std::vector<DequeueCall> dequeueCalls() const;
    int32_t pollSocketsCreated() const;
    std::vector<PortSocket> closedSockets() const;
    bool portClosed() const;

    // --- the backend interface
    PortHandle createPort() override;
    void closePort(PortHandle port) override;
    bool queryBaseSocket(PortSocket socket, PortSocket& base) override;
    bool queryProtocolInfo(PortSocket socket, SocketProtocolInfo& info) override;
    PortSocket createPollSocket(const SocketProtocolInfo& info, PortHandle port) override;
    void closeSocket(PortSocket socket) override;
    uint32_t submitPoll(PortSocket pollSocket, PollRequest& request) override;
    int32_t dequeueCompletions(PortHandle port, PollRequest** completed, uint32_t max,
                               uint32_t timeoutMs, uint32_t& count) override;

protected:
    bool startSocketLayer() override;

private:
    struct Pending {
        PortSocket pollSocket;
        PollRequest* request;
    };

    uint32_t readyLocked(PortSocket socket) const;
    void completeLocked(size_t pendingIndex, uint32_t firedBits, uint32_t ioStatus,
                        uint32_t handleCount);
    void autoCompleteLocked();

    mutable std::mutex mutex_;
    std::condition_variable completedChanged_;
    bool autoComplete_ = false;
    std::unordered_map<PortSocket, uint32_t> ready_;
    std::vector<Pending> pending_;
    std::deque<PollRequest*> completed_;

    int32_t startFailuresLeft_ = 0;
    int32_t startAttempts_ = 0;
    std::deque<uint32_t> submitFailures_;
    std::unordered_set<PortSocket> failingProtocolInfo_;
    std::unordered_set<PortSocket> unknownProvider_;
    bool failPollSocket_ = false;
    bool failBaseQuery_ = false;
    std::unordered_map<PortSocket, PortSocket> baseSockets_;

    std::vector<DequeueCall> dequeueCalls_;
    int32_t pollSocketsCreated_ = 0;
    std::vector<PortSocket> closedSockets_;
    bool portClosed_ = false;
};

}  // namespace kolvex3_test
