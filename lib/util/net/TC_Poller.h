#pragma once
// The readiness poller of the I/O core: owns the poller handle (see TC_PollerBackend for the
// contract it meets) and the array of ready events the I/O thread reads after each wait.
// add, mod and del may be called from any thread; wait and get only from the waiting thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "util/net/TC_PollerBackend.h"
#include "util/net/TC_PollerEvent.h"

namespace sdkzif {

class TC_Poller {
public:
    // Makes the poller handle; the argument is the size given to create.
    using BackendFactory = std::function<std::unique_ptr<TC_PollerBackend>(int32_t size)>;

    static constexpr int32_t CAPACITY = 1024;

    // Native epoll.
    TC_Poller();
    // Another poller handle, such as the completion-port emulation.
    explicit TC_Poller(BackendFactory factory);
    ~TC_Poller();

    TC_Poller(const TC_Poller&) = delete;
    TC_Poller& operator=(const TC_Poller&) = delete;

    // Creates the handle (replacing any earlier one) and the array of CAPACITY events.
    void create(int32_t size);

    // The control operations; 0, or -1 (also while there is no handle).
    int32_t add(int32_t fd, uint64_t userWord, uint32_t events);
    int32_t mod(int32_t fd, uint64_t userWord, uint32_t events);
    int32_t del(int32_t fd, uint64_t userWord = 0, uint32_t events = 0);

    // Number of ready events now in the array, 0 on time-out, negative on failure.
    int32_t wait(int32_t timeoutMs);
    TC_PollerEvent& get(int32_t i);

    // Releases the handle.
    void close();

    static bool isError(const TC_PollerEvent& event) {
        return (event.events & (POLLER_ERR | POLLER_HUP)) != 0;
    }
    static bool isReadable(const TC_PollerEvent& event) { return (event.events & POLLER_IN) != 0; }
    static bool isWritable(const TC_PollerEvent& event) { return (event.events & POLLER_OUT) != 0; }
    // The high or the low 32 bits of the event's user word.
    static uint32_t getDataHalf(const TC_PollerEvent& event, bool high) {
        return high ? static_cast<uint32_t>(event.data >> 32) : static_cast<uint32_t>(event.data);
    }

private:
    int32_t control(int32_t op, int32_t fd, uint64_t userWord, uint32_t events);

    BackendFactory factory_;
    std::unique_ptr<TC_PollerBackend> handle_;
    std::unique_ptr<TC_PollerEvent[]> events_;
};

}  // namespace sdkzif
