#pragma once
// The strategy-server heartbeat: a process-wide thread that sends event 1003 through the
// engine's send path every 10 s while the engine's strategy-server client is connected, so that
// the server knows the strategy is alive when no other traffic flows. Start-up gives it the
// engine and starts it; the engine's termination stops it, and the thread also ends by itself
// once the engine is terminated.
//
// The instance lives until the process ends (never destroyed), so no exit-time destructor can
// pull it from under its thread. A later run in the same process starts it again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class StrategyProxy;

class ManagerThread
    : public sdkzif::TC_Singleton<ManagerThread, sdkzif::CreateUsingNew, sdkzif::NeverDestroyLifetime> {
public:
    static constexpr int32_t DEFAULT_INTERVAL_MS = 10000;

    // The engine whose client carries the heartbeat (not owned), and the mark that start-up has
    // set it; both are set before start.
    void setEngine(StrategyProxy* engine);
    void setInited(bool inited);

    // Starts the thread; a thread of an earlier run is stopped and joined first, and the stop
    // flag that run left is cleared, so every run sends heartbeats.
    void start();
    // Stops and joins the thread; the first call after a start does the work. Never called on
    // the heartbeat thread itself.
    void terminate();
    // terminate, when the thread serves `engine` (the engine is going away).
    void release(const StrategyProxy* engine);

    // The wait between two heartbeats; a test seam (the server expects DEFAULT_INTERVAL_MS).
    void setIntervalMs(int32_t intervalMs);

    virtual void run();

protected:
    ManagerThread() = default;
    ~ManagerThread() override = default;

private:
    friend class sdkzif::CreateUsingNew<ManagerThread>;

    // One cycle: the heartbeat when the engine's client is connected. False when the engine
    // is gone or terminated.
    bool beat();
    // Waits the interval, or until terminate wakes it.
    void waitInterval();
    void joinThread();

    std::mutex _mutex;  // guards what follows and the wait
    std::condition_variable _wake;
    bool _inited = false;
    bool _stop = false;
    int32_t _intervalMs = DEFAULT_INTERVAL_MS;
    StrategyProxy* _engine = nullptr;
    // Start, terminate and release run on the interpreter's thread; the lock keeps them apart.
    std::mutex _threadMutex;
    std::unique_ptr<std::thread> _thread;  // guarded by _threadMutex
};

}  // namespace ryn
