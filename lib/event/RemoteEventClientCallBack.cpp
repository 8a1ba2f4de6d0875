/*
 * Forwards each connection callback to the client by locking the weak reference for the length of
 * the call. When the client is already gone, the lock yields null and the call is dropped without
 * effect.
 */
#include "event/RemoteEventClientCallBack.h"

#include <utility>

#include "event/RemoteEventClient.h"

namespace ryn {

RemoteEventClientCallBack::RemoteEventClientCallBack(std::weak_ptr<RemoteEventClient> client)
    : _client(std::move(client)) {}

RemoteEventClientCallBack::~RemoteEventClientCallBack() = default;

void RemoteEventClientCallBack::onSucc(const std::string& packet) {
    // The shared pointer held in the condition keeps the client alive until its onSucc returns,
    // even if the owner drops its last reference meanwhile.
    if (const std::shared_ptr<RemoteEventClient> client = _client.lock()) client->onSucc(packet);
}

void RemoteEventClientCallBack::onFailed(int32_t code, const std::string& text) {
    if (const std::shared_ptr<RemoteEventClient> client = _client.lock()) client->onFailed(code, text);
}

void RemoteEventClientCallBack::onConnected() {
    if (const std::shared_ptr<RemoteEventClient> client = _client.lock()) client->onConnected();
}

void RemoteEventClientCallBack::onClose() {
    if (const std::shared_ptr<RemoteEventClient> client = _client.lock()) client->onClose();
}

}  // namespace ryn
