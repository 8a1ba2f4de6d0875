#pragma once
// Stand-ins for the bar-host client's owner and for the engine behind it: the owner hands out
// pools, trade markets and required bar intervals that a test sets, and the engine records the
// exits and custom messages it is asked for.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "strategy/data/BarClientOwner.h"
#include "strategy/store/KBarKey.h"

namespace kolvex3test {

class RecordingEngine : public ryn::StrategyEngineLink {
public:
    explicit RecordingEngine(int32_t tradeDate = 0) : _tradeDate(tradeDate) {}

    void exitStrategy(int32_t code, bool immediately) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _exits.emplace_back(code, immediately);
    }
    void sendCustomMsg(const std::string& text, int32_t type) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _messages.emplace_back(text, type);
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

private:
    const int32_t _tradeDate;
    mutable std::mutex _mutex;
    std::vector<std::pair<int32_t, bool>> _exits;
    std::vector<std::pair<std::string, int32_t>> _messages;
};

class FakeBarClientOwner : public ryn::BarClientOwner {
public:
    std::shared_ptr<ryn::StrategyEngineLink> getStrategyProxy() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _engine;
    }
    std::vector<std::string> getPoolTradeMarkets() override { return poolTradeMarkets; }
    std::vector<std::string> getAllPoolSymbols() override { return poolSymbols; }
    std::vector<std::string> getTradeMarkets() override { return tradeMarkets; }
    std::vector<algo::BarInterval> getRequireBars() override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requireBars;
    }
    // Keeps the larger count of a known interval, else appends it; sorted by span.
    void addBarInterval(int32_t barType, int32_t interval, int32_t count) override {
        std::lock_guard<std::mutex> lock(_mutex);
        for (algo::BarInterval& known : _requireBars) {
            if (known.barType == barType && known.interval == interval) {
                known.prepareTradeDate = std::max(known.prepareTradeDate, count);
                return;
            }
        }
        algo::BarInterval added;
        added.barType = barType;
        added.interval = interval;
        added.prepareTradeDate = count;
        _requireBars.push_back(added);
        std::stable_sort(_requireBars.begin(), _requireBars.end(),
                         [](const algo::BarInterval& left, const algo::BarInterval& right) {
                             return ryn::KBarSpan::seconds(left.barType, left.interval) <
                                    ryn::KBarSpan::seconds(right.barType, right.interval);
                         });
    }

    void setEngine(std::shared_ptr<ryn::StrategyEngineLink> engine) {
        std::lock_guard<std::mutex> lock(_mutex);
        _engine = std::move(engine);
    }

    // Set before the client uses them.
    std::vector<std::string> poolTradeMarkets;
    std::vector<std::string> poolSymbols;
    std::vector<std::string> tradeMarkets;

private:
    mutable std::mutex _mutex;
    std::shared_ptr<ryn::StrategyEngineLink> _engine;
    std::vector<algo::BarInterval> _requireBars;
};

}  // namespace kolvex3test
