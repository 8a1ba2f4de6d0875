#pragma once
// A stand-in for the data-host client's owner: it hands out the engine, the symbol pool, the
// prepare count and the data-interface mode that a test sets. The engine (RecordingEngine)
// records the exits and custom messages it is asked for.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "strategy/data/DataProxyOwner.h"
#include "support/RecordingEngine.h"

namespace kolvex3test {

class FakeDataProxyOwner : public ryn::DataProxyOwner {
public:
    std::shared_ptr<ryn::StrategyEngineLink> getStrategyProxy() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _engine;
    }
    std::vector<std::string> getPreparationSymbols() override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _poolSymbols;
    }
    std::vector<std::string> getPoolTradeMarkets() override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _poolTradeMarkets;
    }
    int32_t getPrepareCount() override { return _prepareCount.load(); }
    bool isDataInterfaceMode() const override { return _dataInterfaceMode.load(); }

    void setEngine(std::shared_ptr<ryn::StrategyEngineLink> engine) {
        std::lock_guard<std::mutex> lock(_mutex);
        _engine = std::move(engine);
    }
    void setPoolSymbols(std::vector<std::string> symbols, std::vector<std::string> tradeMarkets = {"CS"}) {
        std::lock_guard<std::mutex> lock(_mutex);
        _poolSymbols = std::move(symbols);
        _poolTradeMarkets = std::move(tradeMarkets);
    }
    void setPrepareCount(int32_t count) { _prepareCount.store(count); }
    void setDataInterfaceMode(bool on) { _dataInterfaceMode.store(on); }

private:
    mutable std::mutex _mutex;
    std::shared_ptr<ryn::StrategyEngineLink> _engine;
    std::vector<std::string> _poolSymbols;
    std::vector<std::string> _poolTradeMarkets;
    std::atomic<int32_t> _prepareCount{1};
    std::atomic<bool> _dataInterfaceMode{false};
};

}  // namespace kolvex3test
