/*
 * Emulates epoll over a completion port. A registration finds the socket's base handle and
 * provider, shares one poll socket per known provider, and submits a driver poll request; wait
 * dequeues completed requests and turns them into epoll events. entries_ and requests_ own every
 * entry and request, while the other tables and the requests hold raw pointers to them; a deleted
 * entry lives on until its outstanding requests are released. Sequence numbers let a completion
 * tell whether a later submit superseded it, and handled entries are resubmitted at the start of
 * the next wait.
 */
#include "util/net/EpollPort.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "util/net/EpollPortMasks.h"
#include "util/net/PollStatusToSocketError.h"
#include "util/platform/SocketLastError.h"

namespace sdkzif {

using platform::CompletionPortBackend;
using platform::INVALID_PORT_SOCKET;
using platform::PollRequest;
using platform::PortSocket;
using platform::ProviderGuid;
using platform::SocketProtocolInfo;

namespace {

// Provider identities indexed by poll socket slot; a socket whose provider matches none of them
// cannot be registered.
constexpr ProviderGuid KNOWN_PROVIDERS[EpollPort::PROVIDER_COUNT] = {
    {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}},
    {0xF9EAB0C0, 0x26D4, 0x11D0, {0xBB, 0xBF, 0x00, 0xAA, 0x00, 0x6C, 0x34, 0xE4}},
    {0x9FC48064, 0x7298, 0x43E4, {0xB7, 0xBD, 0x18, 0x1F, 0x20, 0x89, 0x79, 0x2A}},
    {0x3972523D, 0x2AF1, 0x11D1, {0xB6, 0x55, 0x00, 0x80, 0x5F, 0x36, 0x42, 0xCC}},
};

constexpr PortSocket POLL_SOCKET_NOT_CREATED = 0;
// Added to every entry's events, so errors and hang-ups are polled whatever bits the caller
// registered.
constexpr uint32_t ALWAYS_REPORTED = POLLER_ERR | POLLER_HUP;

bool sameProvider(const ProviderGuid& a, const ProviderGuid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof(a.data4)) == 0;
}

// Goes through uint32_t, so only the low 32 bits key the table; control widens its descriptor the
// same way, so fd 7 reaches key 7 on either path.
int32_t keyOf(PortSocket socket) { return static_cast<int32_t>(static_cast<uint32_t>(socket)); }

// Every public call fails by returning -1, with the reason left in the last socket error.
int32_t fail(int32_t error) {
    platform::setLastSocketError(error);
    return -1;
}

}  // namespace

const ProviderGuid& EpollPort::knownProvider(int32_t slot) { return KNOWN_PROVIDERS[slot]; }

int32_t EpollPort::providerSlot(const ProviderGuid& provider) {
    for (int32_t slot = 0; slot < PROVIDER_COUNT; ++slot) {
        if (sameProvider(provider, KNOWN_PROVIDERS[slot])) return slot;
    }
    return -1;
}

// The socket layer is started first; when that fails nothing is allocated.
std::unique_ptr<EpollPort> EpollPort::create(CompletionPortBackend& backend, int32_t /*size*/) {
    if (!backend.ensureStarted()) return nullptr;
    std::unique_ptr<EpollPort> port;
    try {
        port.reset(new EpollPort(backend));
    } catch (const std::bad_alloc&) {
        platform::setLastSocketError(ERROR_OUT_OF_MEMORY);
        return nullptr;
    }
    port->port_ = backend.createPort();
    if (port->port_ == 0) {
        // Marking the port closed makes the destructor's close return at once, so it never tries
        // to close a port handle of 0.
        port->closed_ = true;
        return nullptr;
    }
    return port;
}

EpollPort::EpollPort(CompletionPortBackend& backend) : backend_(backend) {
    pollSockets_.fill(POLL_SOCKET_NOT_CREATED);
}

EpollPort::~EpollPort() { close(); }

