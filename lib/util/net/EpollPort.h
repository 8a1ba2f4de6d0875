#pragma once
// An epoll-style poller built on an I/O completion port and the socket driver's poll request,
// for the platform that has no epoll. Each registered socket has one poll request outstanding
// (or is queued for re-arming); completed requests become epoll events. It meets the poller
// contract of TC_PollerBackend: user words, errors and hang-ups always reported, output
// readiness once per add or modify, input readiness while input is pending.
//
// The logic is platform-neutral over platform::CompletionPortBackend; Linux uses native epoll
// (EpollPoller) in production and runs this code against the tests' scripted port.
//
// Failures follow the original platform: -1 with the last socket error 183 (already
// registered), 1168 (not registered), 14 (out of memory), 50 (unknown socket provider),
// 10022 (bad control operation) or the error mapped from a kernel status.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "util/net/TC_PollerBackend.h"
#include "util/net/TC_PollerEvent.h"
#include "util/platform/CompletionPortBackend.h"

namespace sdkzif {

// One registered socket.
struct EpollPortEntry {
    platform::PortSocket socket = 0;
    platform::PortSocket baseSocket = 0;  // the provider's base handle, or the socket itself
    platform::PortSocket pollSocket = 0;  // the poll socket of its provider
    uint32_t events = 0;                  // registered epoll bits, always with ERR and HUP
    uint32_t pollSequence = 0;            // of the latest submitted request; 0 once one is handled
    uint64_t userWord = 0;
    int32_t outstandingPolls = 0;         // submitted requests not yet handled
    bool registered = false;              // in the socket table
};

class EpollPort final : public TC_PollerBackend {
public:
    static constexpr int32_t MAX_COMPLETIONS_PER_WAIT = 64;
    static constexpr int32_t PROVIDER_COUNT = 4;

    static constexpr int32_t ERROR_OUT_OF_MEMORY = 14;
    static constexpr int32_t ERROR_UNSUPPORTED_PROVIDER = 50;
    static constexpr int32_t ERROR_ALREADY_REGISTERED = 183;
    static constexpr int32_t ERROR_NOT_REGISTERED = 1168;
    static constexpr int32_t ERROR_INVALID_ARGUMENT = 10022;

    // A new port on `backend` (which must outlive it); null when the socket layer cannot be
    // started (tried again on the next call) or the port cannot be made. `size` is not used.
    static std::unique_ptr<EpollPort> create(platform::CompletionPortBackend& backend, int32_t size);

    // Closes the port if close has not run.
    ~EpollPort() override;

    // POLLER_CTL_ADD, POLLER_CTL_MOD or POLLER_CTL_DEL of `socket` with the event's bits and
    // user word (the event may be null for a delete). 0 or -1.
    int32_t ctl(int32_t op, platform::PortSocket socket, const TC_PollerEvent* event);

    // Re-arms the sockets whose last request was handled, takes at most min(maxEvents, 64)
    // completions (waiting at most timeoutMs, without limit when negative) and writes their
    // events. The number of events (possibly 0 although completions arrived), 0 on time-out,
    // -1 on failure. Only one thread waits; others may call ctl meanwhile.
    int32_t wait(TC_PollerEvent* events, int32_t maxEvents, int32_t timeoutMs) override;

    // Closes the poll sockets, drains the completions that are still delivered, closes the
    // completion port and frees every entry and request.
    void close();

    int32_t control(int32_t op, int32_t fd, uint32_t events, uint64_t userWord) override;

    // The provider of poll socket slot `slot` (0 to PROVIDER_COUNT - 1), and the slot of a
    // provider (-1 for a provider this poller does not know).
    static const platform::ProviderGuid& knownProvider(int32_t slot);
    static int32_t providerSlot(const platform::ProviderGuid& provider);

private:
    explicit EpollPort(platform::CompletionPortBackend& backend);

    int32_t addSocket(platform::PortSocket socket, const TC_PollerEvent& event);
    int32_t modSocket(platform::PortSocket socket, const TC_PollerEvent& event);
    int32_t delSocket(platform::PortSocket socket, const TC_PollerEvent& event);

    platform::PortSocket getPollSocket(const platform::SocketProtocolInfo& info);
    int32_t submitPoll(EpollPortEntry& entry);
    void rearmHandledEntries();
    bool handleCompletion(platform::PollRequest& request, TC_PollerEvent& out);
    void releaseRequest(platform::PollRequest* request);
    void unregister(EpollPortEntry& entry);
    EpollPortEntry* findEntry(platform::PortSocket socket);

    platform::CompletionPortBackend& backend_;
    platform::PortHandle port_ = 0;
    // Per provider: 0 not created yet, INVALID_PORT_SOCKET creation failed (kept, so later
    // registrations on that provider fail), else the poll socket.
    std::array<platform::PortSocket, PROVIDER_COUNT> pollSockets_{};
    std::unordered_map<int32_t, EpollPortEntry*> sockets_;  // by the socket's low 32 bits
    std::unordered_set<EpollPortEntry*> rearm_;             // to poll again before the next wait
    // Owners of every live entry and request: an entry outlives its table slot until its last
    // request is handled, and whatever is still alive at close is freed there.
    std::unordered_map<EpollPortEntry*, std::unique_ptr<EpollPortEntry>> entries_;
    std::unordered_map<platform::PollRequest*, std::unique_ptr<platform::PollRequest>> requests_;
    bool closed_ = false;
    std::mutex mutex_;  // guards every field above and every entry
};

}  // namespace sdkzif
