#include "util/TC_TimeProvider.h"

#include <chrono>
#include <thread>

#include "util/TC_TimeUtil.h"
#include "util/platform/SystemClock.h"

namespace sdkzif {
namespace {


std::atomic<TC_TimeProvider*> providerInstance {nullptr};

std::mutex& creationMutex() {
    // Never freed: a thread may still ask for the provider while the process exits.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

}  // namespace

TC_TimeProvider::TC_TimeProvider() {
    // Both slots hold a valid time before the thread first runs.
    const int64_t now = platform::wallClockMicroseconds();
    slotMicroseconds_[0].store(now);
    slotMicroseconds_[1].store(now);
}

TC_TimeProvider* TC_TimeProvider::getInstance() {
    TC_TimeProvider* provider = providerInstance.load(std::memory_order_acquire);
    if (provider == nullptr) provider = createInstance();
    if (!provider->refreshing_.load(std::memory_order_acquire)) provider->start();
    return provider;
}

TC_TimeProvider* TC_TimeProvider::createInstance() {
    std::lock_guard<std::mutex> lock(creationMutex());
    TC_TimeProvider* provider = providerInstance.load(std::memory_order_relaxed);
    if (provider == nullptr) {
        provider = new TC_TimeProvider();  // deliberately never deleted (see the header)
        providerInstance.store(provider, std::memory_order_release);
    }
    return provider;
}

void TC_TimeProvider::start() {
    std::lock_guard<std::mutex> lock(paceMutex_);
    stopRequested_ = false;
    if (!threadAlive_) {
        std::thread(&TC_TimeProvider::run, this).detach();
        threadAlive_ = true;
    }
    refreshing_.store(true, std::memory_order_release);
}

void TC_TimeProvider::terminate() {
    std::lock_guard<std::mutex> lock(paceMutex_);
    stopRequested_ = true;
    refreshing_.store(false, std::memory_order_release);
    paceSignal_.notify_all();
}

bool TC_TimeProvider::isRefreshing() const { return refreshing_.load(std::memory_order_acquire); }

bool TC_TimeProvider::isThreadAlive() const {
    std::lock_guard<std::mutex> lock(paceMutex_);
    return threadAlive_;
}

int64_t TC_TimeProvider::getNowSeconds() const {
    const int32_t slot = currentSlot_.load(std::memory_order_acquire);
    const int64_t micros = slotMicroseconds_[slot].load(std::memory_order_relaxed);
    return TC_TimeOfDay::fromMicroseconds(micros).seconds;
}

int64_t TC_TimeProvider::getNowMs() const { return TC_TimeUtil::nowMs(); }

void TC_TimeProvider::refreshSpareSlot() {
    const int32_t spare = 1 - currentSlot_.load(std::memory_order_relaxed);
    slotMicroseconds_[spare].store(platform::wallClockMicroseconds(), std::memory_order_relaxed);
    currentSlot_.store(spare, std::memory_order_release);
}

void TC_TimeProvider::run() {
    // The stop flag is cleared by start(), under the mutex, never here: a terminate that comes
    // before this thread gets going must not be lost.
    const std::chrono::milliseconds interval(refreshIntervalMs_);
    std::unique_lock<std::mutex> lock(paceMutex_);
    while (!stopRequested_) {
        lock.unlock();
        refreshSpareSlot();
        lock.lock();
        // wait_for measures the interval on the steady clock, so wall-clock jumps do not stall it.
        paceSignal_.wait_for(lock, interval, [this] { return stopRequested_; });
    }
    threadAlive_ = false;
}

}  // namespace sdkzif
