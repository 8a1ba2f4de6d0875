/*
 * Forwards registrations and waits to a poller handle made by a factory, native epoll by default,
 * and keeps the ready-event array that wait fills and get reads. Until create runs, and after
 * close, every control call and wait fail with EBADF.
 */
#include "util/net/TC_Poller.h"

#include <cerrno>

#include "util/net/EpollPoller.h"
#include "util/platform/SocketLastError.h"

namespace sdkzif {

TC_Poller::TC_Poller()
    : TC_Poller([](int32_t size) -> std::unique_ptr<TC_PollerBackend> {
          return EpollPoller::create(size);
      }) {}

TC_Poller::TC_Poller(BackendFactory factory) : factory_(std::move(factory)) {}

TC_Poller::~TC_Poller() = default;

void TC_Poller::create(int32_t size) {
    // The old handle is destroyed before the factory runs, so two handles never exist at once.
    handle_.reset();
    handle_ = factory_(size);
    events_.reset(new TC_PollerEvent[CAPACITY]);
}

int32_t TC_Poller::add(int32_t fd, uint64_t userWord, uint32_t events) {
    return control(POLLER_CTL_ADD, fd, userWord, events);
}

int32_t TC_Poller::mod(int32_t fd, uint64_t userWord, uint32_t events) {
    return control(POLLER_CTL_MOD, fd, userWord, events);
}

int32_t TC_Poller::del(int32_t fd, uint64_t userWord, uint32_t events) {
    return control(POLLER_CTL_DEL, fd, userWord, events);
}

int32_t TC_Poller::control(int32_t op, int32_t fd, uint64_t userWord, uint32_t events) {
    if (!handle_) {
        platform::setLastSocketError(EBADF);
        return -1;
    }
    return handle_->control(op, fd, events, userWord);
}

int32_t TC_Poller::wait(int32_t timeoutMs) {
    if (!handle_ || !events_) {
        platform::setLastSocketError(EBADF);
        return -1;
    }
    return handle_->wait(events_.get(), CAPACITY, timeoutMs);
}

// No bounds check: i must be below the count the last wait returned.
TC_PollerEvent& TC_Poller::get(int32_t i) { return events_[i]; }

void TC_Poller::close() { handle_.reset(); }

}  // namespace sdkzif
