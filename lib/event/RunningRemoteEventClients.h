#pragma once
// The event clients that are running, so that process exit stops them while the I/O core still
// lives. The core is a singleton destroyed by an exit-time function; a client held by a static,
// or by anything else still alive when the exit-time functions run, would otherwise stop after
// the core is gone: its heartbeat thread would send through the destroyed core, and its stop
// would ask the dead singleton for itself (an exception inside a destructor).
#include <map>
#include <memory>
#include <mutex>

namespace ryn {

class RemoteEventClient;

class RunningRemoteEventClients {
public:
    // Called by init once the I/O core exists. The first call registers the exit-time stop: being
    // registered after the core's own exit-time destruction, it runs before it.
    static void add(const std::shared_ptr<RemoteEventClient>& client);
    // Called by stop.
    static void remove(const RemoteEventClient* client);

private:
    struct Registry {
        std::mutex mutex;
        std::map<const RemoteEventClient*, std::weak_ptr<RemoteEventClient>> clients;
    };

    // Made on first use and never destroyed, so it serves whatever the order of exit.
    static Registry& registry();
    // Stops every client still running (each stop takes it out of the registry).
    static void stopAllAtExit();
};

}  // namespace ryn
