#pragma once
// Ctrl-C turned into an ordinary call on an ordinary thread (stands in for the console control
// handler). A signal handler may only do async-signal-safe work, so the SIGINT handler installed
// here does nothing but write to an eventfd; a watcher thread reads it and calls the reaction,
// where locks and allocation are allowed. While armed the watcher replaces whatever SIGINT
// handler was installed before (the interpreter's, say); disarming puts that one back.
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace sdkzif {
namespace platform {

class InterruptWatcher {
public:
    using Reaction = std::function<void()>;

    InterruptWatcher() = default;
    // Disarms.
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // Installs the SIGINT handler and starts the watcher thread, which calls `reaction` once per
    // Ctrl-C. Arming an armed watcher replaces the reaction only. Throws std::system_error when
    // the eventfd, the thread or the handler cannot be had (nothing is left installed then).
    // Only one watcher in the process may be armed at a time.
    void arm(Reaction reaction);
    // Restores the previous SIGINT handler and stops the watcher thread; nothing when not armed.
    // Never call it from the reaction itself.
    void disarm();
    bool isArmed() const;

private:
    void watch(int eventFd);
    void restoreHandler();

    mutable std::mutex _mutex;
    Reaction _reaction;
    std::thread _thread;
    int _eventFd = -1;
    bool _armed = false;
    struct sigaction _previous {};
};

}  // namespace platform
}  // namespace sdkzif
