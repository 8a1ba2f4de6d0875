/*
 * Runs a loopback TCP server on one thread: the constructor opens a listener and starts run(),
 * which polls an eventfd, the listener and every client socket, accepts connections, cuts
 * length-prefixed frames and flushes queued output. Calls from other threads never touch sockets;
 * they post closures onto a mutex-guarded queue and write the eventfd to wake the poll, so all
 * socket and client-map work happens on the peer thread. Timed actions live in a vector only that
 * thread reads, and they shorten the poll wait until they fall due. Counters, recorded frames and
 * the handler sit under the mutex, and the condition variable wakes waiters whenever one of them
 * changes.
 */
#include "peers/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>

namespace kolvex3test {

namespace {

// Bounds handed to the network buffer's length-prefixed parser for each frame.
constexpr uint32_t MIN_FRAME = 5;
constexpr uint32_t MAX_FRAME = 1048576000;
constexpr int32_t LISTEN_BACKLOG = 64;
// Upper bound on one poll wait; nextPollTimeoutMs lowers it when a timed action falls due sooner.
constexpr int32_t IDLE_POLL_MS = 100;
// Bytes per recv call; readFrom loops until the socket would block, so a larger burst takes
// several slices.
constexpr std::size_t READ_SLICE = 65536;

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP socket bound to 127.0.0.1:port (0: a port the system chooses), or -1. SO_REUSEADDR: the
// port's earlier connections may still be in TIME_WAIT.
int boundLoopbackSocket(uint16_t port, int typeFlags) {
    // typeFlags lets the listener be nonblocking, while the port holder, given 0, gets a plain
    // socket.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | typeFlags, 0);
    if (fd < 0) {
        return -1;
    }
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    const sockaddr_in address = loopbackAddress(port);
    // On a failed bind the socket is closed here, so the caller gets only -1 and owns nothing.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LoopbackPeer::LoopbackPeer() {
    // Made before the thread starts, since run() polls it in every round.
    _wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (_wakeFd < 0) {
        throw std::runtime_error("LoopbackPeer: eventfd failed");
    }
    openListener(LISTEN_BACKLOG);
    // Started last, after the listener exists, so the first poll already watches it.
    _thread = std::thread([this] { run(); });
}

// _stop is set under the mutex, then the eventfd write wakes a poll that may otherwise wait up to
// IDLE_POLL_MS. After join only this thread touches the sockets, so clients, listener, port holder
// and eventfd are closed without locks.
LoopbackPeer::~LoopbackPeer() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    const uint64_t one = 1;
    (void)!::write(_wakeFd, &one, sizeof(one));
    _thread.join();
    for (auto& entry : _clients) {
        ::close(entry.second.fd);
    }
    closeListener();
    releasePort();
    ::close(_wakeFd);
}

// Takes effect from the next frame, because readFrom copies the handler under the mutex for each
// frame.
void LoopbackPeer::setFrameHandler(FrameHandler handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = std::move(handler);
}

// Returns a copy, so the caller can keep it while the peer thread goes on appending.
std::vector<std::string> LoopbackPeer::receivedFrames() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames;
}

std::size_t LoopbackPeer::receivedFrameCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _frames.size();
}

int32_t LoopbackPeer::acceptedCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _acceptedCount;
}

int32_t LoopbackPeer::openClientCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _openClientCount;
}

LoopbackPeer::ClientId LoopbackPeer::latestClient() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _latestClient;
}

// Returns true at once if count frames are already recorded, false if they haven't arrived by the
// timeout.
bool LoopbackPeer::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _frames.size() >= count; });
}

bool LoopbackPeer::waitForAccepted(int32_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _acceptedCount >= count; });
}

// Needs exact equality, unlike the other waits, so it can wait for the count to fall, e.g. to 0
// after clients close; acceptAll and dropClient both notify.
bool LoopbackPeer::waitForOpenClients(int32_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _openClientCount == count; });
}

// Example: a 3-byte body gives length 7 and prefix bytes 00 00 00 07; each char cast keeps the low
// byte of its shift.
std::string LoopbackPeer::frame(const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(body.size() + 4);
    std::string wire{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                     static_cast<char>(length >> 8), static_cast<char>(length)};
    return wire + body;
}

void LoopbackPeer::sendFrame(ClientId client, const std::string& body) { sendRaw(client, frame(body)); }

// The bytes are captured by value, so the caller's string may go away before the peer thread
// writes them.
void LoopbackPeer::sendRaw(ClientId client, const std::string& bytes) {
    post([this, client, bytes] { forEachTarget(client, [&](ClientId id) { queueOutput(id, bytes); }); });
}