int32_t EpollPort::control(int32_t op, int32_t fd, uint32_t events, uint64_t userWord) {
    TC_PollerEvent event;
    event.events = events;
    event.data = userWord;
    return ctl(op, static_cast<PortSocket>(static_cast<uint32_t>(fd)), &event);
}

int32_t EpollPort::ctl(int32_t op, PortSocket socket, const TC_PollerEvent* event) {
    if (op != POLLER_CTL_ADD && op != POLLER_CTL_MOD && op != POLLER_CTL_DEL) {
        return fail(ERROR_INVALID_ARGUMENT);
    }
    // Only a delete may come without an event (as with epoll_ctl).
    if (event == nullptr && op != POLLER_CTL_DEL) return fail(ERROR_INVALID_ARGUMENT);
    // A delete without an event uses a zeroed one, leaving only the ERR and HUP bits and a user
    // word of 0.
    const TC_PollerEvent given = event != nullptr ? *event : TC_PollerEvent();
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return fail(ERROR_INVALID_ARGUMENT);
    // A failed allocation in any table insert or new becomes ERROR_OUT_OF_MEMORY; the guard still
    // releases the lock.
    try {
        switch (op) {
            case POLLER_CTL_ADD: return addSocket(socket, given);
            case POLLER_CTL_MOD: return modSocket(socket, given);
            default: return delSocket(socket, given);
        }
    } catch (const std::bad_alloc&) {
        return fail(ERROR_OUT_OF_MEMORY);
    }
}

int32_t EpollPort::addSocket(PortSocket socket, const TC_PollerEvent& event) {
    if (sockets_.count(keyOf(socket)) != 0) return fail(ERROR_ALREADY_REGISTERED);
    PortSocket base = socket;
    // When the base handle cannot be queried, the socket itself is polled.
    if (!backend_.queryBaseSocket(socket, base)) base = socket;
    SocketProtocolInfo info;
    // Zeroed so that fields the backend leaves unset read 0.
    std::memset(&info, 0, sizeof(info));
    if (!backend_.queryProtocolInfo(base, info)) return -1;
    const PortSocket pollSocket = getPollSocket(info);
    // INVALID_PORT_SOCKET comes from an unknown provider, with its error set in getPollSocket, or
    // from a poll socket that could not be made.
    if (pollSocket == INVALID_PORT_SOCKET) return -1;

    std::unique_ptr<EpollPortEntry> owned(new EpollPortEntry());
    EpollPortEntry& entry = *owned;
    entry.socket = socket;
    entry.baseSocket = base;
    entry.pollSocket = pollSocket;
    entry.events = event.events | ALWAYS_REPORTED;
    entry.userWord = event.data;
    entry.registered = true;
    // Ownership goes into entries_ before the socket table points at the entry, so every pointer
    // in the table has an owner.
    entries_.emplace(&entry, std::move(owned));
    sockets_.emplace(keyOf(socket), &entry);
    return submitPoll(entry);
}

int32_t EpollPort::modSocket(PortSocket socket, const TC_PollerEvent& event) {
    EpollPortEntry* entry = findEntry(socket);
    if (entry == nullptr) return fail(ERROR_NOT_REGISTERED);
    // New bits replace the old ones, so a POLLER_OUT used up by an earlier report is armed again.
    entry->events = event.events | ALWAYS_REPORTED;
    entry->userWord = event.data;
    // The earlier request stays outstanding; its completion is recognised as stale.
    return submitPoll(*entry);
}

int32_t EpollPort::delSocket(PortSocket socket, const TC_PollerEvent& event) {
    EpollPortEntry* entry = findEntry(socket);
    if (entry == nullptr) return fail(ERROR_NOT_REGISTERED);
    // After this call the entry is gone from the table, but the request submitted below keeps it
    // alive until its completion comes back.
    unregister(*entry);
    entry->events = event.events | ALWAYS_REPORTED;
    entry->userWord = event.data;
    // Every completion of the entry from now on only releases its request.
    return submitPoll(*entry);
}

