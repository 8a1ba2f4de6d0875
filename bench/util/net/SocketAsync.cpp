// Throughput of the I/O core over loopback: frames of 64 B, 1 KB, 64 KB and 1 MB sent through
// TC_SocketAsync connections (1 and 4) to an echo server and received back whole. The same frames
// written by a bare epoll client directly on sockets are the baselines: one send call per frame
// (what an application writing message by message gets), and the whole round in as few send
// calls as the socket takes (the floor for any client). The ratios of the core to both are
// printed when the binary ends. The bare client's round trip of one frame at a time gives the
// echo's latency.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "util/net/TC_SocketAsync.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace {

constexpr std::size_t BYTES_PER_ROUND = 8u << 20;  // per connection and iteration
constexpr std::size_t MAX_FRAMES_PER_ROUND = 20000;

void setNonBlocking(int fd) {
    const int flags = 1;
    ::ioctl(fd, FIONBIO, &flags);
}

// Echoes every byte back on its own thread, through level-triggered epoll.
class EchoServer {
public:
    EchoServer() {
        _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(_listenFd, 64);
        socklen_t length = sizeof(address);
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _epollFd = ::epoll_create1(0);
        _stopFd = ::eventfd(0, EFD_NONBLOCK);
        watch(_listenFd, EPOLLIN);
        watch(_stopFd, EPOLLIN);
        _thread = std::thread([this] { run(); });
    }

    ~EchoServer() {
        const uint64_t one = 1;
        (void)!::write(_stopFd, &one, sizeof(one));
        _thread.join();
        for (auto& entry : _pending) ::close(entry.first);
        ::close(_listenFd);
        ::close(_stopFd);
        ::close(_epollFd);
    }

    uint16_t port() const { return _port; }

private:
    void watch(int fd, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(_epollFd, EPOLL_CTL_ADD, fd, &event);
    }

