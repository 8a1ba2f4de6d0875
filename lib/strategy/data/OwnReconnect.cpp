#include "strategy/data/OwnReconnect.h"

namespace ryn {

void forceOwnReconnect(const std::shared_ptr<RemoteEventClient>& client, std::atomic<bool>& ownClose) {
    if (!client) return;
    // Set before the request: the close may reach the handler before forceReconnect returns.
    ownClose.store(true);
    // Not connected: no close follows, and nothing would take the mark back.
    if (!client->forceReconnect()) ownClose.store(false);
}

}  // namespace ryn