EpollPortEntry* EpollPort::findEntry(PortSocket socket) {
    auto found = sockets_.find(keyOf(socket));
    return found == sockets_.end() ? nullptr : found->second;
}

void EpollPort::unregister(EpollPortEntry& entry) {
    sockets_.erase(keyOf(entry.socket));
    // Off the re-arm set too: once its last request is released the entry is freed.
    rearm_.erase(&entry);
    entry.registered = false;
}

PortSocket EpollPort::getPollSocket(const SocketProtocolInfo& info) {
    const int32_t slot = providerSlot(info.providerId);
    if (slot < 0) {
        fail(ERROR_UNSUPPORTED_PROVIDER);
        return INVALID_PORT_SOCKET;
    }
    PortSocket& stored = pollSockets_[slot];
    // The first socket of a provider creates that provider's poll socket on port_; later sockets
    // reuse it.
    if (stored == POLL_SOCKET_NOT_CREATED) stored = backend_.createPollSocket(info, port_);
    return stored;
}

int32_t EpollPort::submitPoll(EpollPortEntry& entry) {
    // Owned in requests_ before submission, so the pointer the port later returns can be found and
    // freed.
    std::unique_ptr<PollRequest> owned(new PollRequest());  // zeroed
    PollRequest& request = *owned;
    // The largest timeout keeps the request from expiring in practice, so it ends by an event, a
    // cancellation or a failure.
    request.info.timeout = std::numeric_limits<int64_t>::max();
    request.info.handleCount = 1;
    request.info.exclusive = 0;
    request.info.handle = entry.baseSocket;
    request.info.events = socketPollMaskForEvents(entry.events);
    // Sequences rise by one per submit. With pollSequence 3 the request gets 4, and pollSequence
    // becomes 4 once it is accepted; a completion of request 3 then finds 3 < 4 and is dropped as
    // stale.
    request.sequence = entry.pollSequence + 1;
    request.entry = &entry;
    requests_.emplace(&request, std::move(owned));
    ++entry.outstandingPolls;

    const uint32_t status = backend_.submitPoll(entry.pollSocket, request);
    // Both statuses count as accepted; the request stays owned until its completion is dequeued.
    if (status == platform::STATUS_SUCCESS_CODE || status == platform::STATUS_PENDING_CODE) {
        entry.pollSequence = request.sequence;
        return 0;
    }
    const int32_t error = pollStatusToSocketError(status);
    releaseRequest(&request);  // may free an unregistered entry
    return fail(error);
}

void EpollPort::releaseRequest(PollRequest* request) {
    EpollPortEntry* entry = request->entry;
    requests_.erase(request);
    --entry->outstandingPolls;
    if (!entry->registered && entry->outstandingPolls == 0) entries_.erase(entry);
}

void EpollPort::rearmHandledEntries() {
    std::unordered_set<EpollPortEntry*> due;
    // Swapping empties rearm_ in one step, so the set starts clean for the completions of this
    // wait.
    due.swap(rearm_);
    for (EpollPortEntry* entry : due) submitPoll(*entry);
}

int32_t EpollPort::wait(TC_PollerEvent* events, int32_t maxEvents, int32_t timeoutMs) {
    if (events == nullptr || maxEvents <= 0) return fail(ERROR_INVALID_ARGUMENT);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return fail(ERROR_INVALID_ARGUMENT);
        rearmHandledEntries();
    }
    PollRequest* completed[MAX_COMPLETIONS_PER_WAIT];
    // At most 64 completions per call: maxEvents 100 takes 64, and maxEvents 10 takes 10.
    const uint32_t max = static_cast<uint32_t>(std::min(maxEvents, MAX_COMPLETIONS_PER_WAIT));
    const uint32_t timeout =
        timeoutMs < 0 ? CompletionPortBackend::WAIT_INFINITE : static_cast<uint32_t>(timeoutMs);
    uint32_t count = 0;
    // The blocking dequeue runs unlocked so that other threads can change registrations.
    const int32_t result = backend_.dequeueCompletions(port_, completed, max, timeout, count);
    if (result == CompletionPortBackend::WAIT_TIMEOUT_ERROR) return 0;
    if (result != 0) return fail(result);

    // Relocked because handling completions changes entries and tables that ctl also changes.
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t written = 0;
    // written advances only for completions that yield an event, so stale or silent completions
    // leave no gaps in the caller's array.
    for (uint32_t i = 0; i < count && i < max; ++i) {
        if (handleCompletion(*completed[i], events[written])) ++written;
    }
    return written;
}

