// Synchronous request round trips of the remote event client against an echoing loopback peer,
// next to the same frame's round trip over a bare blocking socket to the same peer: latency
// percentiles (p50, p99 in microseconds) on one thread, and requests per second from 4 threads
// sharing one client.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EchoFramePeer.h"
#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "event/RemoteEventClient.h"
#include "util/TC_Logger.h"

namespace {

constexpr int32_t LOGIN_REQ_ID = 123;
constexpr int32_t LOGIN_RSP_ID = 124;
constexpr int32_t TIMEOUT_MS = 5000;

using Clock = std::chrono::steady_clock;

// One echo peer and one connected client for the whole run.
struct Environment {
    Environment() {
        // Measure the transport, not the formatting of DEBUG lines.
        sdkzif::globalLogger().setLogLevel("ERROR");
        client = std::make_shared<ryn::RemoteEventClient>();
        client->init("BenchClient", "bench", "127.0.0.1", peer.port(), nullptr, nullptr, nullptr, false);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!client->isConnected()) {
            if (Clock::now() > deadline) throw std::runtime_error("bench client did not connect");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Environment() { client->stop(); }

    kolvex3bench::EchoFramePeer peer;
    std::shared_ptr<ryn::RemoteEventClient> client;
};

Environment& environment() {
    static Environment shared;
    return shared;
}

ryn::EventPtr loginRequest() { return ryn::createReqEvent(LOGIN_REQ_ID, "bench", "", ""); }

void reportPercentiles(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty()) return;
    std::sort(microseconds.begin(), microseconds.end());
    const auto at = [&](double fraction) {
        return microseconds[std::min(microseconds.size() - 1, static_cast<std::size_t>(fraction * microseconds.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The frame of a login request over a blocking socket, read back whole.
void BM_BlockingSocketRoundTrip(benchmark::State& state) {
    Environment& shared = environment();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(shared.peer.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("cannot connect to the echo peer");
        ::close(fd);
        return;
    }
    const std::string frame = ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(loginRequest());
    std::string echoed;
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!kolvex3bench::EchoFramePeer::writeFully(fd, frame.data(), frame.size()) ||
            !kolvex3bench::EchoFramePeer::readFrame(fd, echoed)) {
            state.SkipWithError("echo connection ended");
            break;
        }
        latencies.push_back(microsecondsSince(start));
    }
    ::close(fd);
    reportPercentiles(state, latencies);
}
BENCHMARK(BM_BlockingSocketRoundTrip)->UseRealTime();

// One synchronous request answered by the echo: request creation (a fresh request id), the
// subscription and unsubscription events, framing, the I/O thread's send and receive, decoding,
// and the waiter's completion.
void BM_SyncRequestRoundTrip(benchmark::State& state) {
    Environment& shared = environment();
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        ryn::EventPtr response;
        if (shared.client->sendRemoteEventSync(loginRequest(), LOGIN_RSP_ID, response, TIMEOUT_MS) != 0) {
            state.SkipWithError("request timed out");
            break;
        }
        latencies.push_back(microsecondsSince(start));
    }
    reportPercentiles(state, latencies);
}
BENCHMARK(BM_SyncRequestRoundTrip)->UseRealTime();

// Requests per second (items_per_second) from several threads sharing the client.
void BM_SyncRequestThroughput(benchmark::State& state) {
    Environment& shared = environment();
    for (auto _ : state) {
        ryn::EventPtr response;
        if (shared.client->sendRemoteEventSync(loginRequest(), LOGIN_RSP_ID, response, TIMEOUT_MS) != 0) {
            state.SkipWithError("request timed out");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SyncRequestThroughput)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
