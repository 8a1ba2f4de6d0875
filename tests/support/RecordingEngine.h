#pragma once
// A stand-in for the strategy engine as the market-data services see it: it records the exits
// and custom messages it is asked for, and lets a test wait for them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "strategy/data/StrategyEngineLink.h"

namespace kolvex3test {

class RecordingEngine : public ryn::StrategyEngineLink {
public:
    explicit RecordingEngine(int32_t tradeDate = 0) : _tradeDate(tradeDate) {}

    void exitStrategy(int32_t code, bool immediately) override {
        std::function<void(std::size_t)> reaction;
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _exits.emplace_back(code, immediately);
            count = _exits.size();
            reaction = _onExit;
            _changed.notify_all();
        }
        // Outside the lock: the reaction may call back into the services that asked.
        if (reaction) reaction(count);
    }
    // Runs on the asking thread after each exit is recorded, with the number recorded so far:
    // lets a test act at a given exit before the asker goes on, instead of racing it.
    void setOnExit(std::function<void(std::size_t exitCount)> reaction) {
        std::lock_guard<std::mutex> lock(_mutex);
        _onExit = std::move(reaction);
    }
    void sendCustomMsg(const std::string& text, int32_t type) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _messages.emplace_back(text, type);
        _changed.notify_all();
    }
    int32_t getTradeDate() const override { return _tradeDate; }

    std::vector<std::pair<int32_t, bool>> exits() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _exits;
    }
    std::vector<std::pair<std::string, int32_t>> messages() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _messages;
    }
    // True once an exit was asked for; false when none came within the timeout.
    bool waitForExit(std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, [&] { return !_exits.empty(); });
    }

private:
    const int32_t _tradeDate;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<std::pair<int32_t, bool>> _exits;
    std::vector<std::pair<std::string, int32_t>> _messages;
    std::function<void(std::size_t)> _onExit;
};

}  // namespace kolvex3test
