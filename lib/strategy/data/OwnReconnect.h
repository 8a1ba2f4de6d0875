#pragma once
// A reconnect that a data client forces on its own connection, and the mark by which its close
// handler tells the close this causes from a lost connection (which ends a back-test).
#include <atomic>
#include <memory>

#include "event/RemoteEventClient.h"

namespace ryn {

// Forces `client` (none: nothing) to reconnect and marks in `ownClose` that the close this
// causes is the caller's own; the close handler takes the mark back. The mark is set only when
// a close follows: one left behind would hide the next real close.
void forceOwnReconnect(const std::shared_ptr<RemoteEventClient>& client, std::atomic<bool>& ownClose);

}  // namespace ryn
