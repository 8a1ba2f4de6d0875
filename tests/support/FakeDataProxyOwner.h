#pragma once
// A stand-in for the data-host client's owner: it hands out the engine and the symbol pool that a
// test sets. The engine (RecordingEngine) records the exits and custom messages it is asked for.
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
    std::vector<std::string> getAllPoolSymbols() override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _poolSymbols;
    }

    void setEngine(std::shared_ptr<ryn::StrategyEngineLink> engine) {
        std::lock_guard<std::mutex> lock(_mutex);
        _engine = std::move(engine);
    }
    void setPoolSymbols(std::vector<std::string> symbols) {
        std::lock_guard<std::mutex> lock(_mutex);
        _poolSymbols = std::move(symbols);
    }

private:
    mutable std::mutex _mutex;
    std::shared_ptr<ryn::StrategyEngineLink> _engine;
    std::vector<std::string> _poolSymbols;
};

}  // namespace kolvex3test