// make runs once per target inside forEachTarget, so with client 0 each client gets bytes made
// just before its own write.
void LoopbackPeer::sendMadeAtWrite(ClientId client, std::function<std::string()> make) {
    post([this, client, make = std::move(make)] {
        forEachTarget(client, [&](ClientId id) { queueOutput(id, make()); });
    });
}

void LoopbackPeer::sendBytewise(ClientId client, const std::string& bytes, std::chrono::milliseconds pause) {
    post([this, client, bytes, pause] {
        forEachTarget(client, [&](ClientId id) { writeBytewise(id, bytes, pause); });
    });
}

// The due time is taken on the calling thread, so the delay counts from this call, not from when
// the posted closure runs.
void LoopbackPeer::after(std::chrono::milliseconds delay, std::function<void()> action) {
    const auto due = std::chrono::steady_clock::now() + delay;
    post([this, due, action = std::move(action)] { _timedActions.push_back({due, action}); });
}

// The promise lives on this stack frame and the call blocks until the closure sets it; since
// _posted runs in FIFO order, every earlier post has run by then.
void LoopbackPeer::settle() {
    std::promise<void> done;
    post([this, &done] {
        acceptPending();
        done.set_value();
    });
    done.get_future().wait();
}

// Pending output is flushed, then SHUT_WR sends the FIN. closing keeps POLLIN armed even while
// reading is stopped, so run() reads what the client still sends and drops it on its close;
// forEachTarget skips clients already closing.
void LoopbackPeer::closeClient(ClientId client) {
    post([this, client] {
        forEachTarget(client, [&](ClientId id) {
            Client& target = _clients.at(id);
            flush(id);
            target.closing = true;
            ::shutdown(target.fd, SHUT_WR);
        });
    });
}

