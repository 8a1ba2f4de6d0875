#pragma once
// A connection callback for the transport's tests: records, in order, every call the I/O thread
// makes ("connected", "close", "failed <code>", "packet <bytes>") and lets a test wait for them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "util/net/TC_SocketAsync.h"

namespace kolvex3test {

class RecordingSocketCallback : public sdkzif::TC_SocketAsync::RequestCallback {
public:
    struct Failure {
        int32_t code;
        std::string text;
    };

    void onSucc(const std::string& packet) override;
    void onFailed(int32_t code, const std::string& text) override;
    void onConnected() override;
    void onClose() override;

    // Runs inside onConnected, on the I/O thread (for example to send from the callback).
    void setOnConnected(std::function<void()> action);
    // Runs inside onClose, on the I/O thread (for example to remove the connection there).
    void setOnClose(std::function<void()> action);

    std::vector<std::string> calls() const;
    std::vector<std::string> packets() const;
    std::vector<Failure> failures() const;
    int32_t connectedCount() const;

    bool waitForPackets(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForFailures(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForConnected(int32_t count, std::chrono::milliseconds timeout) const;

private:
    void record(const std::string& call);
    // Runs a copy of the action set through setOnConnected or setOnClose, if any.
    void runAction(const std::function<void()>& setAction);

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<std::string> _calls;
    std::vector<std::string> _packets;
    std::vector<Failure> _failures;
    int32_t _connected = 0;
    std::function<void()> _onConnectedAction;
    std::function<void()> _onCloseAction;
};

}  // namespace kolvex3test
