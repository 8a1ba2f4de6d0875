// A program that returns from main with an event client still running and connected, its
// heartbeat thread sending every 10 ms, held by a static that is destroyed after every exit-time
// function registered while main ran (the I/O core's destruction among them). It must end with
// code 0: no exception from a destructor, no use of the destroyed core.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "event/EventNames.h"
#include "event/RemoteEventClient.h"
#include "peers/EventPeer.h"

namespace kolvex3test::ClientRunningAtExit {

// Constructed before main, so destroyed after the exit-time functions of everything main made.
std::shared_ptr<ryn::RemoteEventClient> runningClient;

class ConnectedSignal {
public:
    void set() {
        std::lock_guard<std::mutex> lock(_mutex);
        _connected = true;
        _changed.notify_all();
    }
    // Bounded by what only a broken loopback connect would exceed.
    bool wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _connected; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _connected = false;
};

int run() {
    ryn::initEventNamesAndErrorMessages();
    static EventPeer peer;
    static ConnectedSignal connected;
    runningClient = std::make_shared<ryn::RemoteEventClient>();
    runningClient->setHeartBeatIntervalMs(10);
    runningClient->init(
        "ExitClient", "user1", "127.0.0.1", peer.port(), [](const ryn::EventPtr&) {},
        [](bool isConnected) {
            if (isConnected) connected.set();
        },
        [](int32_t, const std::string&) {}, true);
    if (!connected.wait()) {
        std::fprintf(stderr, "the client did not connect to the loopback peer\n");
        return 2;
    }
    return 0;
}

}  // namespace kolvex3test::ClientRunningAtExit

int main() { return kolvex3test::ClientRunningAtExit::run(); }
