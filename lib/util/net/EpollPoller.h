#pragma once
// The readiness poller on Linux's native epoll.
//
// Every registration is edge-triggered in both directions (EPOLLET added to the asked events):
// output readiness then comes once per add or modify, as the I/O core expects, and input once
// per arrival (the core always reads until it would block). One-shot registration is not used:
// it would also silence input after the first event.
#include <sys/epoll.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "util/net/TC_PollerBackend.h"

namespace sdkzif {

class EpollPoller final : public TC_PollerBackend {
public:
    // A new epoll instance (close-on-exec); null when the system refuses one (the last socket
    // error tells why). `size` is not used, as by epoll_create1.
    static std::unique_ptr<EpollPoller> create(int32_t size);

    ~EpollPoller() override;

    int32_t control(int32_t op, int32_t fd, uint32_t events, uint64_t userWord) override;
    int32_t wait(TC_PollerEvent* events, int32_t capacity, int32_t timeoutMs) override;

private:
    explicit EpollPoller(int32_t epollFd);

    int32_t epollFd_;
    // The kernel's form of the ready events, converted into the caller's array after each wait.
    // Only the waiting thread touches it.
    std::vector<epoll_event> kernelEvents_;
};

}  // namespace sdkzif