bool EpollPort::handleCompletion(PollRequest& request, TC_PollerEvent& out) {
    EpollPortEntry& entry = *request.entry;
    // A request superseded by a later modify: its news is out of date.
    if (request.sequence < entry.pollSequence) {
        releaseRequest(&request);
        return false;
    }
    // A value of 0 marks the latest request as handled, so no completion counts as stale until the
    // next submit.
    entry.pollSequence = 0;
    if (!entry.registered) {
        releaseRequest(&request);
        return false;
    }
    if (static_cast<int32_t>(request.io.status) < 0) {
        // The poll itself failed: report an error; the socket is not polled until modified.
        out.events = POLLER_ERR;
        out.data = entry.userWord;
        releaseRequest(&request);
        return true;
    }
    // A result with no handle counts as nothing fired.
    const uint32_t fired = request.info.handleCount == 0 ? 0 : request.info.events;
    if (fired & SOCKET_POLL_LOCAL_CLOSE) {
        // The socket was closed by this process: it leaves silently.
        unregister(entry);
        releaseRequest(&request);
        return false;
    }
    const uint32_t reported = epollEventsForFiredBits(fired);
    // Output readiness is one-shot, but only a report of output uses it up: dropping it after
    // an input-only completion would lose the wake-up of a write waiting for room.
    if (reported & POLLER_OUT) entry.events &= ~static_cast<uint32_t>(POLLER_OUT);
    // Re-armed even when nothing maps to an event, so polling continues with the next wait.
    rearm_.insert(&entry);
    const uint64_t userWord = entry.userWord;
    releaseRequest(&request);
    // A completion whose bits map to no epoll event produces no output, but its entry stays queued
    // for re-arming.
    if (reported == 0) return false;
    out.events = reported;
    out.data = userWord;
    return true;
}

void EpollPort::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // Set first, so that every later ctl or wait fails with ERROR_INVALID_ARGUMENT.
    closed_ = true;
    for (PortSocket& pollSocket : pollSockets_) {
        // A slot holding INVALID_PORT_SOCKET was never made and is not closed; every slot is reset
        // either way.
        if (pollSocket != POLL_SOCKET_NOT_CREATED && pollSocket != INVALID_PORT_SOCKET) {
            backend_.closeSocket(pollSocket);
        }
        pollSocket = POLL_SOCKET_NOT_CREATED;
    }
    // Closing the poll sockets cancels their requests; take back those already delivered.
    PollRequest* completed[MAX_COMPLETIONS_PER_WAIT];
    // Zero-timeout dequeues until every request is back, or until a dequeue fails or returns
    // nothing; anything left is freed by the clears below.
    while (!requests_.empty()) {
        uint32_t count = 0;
        const int32_t result =
            backend_.dequeueCompletions(port_, completed, MAX_COMPLETIONS_PER_WAIT, 0, count);
        if (result != 0 || count == 0) break;
        for (uint32_t i = 0; i < count; ++i) releaseRequest(completed[i]);
    }
    // The port is closed only after draining, so the completions still delivered can be dequeued;
    // the owning maps are cleared after the tables that point into them.
    backend_.closePort(port_);
    port_ = 0;
    rearm_.clear();
    sockets_.clear();
    requests_.clear();
    entries_.clear();
}

}  // namespace sdkzif
