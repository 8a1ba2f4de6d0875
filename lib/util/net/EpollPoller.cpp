/*
 * Wraps a Linux epoll instance behind the TC_PollerBackend calls. create makes the instance.
 * control adds, modifies or removes a descriptor with the caller's bits plus edge-triggering and a
 * 64-bit user word. wait copies the ready events into the caller's array. Every call records its
 * outcome in the platform's last socket error, 0 on success. The poller's event bits are checked
 * at compile time to equal epoll's, so they pass through unconverted in both directions.
 */
#include "util/net/EpollPoller.h"

#include <unistd.h>

#include <cerrno>

#include "util/platform/SocketLastError.h"

namespace sdkzif {

constexpr bool sameBit(uint32_t ours, uint32_t kernels) { return ours == kernels; }

// Fails the build if any poller bit differs from epoll's, since control and wait copy event bits
// without translating them.
static_assert(sameBit(POLLER_IN, EPOLLIN) && sameBit(POLLER_OUT, EPOLLOUT) &&
                  sameBit(POLLER_ERR, EPOLLERR) && sameBit(POLLER_HUP, EPOLLHUP) &&
                  sameBit(POLLER_RDNORM, EPOLLRDNORM) && sameBit(POLLER_RDBAND, EPOLLRDBAND) &&
                  sameBit(POLLER_WRNORM, EPOLLWRNORM) && sameBit(POLLER_WRBAND, EPOLLWRBAND) &&
                  sameBit(POLLER_RDHUP, EPOLLRDHUP),
              "the poller's event bits are epoll's own values");

namespace {

// Unknown operations map to -1, which control turns into EINVAL before any call to the kernel.
int32_t kernelOperation(int32_t op) {
    switch (op) {
        case POLLER_CTL_ADD: return EPOLL_CTL_ADD;
        case POLLER_CTL_MOD: return EPOLL_CTL_MOD;
        case POLLER_CTL_DEL: return EPOLL_CTL_DEL;
        default: return -1;
    }
}

}  // namespace

std::unique_ptr<EpollPoller> EpollPoller::create(int32_t /*size*/) {
    const int32_t fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (fd < 0) {
        platform::setLastSocketError(errno);
        return nullptr;
    }
    // Success clears any error left by an earlier call, so callers may read the last error after
    // every create.
    platform::setLastSocketError(0);
    return std::unique_ptr<EpollPoller>(new EpollPoller(fd));
}

EpollPoller::EpollPoller(int32_t epollFd) : epollFd_(epollFd) {}

EpollPoller::~EpollPoller() { ::close(epollFd_); }

int32_t EpollPoller::control(int32_t op, int32_t fd, uint32_t events, uint64_t userWord) {
    const int32_t kernelOp = kernelOperation(op);
    if (kernelOp < 0) {
        platform::setLastSocketError(EINVAL);
        return -1;
    }
    epoll_event event{};
    // EPOLLET is added to every registration, so a caller cannot ask for level-triggered readiness
    // through this backend.
    event.events = events | EPOLLET;
    event.data.u64 = userWord;
    const int32_t result = ::epoll_ctl(epollFd_, kernelOp, fd, &event);
    platform::setLastSocketError(result < 0 ? errno : 0);
    return result < 0 ? -1 : 0;
}

int32_t EpollPoller::wait(TC_PollerEvent* events, int32_t capacity, int32_t timeoutMs) {
    if (events == nullptr || capacity <= 0) {
        platform::setLastSocketError(EINVAL);
        return -1;
    }
    // The buffer only grows: a wait with capacity 16 after one with 64 reuses the 64-entry buffer.
    if (kernelEvents_.size() < static_cast<size_t>(capacity)) kernelEvents_.resize(capacity);
    const int32_t count = ::epoll_wait(epollFd_, kernelEvents_.data(), capacity, timeoutMs);
    if (count < 0) {
        // A signal cut the wait short: an early time-out, which the contract allows.
        if (errno == EINTR) return 0;
        platform::setLastSocketError(errno);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        events[i].events = kernelEvents_[i].events;
        events[i].data = kernelEvents_[i].data.u64;
    }
    return count;
}

}  // namespace sdkzif
