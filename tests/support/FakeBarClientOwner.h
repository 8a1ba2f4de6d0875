#pragma once
// A stand-in for the bar-host client's owner: it hands out pools, trade markets and required bar
// intervals that a test sets, and the engine (RecordingEngine) that a test gives it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "strategy/data/BarClientOwner.h"
#include "support/RecordingEngine.h"
#include "strategy/store/KBarKey.h"

namespace kolvex3test {

class FakeBarClientOwner : public ryn::BarClientOwner {
public:
    std::shared_ptr<ryn::StrategyEngineLink> getStrategyProxy() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _engine;
    }
    std::vector<std::string> getPoolTradeMarkets() override { return poolTradeMarkets; }
    std::vector<std::string> getPreparationSymbols() override { return poolSymbols; }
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