// SO_LINGER on with a zero timeout makes the close in dropClient abort the connection with a reset
// instead of a FIN.
void LoopbackPeer::resetClient(ClientId client) {
    post([this, client] {
        forEachTarget(client, [&](ClientId id) {
            const linger abortive{1, 0};
            ::setsockopt(_clients.at(id).fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
            dropClient(id);
        });
    });
}

// _reading is read only by run() when it builds the poll set, so it is changed on the peer thread;
// while false, clients that aren't closing aren't asked for POLLIN and their bytes pile up in the
// kernel.
void LoopbackPeer::stopReading() {
    post([this] { _reading = false; });
}

void LoopbackPeer::resumeReading() {
    post([this] { _reading = true; });
}

// The listener is closed before the holder binds the same port.
void LoopbackPeer::refuseConnections() {
    post([this] {
        closeListener();
        holdPort();
    });
}

// openListener releases the holder and reuses _port, so clients keep dialling the same number.
void LoopbackPeer::acceptConnections() {
    post([this] {
        closeListener();
        openListener(LISTEN_BACKLOG);
    });
}

// With _accepting false, run() never polls the new listener and acceptPending skips it. The sleep
// runs on the calling thread right after posting, without waiting for the closure.
void LoopbackPeer::hangConnections() {
    post([this] {
        closeListener();
        openListener(0);
        _accepting = false;
        // A backlog of 0 holds one finished handshake; two more connects are made in case the
        // system rounds it up. Further SYNs are dropped while the queue is full.
        for (int i = 0; i < 3; ++i) {
            // Nonblocking, so connect returns at once and the handshake completes in the
            // background.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const sockaddr_in address = loopbackAddress(_port);
            ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            _backlogFillers.push_back(filler);
        }
    });
    // Let the fillers' handshakes complete before a test starts its own connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The closure is queued under the mutex before the eventfd write, so the woken round finds it.
// Eventfd writes add to one counter, so several posts before a poll give a single wake.
void LoopbackPeer::post(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _posted.push_back(std::move(action));
    }
    const uint64_t one = 1;
    (void)!::write(_wakeFd, &one, sizeof(one));
}

// The constructor calls this with _port 0, so the system picks a port; later calls pass the port
// read back here, so a re-listen keeps the number.
void LoopbackPeer::openListener(int32_t backlog) {
    // The holder is bound to _port, so it must be closed before the new listener can bind it.
    releasePort();
    _listenFd = boundLoopbackSocket(_port, SOCK_NONBLOCK);
    if (_listenFd < 0 || ::listen(_listenFd, backlog) != 0) {
        throw std::runtime_error("LoopbackPeer: cannot listen on 127.0.0.1");
    }
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _accepting = true;
}

// Fillers are closed here too, so leaving the hanging state by refusing or accepting also empties
// the filled backlog.
void LoopbackPeer::closeListener() {
    for (int filler : _backlogFillers) {
        ::close(filler);
    }
    _backlogFillers.clear();
    if (_listenFd >= 0) {
        ::close(_listenFd);
        _listenFd = -1;
    }
    _accepting = false;
}

void LoopbackPeer::holdPort() {
    // Bound but not listening: a connect is refused as by a closed port, while the port stays
    // ours. Were it free, the system could give it to a peer of another test process, which would
    // then count the connects of our clients, still dialling it, as its own.
    _portHolderFd = boundLoopbackSocket(_port, 0);
    // A failure is only reported: connects are still refused, as no listener exists, but the port
    // isn't held.
    if (_portHolderFd < 0) {
        std::fprintf(stderr, "LoopbackPeer: cannot hold port %u while refusing connections\n", _port.load());
    }
}

void LoopbackPeer::releasePort() {
    if (_portHolderFd >= 0) {
        ::close(_portHolderFd);
        _portHolderFd = -1;
    }
}

// One round: rebuild the poll set, poll, drain the eventfd, accept, serve each client, then posted
// actions, then due timed actions. fds and ids run in parallel; index 0 is the eventfd and index 1
// the listener only when polled, which firstClient == 2 tests.
void LoopbackPeer::run() {
    std::vector<pollfd> fds;
    std::vector<ClientId> ids;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stop) {
                return;
            }
        }
        fds.clear();
        ids.clear();
        fds.push_back({_wakeFd, POLLIN, 0});
        ids.push_back(0);
        if (_listenFd >= 0 && _accepting) {
            fds.push_back({_listenFd, POLLIN, 0});
            ids.push_back(0);
        }
        const std::size_t firstClient = fds.size();
        for (const auto& entry : _clients) {
            short events = 0;
            // A closing client is read even while reading is stopped, so its close is seen and
            // dropClient runs.
            if (_reading || entry.second.closing) {
                events |= POLLIN;
            }
            // POLLOUT is asked for only while output is pending, or poll would return at once for
            // every writable socket.
            if (entry.second.outputOffset < entry.second.output.size()) {
                events |= POLLOUT;
            }
            fds.push_back({entry.second.fd, events, 0});
            ids.push_back(entry.first);
        }
        ::poll(fds.data(), fds.size(), nextPollTimeoutMs());

        // Reading resets the eventfd counter to 0, so the next poll blocks again until a new post.
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(_wakeFd, &count, sizeof(count));
        }
        if (firstClient == 2 && (fds[1].revents & POLLIN)) {
            acceptAll();
        }
        for (std::size_t i = firstClient; i < fds.size(); ++i) {
            const ClientId id = ids[i];
            // ids was filled before the poll, so a client may be gone by now.
            if (_clients.count(id) == 0) {
                continue;
            }
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                readFrom(id);
            }
            if (_clients.count(id) != 0 && (fds[i].revents & POLLOUT)) {
                flush(id);
            }
        }
        // Posted actions run after the socket work, so one posted by a handler in this round runs
        // in this round.
        runPostedActions();
        runDueActions();
    }
}

// Swapping the queue out lets actions run unlocked, so they may post again or take the mutex; what
// they post waits for the next round.
void LoopbackPeer::runPostedActions() {
    std::deque<std::function<void()>> actions;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        actions.swap(_posted);
    }
    for (auto& action : actions) {
        action();
    }
}

void LoopbackPeer::runDueActions() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<TimedAction> due;
    // stable_partition keeps due actions in scheduling order; they're moved out and erased before
    // any runs, because an action may push new timed actions, as writeBytewise does.
    auto firstNotDue = std::stable_partition(_timedActions.begin(), _timedActions.end(),
                                             [&](const TimedAction& timed) { return timed.due <= now; });
    due.assign(std::make_move_iterator(_timedActions.begin()), std::make_move_iterator(firstNotDue));
    _timedActions.erase(_timedActions.begin(), firstNotDue);
    for (auto& timed : due) {
        timed.action();
    }
}

// Example: actions due in 40 ms and in -5 ms give min(100, 40, 0) = 0, so the poll returns at
// once; with none it waits 100 ms.
int32_t LoopbackPeer::nextPollTimeoutMs() const {
    int64_t timeout = IDLE_POLL_MS;
    const auto now = std::chrono::steady_clock::now();
    for (const TimedAction& timed : _timedActions) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timed.due - now).count();
        timeout = std::min<int64_t>(timeout, std::max<int64_t>(left, 0));
    }
    return static_cast<int32_t>(timeout);
}

