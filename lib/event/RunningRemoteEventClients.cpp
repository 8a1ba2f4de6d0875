/*
 * Keeps a process-wide map from client address to weak reference. add registers the exit-time stop
 * once, and remove erases by address. stopAllAtExit copies the references under the lock, then
 * stops each client that is still alive outside it.
 */
#include "event/RunningRemoteEventClients.h"

#include <cstdlib>
#include <vector>

#include "event/RemoteEventClient.h"

namespace ryn {

void RunningRemoteEventClients::add(const std::shared_ptr<RemoteEventClient>& client) {
    static std::once_flag exitStopRegistered;
    // call_once makes the atexit registration happen exactly once, even when several first adds
    // run at the same time.
    std::call_once(exitStopRegistered, [] { std::atexit(&RunningRemoteEventClients::stopAllAtExit); });
    Registry& running = registry();
    std::lock_guard<std::mutex> lock(running.mutex);
    // Keyed by address: adding the same client again overwrites its entry instead of adding a
    // second one.
    running.clients[client.get()] = client;
}

void RunningRemoteEventClients::remove(const RemoteEventClient* client) {
    Registry& running = registry();
    std::lock_guard<std::mutex> lock(running.mutex);
    running.clients.erase(client);
}

RunningRemoteEventClients::Registry& RunningRemoteEventClients::registry() {
    static Registry* running = new Registry();
    return *running;
}

void RunningRemoteEventClients::stopAllAtExit() {
    std::vector<std::weak_ptr<RemoteEventClient>> clients;
    {
        Registry& running = registry();
        std::lock_guard<std::mutex> lock(running.mutex);
        // Copying the weak references lets the lock be released before any stop runs.
        for (const auto& entry : running.clients) clients.push_back(entry.second);
    }
    // Outside the registry's lock: stop takes it to leave the registry. A client that is being
    // destroyed meanwhile stops itself.
    for (const std::weak_ptr<RemoteEventClient>& weak : clients) {
        // A reference that no longer locks belongs to a client already destroyed, and it is
        // skipped.
        if (const std::shared_ptr<RemoteEventClient> client = weak.lock()) client->stop();
    }
}

}  // namespace ryn
