#include "util/platform/InterruptWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace sdkzif {
namespace platform {
namespace {

// The process's one interrupt eventfd. It is made on first use and never closed, so that a
// handler running on another thread can never write to a descriptor that was closed (and
// perhaps reused) under it. -1 until made.
std::atomic<int> interruptFd{-1};
std::atomic<bool> stopRequested{false};
std::once_flag interruptFdMade;

void onInterrupt(int) {
    const int savedErrno = errno;
    const int fd = interruptFd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = write(fd, &one, sizeof one);
        static_cast<void>(written);  // a full counter already wakes the watcher
    }
    errno = savedErrno;
}

int sharedEventFd() {
    std::call_once(interruptFdMade, [] {
        const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "eventfd");
        }
        interruptFd.store(fd);
    });
    return interruptFd.load();
}

// Takes whatever count is pending: the number of writes since the last drain, 0 when none.
uint64_t drain(int fd) {
    uint64_t count = 0;
    return read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) ? count : 0;
}

void wake(int fd) {
    const uint64_t one = 1;
    const ssize_t written = write(fd, &one, sizeof one);
    static_cast<void>(written);
}

}  // namespace

InterruptWatcher::~InterruptWatcher() { disarm(); }

void InterruptWatcher::arm(Reaction reaction) {
    std::lock_guard<std::mutex> lock(_mutex);
    _reaction = std::move(reaction);
    if (_armed) {
        return;
    }
    const int fd = sharedEventFd();
    drain(fd);  // a wake-up left over from an earlier run
    stopRequested.store(false);
    _thread = std::thread(&InterruptWatcher::watch, this, fd);
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &_previous) != 0) {
        const int error = errno;
        stopRequested.store(true);
        wake(fd);
        _thread.join();
        throw std::system_error(error, std::generic_category(), "sigaction(SIGINT)");
    }
    _eventFd = fd;
    _armed = true;
}

void InterruptWatcher::disarm() {
    std::thread watcher;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_armed) {
            return;
        }
        restoreHandler();
        stopRequested.store(true);
        wake(_eventFd);
        watcher = std::move(_thread);
        _armed = false;
    }
    // Joined outside the lock: the watcher takes it to read the reaction.
    watcher.join();
}

bool InterruptWatcher::isArmed() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _armed;
}

void InterruptWatcher::restoreHandler() { sigaction(SIGINT, &_previous, nullptr); }

// Waits for a person to press Ctrl-C, or for disarm.
void InterruptWatcher::watch(int eventFd) {
    for (;;) {
        pollfd readable{eventFd, POLLIN, 0};
        if (poll(&readable, 1, -1) < 0 && errno != EINTR) {
            return;
        }
        const uint64_t interrupts = drain(eventFd);
        if (interrupts == 0) {
            continue;
        }
        if (stopRequested.load()) {
            return;
        }
        Reaction reaction;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            reaction = _reaction;
        }
        // Ctrl-Cs that came while the watcher was busy are counted together: each gets its call,
        // so that a second one pressed quickly is not lost.
        for (uint64_t interrupt = 0; reaction && interrupt < interrupts; ++interrupt) {
            reaction();
        }
    }
}

}  // namespace platform
}  // namespace sdkzif