// Accepts until accept4 fails, EAGAIN included, so one readiness event takes every queued
// connection. Ids start at 1 and only grow, so 0 stays free to mean every client; _clients changes
// outside the mutex, the counters under it.
void LoopbackPeer::acceptAll() {
    for (;;) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        const ClientId id = _nextClientId++;
        _clients[id].fd = fd;
        std::lock_guard<std::mutex> lock(_mutex);
        ++_acceptedCount;
        ++_openClientCount;
        _latestClient = id;
        _changed.notify_all();
    }
}

void LoopbackPeer::acceptPending() {
    if (_listenFd >= 0 && _accepting) acceptAll();
}

// Drains the socket until it would block, then cuts frames; a zero recv (the client's close) or a
// hard error drops the client at once, without parsing bytes appended in this call.
void LoopbackPeer::readFrom(ClientId id) {
    Client& client = _clients.at(id);
    char slice[READ_SLICE];
    for (;;) {
        const ssize_t received = ::recv(client.fd, slice, sizeof(slice), 0);
        if (received > 0) {
            client.input.appendBytes(slice, static_cast<std::size_t>(received));
            continue;
        }
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (received < 0 && errno == EINTR) {
            continue;
        }
        dropClient(id);  // the client closed, or the connection failed
        return;
    }
    std::string body;
    // Parsing stops at the first incomplete frame; its bytes stay in input for the next read.
    while (client.input.parseLengthPrefixedPacket(body, MIN_FRAME, MAX_FRAME) ==
           sdkzif::TC_NetWorkBuffer::PACKET_COMPLETE) {
        FrameHandler handler;
        {
            // The frame is recorded and waiters woken before the handler runs; the handler is
            // copied so it runs unlocked and may call the public methods.
            std::lock_guard<std::mutex> lock(_mutex);
            _frames.push_back(body);
            handler = _handler;
            _changed.notify_all();
        }
        if (handler) {
            handler(id, body);
        }
        if (_clients.count(id) == 0) {
            return;  // the handler dropped the client
        }
    }
}

// Only a complete send clears the buffer and resets the offset, so a partial send resumes at
// outputOffset on the next POLLOUT. MSG_NOSIGNAL turns a send to a closed connection into an error
// instead of SIGPIPE.
void LoopbackPeer::flush(ClientId id) {
    Client& client = _clients.at(id);
    while (client.outputOffset < client.output.size()) {
        const ssize_t sent = ::send(client.fd, client.output.data() + client.outputOffset,
                                    client.output.size() - client.outputOffset, MSG_NOSIGNAL);
        if (sent > 0) {
            client.outputOffset += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        return;  // would block (polled again), or the connection failed (seen by the next read)
    }
    client.output.clear();
    client.outputOffset = 0;
}

// Erases the Client, so a Client& held by the caller is invalid afterwards; readFrom and run check
// the map after calls that may drop.
void LoopbackPeer::dropClient(ClientId id) {
    ::close(_clients.at(id).fd);
    _clients.erase(id);
    std::lock_guard<std::mutex> lock(_mutex);
    --_openClientCount;
    _changed.notify_all();
}

// An unknown nonzero id gives no targets. Targets are collected first and rechecked per call,
// since an action may drop a client, as resetClient's does.
void LoopbackPeer::forEachTarget(ClientId client, const std::function<void(ClientId)>& action) {
    std::vector<ClientId> targets;
    if (client == 0) {
        // A client sees its connect complete once the handshake is done, which may be before this
        // thread has polled the listener since: every client includes the connections waiting in
        // the listener's queue.
        acceptPending();
        for (const auto& entry : _clients) {
            targets.push_back(entry.first);
        }
    } else if (_clients.count(client) != 0) {
        targets.push_back(client);
    }
    for (ClientId id : targets) {
        if (_clients.count(id) != 0 && !_clients.at(id).closing) {
            action(id);
        }
    }
}

// Appends, then tries to send at once; what doesn't fit stays for run() to flush on POLLOUT.
void LoopbackPeer::queueOutput(ClientId id, const std::string& bytes) {
    _clients.at(id).output += bytes;
    flush(id);
}

// Example: "abc" with a 10 ms pause writes 'a' now and schedules "bc" for 10 ms later, which
// writes 'b' and schedules "c"; an empty rest or a dropped client ends the chain.
void LoopbackPeer::writeBytewise(ClientId id, std::string bytes, std::chrono::milliseconds pause) {
    if (bytes.empty() || _clients.count(id) == 0) {
        return;
    }
    queueOutput(id, bytes.substr(0, 1));
    // The rest follows as timed actions, so the peer keeps serving in between.
    _timedActions.push_back({std::chrono::steady_clock::now() + pause,
                             [this, id, rest = bytes.substr(1), pause] { writeBytewise(id, rest, pause); }});
}

}  // namespace kolvex3test