    void run() {
        std::vector<char> slice(1 << 16);
        epoll_event events[64];
        for (;;) {
            const int ready = ::epoll_wait(_epollFd, events, 64, 1000);
            for (int i = 0; i < ready; ++i) {
                const int fd = events[i].data.fd;
                if (fd == _stopFd) return;
                if (fd == _listenFd) {
                    int client = -1;
                    while ((client = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                        const int one = 1;
                        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                        _pending[client];
                        watch(client, EPOLLIN);
                    }
                    continue;
                }
                std::string& out = _pending[fd];
                if (events[i].events & EPOLLIN) {
                    const ssize_t received = ::recv(fd, slice.data(), slice.size(), 0);
                    if (received == 0 || (received < 0 && errno != EAGAIN)) {
                        ::epoll_ctl(_epollFd, EPOLL_CTL_DEL, fd, nullptr);
                        ::close(fd);
                        _pending.erase(fd);
                        _sentOffsets.erase(fd);
                        continue;
                    }
                    if (received > 0) out.append(slice.data(), static_cast<std::size_t>(received));
                }
                flush(fd, out);
            }
        }
    }

    // Sends what it can; the sent prefix is dropped only once it is large, so that a long
    // backlog is not moved after every partial send.
    void flush(int fd, std::string& out) {
        std::size_t& offset = _sentOffsets[fd];
        if (offset < out.size()) {
            const ssize_t sent = ::send(fd, out.data() + offset, out.size() - offset, MSG_NOSIGNAL);
            if (sent > 0) offset += static_cast<std::size_t>(sent);
        }
        if (offset == out.size()) {
            out.clear();
            offset = 0;
        } else if (offset > (1u << 20)) {
            out.erase(0, offset);
            offset = 0;
        }
        epoll_event event{};
        event.events = out.empty() ? EPOLLIN : (EPOLLIN | EPOLLOUT);
        event.data.fd = fd;
        ::epoll_ctl(_epollFd, EPOLL_CTL_MOD, fd, &event);
    }

    int _listenFd = -1;
    int _epollFd = -1;
    int _stopFd = -1;
    uint16_t _port = 0;
    std::map<int, std::string> _pending;
    std::map<int, std::size_t> _sentOffsets;
    std::thread _thread;
};

EchoServer& echoServer() {
    static EchoServer* server = new EchoServer();  // lives until the process ends
    return *server;
}

// A bare client connection to the echo server, as the transport's own sockets are set up:
// without Nagle's delay and non-blocking.
int connectToEchoServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(echoServer().port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    setNonBlocking(fd);
    return fd;
}

std::string frameOf(std::size_t frameSize) {
    const uint32_t length = static_cast<uint32_t>(frameSize);
    std::string frame{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                      static_cast<char>(length >> 8), static_cast<char>(length)};
    frame.append(frameSize - 4, 'f');
    return frame;
}

std::size_t framesPerRound(std::size_t frameSize) {
    return std::clamp<std::size_t>(BYTES_PER_ROUND / frameSize, 16, MAX_FRAMES_PER_ROUND);
}

// Bytes per second of each run, by (frame size, connections) and client kind, for the ratio.
struct Throughput {
    double async = 0;
    double bare = 0;
    double bareGathered = 0;
};
std::mutex throughputMutex;
std::map<std::pair<int64_t, int64_t>, Throughput>& throughputs() {
    static auto* table = new std::map<std::pair<int64_t, int64_t>, Throughput>();
    return *table;
}

enum class Client { core, bare, bareGathered };

void record(benchmark::State& state, int64_t bytes, double seconds, Client client) {
    state.SetBytesProcessed(bytes);
    std::lock_guard<std::mutex> lock(throughputMutex);
    Throughput& entry = throughputs()[{state.range(0), state.range(1)}];
    double& slot = client == Client::core ? entry.async : client == Client::bare ? entry.bare : entry.bareGathered;
    slot = static_cast<double>(bytes) / seconds;
}

// Counts echoed frames of all connections and wakes the benchmark when a round is back (only
// then, so that the count costs no wake-up per frame).
class CountingCallback : public sdkzif::TC_SocketAsync::RequestCallback {
public:
    CountingCallback(std::mutex& mutex, std::condition_variable& done, int64_t& received, const int64_t& expected)
        : _mutex(mutex), _done(done), _received(received), _expected(expected) {}
    void onSucc(const std::string&) override {
        std::lock_guard<std::mutex> lock(_mutex);
        if (++_received == _expected) _done.notify_all();
    }
    void onFailed(int32_t code, const std::string& text) override {
        std::fprintf(stderr, "connection failed: %d %s\n", code, text.c_str());
    }
    void onConnected() override {}
    void onClose() override {}

private:
    std::mutex& _mutex;
    std::condition_variable& _done;
    int64_t& _received;
    const int64_t& _expected;
};

void BM_SocketAsyncEcho(benchmark::State& state) {
    const std::size_t frameSize = static_cast<std::size_t>(state.range(0));
    const int64_t connections = state.range(1);
    const std::string frame = frameOf(frameSize);
    const std::size_t frames = framesPerRound(frameSize);

    sdkzif::TC_SocketAsyncCore* core = sdkzif::TC_SocketAsyncCore::getInstance();
    std::mutex mutex;
    std::condition_variable done;
    int64_t received = 0;
    const int64_t expected = static_cast<int64_t>(frames) * connections;
    std::vector<sdkzif::TC_SocketAsyncPtr> sockets;
    for (int64_t i = 0; i < connections; ++i) {
        sdkzif::TC_SocketAsync::RequestCallbackPtr callback(
            new CountingCallback(mutex, done, received, expected));
        sockets.push_back(core->createSocketAsync(
            sdkzif::TC_EndPoint("127.0.0.1", echoServer().port()), callback,
            [](sdkzif::TC_NetWorkBuffer& buffer, std::string& out) {
                return buffer.parseLengthPrefixedPacket(out, 5, 1048576000);
            }));
        sockets.back()->connect();
    }
    for (const auto& socket : sockets) {
        while (!socket->isConnected()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int64_t bytes = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            received = 0;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            for (const auto& socket : sockets) socket->send(frame);
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return received >= expected; });
        bytes += expected * static_cast<int64_t>(frameSize);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames) * connections);
    record(state, bytes, seconds, Client::core);
    for (const auto& socket : sockets) core->removeSocketAsync(socket);
}

// The same frames through plain non-blocking sockets and one epoll loop: the baselines. With
// range(2) 0 each send call writes (the rest of) one frame; with 1 it writes all that is left.
void BM_BareEpollEcho(benchmark::State& state) {
    const std::size_t frameSize = static_cast<std::size_t>(state.range(0));
    const int64_t connections = state.range(1);
    const bool gathered = state.range(2) != 0;
    const std::size_t frames = framesPerRound(frameSize);
    std::string round;
    {
        const std::string frame = frameOf(frameSize);
        round.reserve(frame.size() * frames);
        for (std::size_t i = 0; i < frames; ++i) round += frame;
    }

    const int epollFd = ::epoll_create1(0);
    std::vector<int> fds;
    for (int64_t i = 0; i < connections; ++i) {
        fds.push_back(connectToEchoServer());
    }

    std::vector<char> slice(8192);
    int64_t bytes = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::size_t> sent(fds.size(), 0);
        std::vector<std::size_t> echoed(fds.size(), 0);
        for (std::size_t c = 0; c < fds.size(); ++c) {
            epoll_event event{};
            event.events = EPOLLIN | EPOLLOUT;
            event.data.u64 = c;
            ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fds[c], &event);
        }
        std::size_t finished = 0;
        epoll_event events[16];
        while (finished < fds.size()) {
            const int ready = ::epoll_wait(epollFd, events, 16, 1000);
            for (int i = 0; i < ready; ++i) {
                const std::size_t c = events[i].data.u64;
                while ((events[i].events & EPOLLOUT) && sent[c] < round.size()) {
                    const std::size_t rest = gathered ? round.size() - sent[c] : frameSize - sent[c] % frameSize;
                    const ssize_t n = ::send(fds[c], round.data() + sent[c], rest, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent[c] += static_cast<std::size_t>(n);
                }
                if (events[i].events & EPOLLIN) {
                    ssize_t n = 0;
                    while ((n = ::recv(fds[c], slice.data(), slice.size(), 0)) > 0) {
                        echoed[c] += static_cast<std::size_t>(n);
                    }
                    if (echoed[c] == round.size()) {
                        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fds[c], nullptr);
                        ++finished;
                    }
                }
                if (sent[c] == round.size() && echoed[c] < round.size()) {
                    epoll_event event{};
                    event.events = EPOLLIN;
                    event.data.u64 = c;
                    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fds[c], &event);
                }
            }
        }
        bytes += static_cast<int64_t>(round.size() * fds.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames) * connections);
    record(state, bytes, seconds, gathered ? Client::bareGathered : Client::bare);
    for (int fd : fds) ::close(fd);
    ::close(epollFd);
}

