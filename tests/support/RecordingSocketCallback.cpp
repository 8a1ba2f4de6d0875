/*
 * Records every socket callback under one mutex and notifies one condition variable, so the
 * waitFor methods can block until a count is reached or the timeout passes. calls keeps every
 * callback in order as a short label; packets, failures and the connect count keep the details.
 * Actions set with setOnConnected and setOnClose run on the callback's thread, without the lock.
 */
#include "support/RecordingSocketCallback.h"

namespace kolvex3test {

void RecordingSocketCallback::onSucc(const std::string& packet) {
    std::lock_guard<std::mutex> lock(_mutex);
    _packets.push_back(packet);
    // Packets of up to 32 bytes appear in the label as they are; a 40-byte one appears as "packet
    // 40 bytes".
    _calls.push_back("packet " + (packet.size() <= 32 ? packet : std::to_string(packet.size()) + " bytes"));
    _changed.notify_all();
}

void RecordingSocketCallback::onFailed(int32_t code, const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failures.push_back({code, text});
    _calls.push_back("failed " + std::to_string(code));
    _changed.notify_all();
}

void RecordingSocketCallback::onConnected() {
    // The action runs before the call is recorded, so a test that waits for the connect also
    // sees what the action did.
    runAction(_onConnectedAction);
    // The label is recorded before the count goes up, so a test woken by waitForConnected already
    // finds "connected" in calls.
    record("connected");
    std::lock_guard<std::mutex> lock(_mutex);
    ++_connected;
    _changed.notify_all();
}

void RecordingSocketCallback::onClose() {
    // The close action runs before "close" is recorded, as with connect.
    runAction(_onCloseAction);
    record("close");
}

void RecordingSocketCallback::runAction(const std::function<void()>& setAction) {
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(_mutex);  // a copy: the action runs without the lock
        action = setAction;
    }
    if (action) {
        action();
    }
}

void RecordingSocketCallback::setOnConnected(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(_mutex);
    _onConnectedAction = std::move(action);
}

void RecordingSocketCallback::setOnClose(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(_mutex);
    _onCloseAction = std::move(action);
}

void RecordingSocketCallback::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
    _changed.notify_all();
}

std::vector<std::string> RecordingSocketCallback::calls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
}

std::vector<std::string> RecordingSocketCallback::packets() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _packets;
}

std::vector<RecordingSocketCallback::Failure> RecordingSocketCallback::failures() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _failures;
}

int32_t RecordingSocketCallback::connectedCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _connected;
}

// The predicate is checked under the lock with ">=", so packets that came before the call count
// too; the result is false when the count is not reached within the timeout.
bool RecordingSocketCallback::waitForPackets(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _packets.size() >= count; });
}

bool RecordingSocketCallback::waitForFailures(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _failures.size() >= count; });
}

bool RecordingSocketCallback::waitForConnected(int32_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _connected >= count; });
}

}  // namespace kolvex3test
