#pragma once
// A C++ strategy for the engine's tests: a concrete engine whose callbacks record what they were
// given, in order, so that tests can look at what reached the strategy without Python. A test
// registers `recordEvent` as the handler of the ids it pushes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "strategy/engine/StrategyProxy.h"

namespace kolvex3test {

class RecordingStrategy : public ryn::StrategyProxy {
public:
    // The engine's threads end before this object's members and callbacks go.
    ~RecordingStrategy() override { stopCallersBeforeDestruction(); }

    // A handler for any id: records the event.
    void recordEvent(const ryn::EventPtr& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        if (onEvent_) onEvent_(event);
    }
    // Registers recordEvent for the id.
    void recordEventsOf(int32_t eventId) { regHandler(eventId, static_cast<Handler>(&RecordingStrategy::recordEvent)); }
    // Runs inside recordEvent, on the loop's thread, after the event was recorded.
    void setOnEvent(std::function<void(const ryn::EventPtr&)> action) { onEvent_ = std::move(action); }

    std::vector<ryn::EventPtr> recordedEvents() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<algo::ExternalStrategyExit> exits() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return exits_;
    }
    int32_t terminateCount() const { return terminateCount_.load(); }

    int32_t onInit() override { return call("onInit", initResult_); }
    void setInitResult(int32_t result) { initResult_ = result; }
    void onInitialize() override { call("onInitialize"); }
    void onTerminate() override {
        ++terminateCount_;
        call("onTerminate");
    }
    void onProcessQuote(const algo::Quote& quote) override { call("onProcessQuote " + quote.symbol); }
    void onProcessFirstQuote(const algo::Quote& quote) override { call("onProcessFirstQuote " + quote.symbol); }
    void onProcessKBar(const algo::KBar& bar) override { call("onProcessKBar " + bar.symbol); }
    void onProcessQuoteGroupEnd(int64_t groupTimeMs, const std::string& analyzerName) override {
        call("onProcessQuoteGroupEnd " + std::to_string(groupTimeMs) + " " + analyzerName);
    }
    int32_t onProcessLocalTimerEvent(const algo::AnalyzerTimer&) override { return call("onProcessLocalTimerEvent"); }
    int32_t onOrderUpdate(const ryn::RynOrderUpdate& update) override { return call("onOrderUpdate " + update.symbol); }
    void onStrategyExit(const algo::ExternalStrategyExit& exitInfo) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            exits_.push_back(exitInfo);
        }
        call("onStrategyExit " + std::to_string(exitInfo.code));
    }
    void onBeforeMarketOpen(int32_t tradeDate) override { call("onBeforeMarketOpen " + std::to_string(tradeDate)); }

protected:
    int32_t call(const std::string& text, int32_t result = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ryn::EventPtr> events_;
    std::vector<std::string> calls_;
    std::vector<algo::ExternalStrategyExit> exits_;
    std::function<void(const ryn::EventPtr&)> onEvent_;
    std::atomic<int32_t> terminateCount_{0};
    int32_t initResult_ = 0;
};

}  // namespace kolvex3test