void frameSizesAndConnections(benchmark::internal::Benchmark* benchmark) {
    for (int64_t connections : {1, 4}) {
        for (int64_t frameSize : {64, 1024, 64 * 1024, 1024 * 1024}) {
            benchmark->Args({frameSize, connections});
        }
    }
    benchmark->ArgNames({"frame", "connections"})->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
}

void frameSizesConnectionsAndWrites(benchmark::internal::Benchmark* benchmark) {
    for (int64_t gathered : {0, 1}) {
        for (int64_t connections : {1, 4}) {
            for (int64_t frameSize : {64, 1024, 64 * 1024, 1024 * 1024}) {
                benchmark->Args({frameSize, connections, gathered});
            }
        }
    }
    benchmark->ArgNames({"frame", "connections", "gathered"})
        ->UseRealTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
}

// One frame of about a quote's size at a time through a bare epoll client: the round-trip time
// of the bare echo, p50 and p99 in microseconds (the floor that the quote-to-callback latency of
// the Python run benchmark is compared with). range(1) is a pause in microseconds before each
// round trip: back to back (0) the threads on both sides stay awake, while paced like the live
// quotes of that benchmark every round trip wakes them from sleep, as each quote does.
void BM_BareEpollEchoRoundTrip(benchmark::State& state) {
    const std::string frame = frameOf(static_cast<std::size_t>(state.range(0)));
    const int fd = connectToEchoServer();
    const int epollFd = ::epoll_create1(0);
    epoll_event watched{};
    watched.events = EPOLLIN;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &watched);

    std::vector<char> slice(frame.size());
    std::vector<int64_t> roundTripNs;
    const std::chrono::microseconds pause(state.range(1));
    for (auto _ : state) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t sent = 0; sent < frame.size();) {
            const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        for (std::size_t echoed = 0; echoed < frame.size();) {
            epoll_event ready{};
            if (::epoll_wait(epollFd, &ready, 1, 1000) <= 0) continue;
            const ssize_t n = ::recv(fd, slice.data(), slice.size(), 0);
            if (n > 0) echoed += static_cast<std::size_t>(n);
        }
        roundTripNs.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(roundTripNs.begin(), roundTripNs.end());
    const auto percentile = [&](double share) {
        return static_cast<double>(roundTripNs[static_cast<std::size_t>(share * static_cast<double>(roundTripNs.size() - 1))]) / 1e3;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    ::close(epollFd);
    ::close(fd);
}

double ratio(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

// Printed when the binary ends: the I/O core's throughput as a share of each bare echo's.
struct RatioReport {
    ~RatioReport() {
        std::lock_guard<std::mutex> lock(throughputMutex);
        if (throughputs().empty()) return;
        std::printf("\n%-8s %-12s %10s %16s %19s %10s %13s\n", "frame", "connections", "core MB/s",
                    "bare/frame MB/s", "bare/gathered MB/s", "vs frame", "vs gathered");
        for (const auto& entry : throughputs()) {
            const Throughput& t = entry.second;
            std::printf("%-8lld %-12lld %10.1f %16.1f %19.1f %10.2f %13.2f\n",
                        static_cast<long long>(entry.first.first), static_cast<long long>(entry.first.second),
                        t.async / 1e6, t.bare / 1e6, t.bareGathered / 1e6, ratio(t.async, t.bare),
                        ratio(t.async, t.bareGathered));
        }
    }
} ratioReport;

}  // namespace

BENCHMARK(BM_SocketAsyncEcho)->Apply(frameSizesAndConnections);
BENCHMARK(BM_BareEpollEcho)->Apply(frameSizesConnectionsAndWrites);
BENCHMARK(BM_BareEpollEchoRoundTrip)->Args({256, 0})->ArgNames({"frame", "pause_us"})->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareEpollEchoRoundTrip)->Args({256, 500})->ArgNames({"frame", "pause_us"})->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);
