// The trade-date switch on the market-dynamic event: the date and, in a back-test, the clock
// move with every such event; before the open of a match date the focus sets are emptied, the
// strategy chooses its symbols for the day and the end of its focus list is announced.
#include <gtest/gtest.h>

#include "common/Clock.h"
#include "event/EventFactory.h"
#include "peers/FixtureData.h"
#include "records/algo/MarketDynamicInfo.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test {
namespace {

constexpr int32_t MARKET_DYNAMIC_EVENT_ID = 1509;
constexpr int32_t BEFORE_OPEN = 2;
constexpr int32_t OPEN = 3;

ryn::EventPtr marketDynamic(int32_t tradeDate, int32_t mst, int64_t timeStamp) {
    const ryn::EventPtr event = ryn::createEvent(MARKET_DYNAMIC_EVENT_ID);
    algo::MarketDynamicInfo& info = event->getObject<algo::MarketDynamicInfo>();
    info.tradeDate = tradeDate;
    info.mst = mst;
    info.timeStamp = timeStamp;
    return event;
}

TEST(StrategyProxyTradeDate, OnlyTheBeforeOpenStateStartsADayForTheStrategy) {
    const EngineTestProcess engineProcess;
    FixtureData::standard().loadStores();
    ryn::StaticConfigManager::getInstance()->setInstanceId("SWITCHBI");
    struct Case {
        int32_t mst;
        int32_t tradeDate;
        int64_t timeStamp;
        std::vector<std::string> calls;
        bool focusCleared;
    };
    const Case cases[] = {
        {OPEN, 20190103, 1546477200000, {}, false},
        {BEFORE_OPEN, 20190104, 1546563000000, {"onBeforeMarketOpen 20190104"}, true},
    };
    const std::string focused = fixture::stockSymbols().front();
    for (const Case& each : cases) {
        ryn::DataManager::resetInstance();
        const auto dataManager = ryn::DataManager::getInstance();
        dataManager->setFocusSymbols("main", {focused});
        auto engine = std::make_shared<RecordingStrategy>();
        engine->processMarketDynmaic(marketDynamic(each.tradeDate, each.mst, each.timeStamp));
        EXPECT_EQ(engine->getTradeDate(), each.tradeDate) << each.mst;
        EXPECT_EQ(ryn::Clock::getInstance()->latestEventTime.load(), each.timeStamp) << each.mst;
        EXPECT_EQ(engine->calls(), each.calls) << each.mst;
        EXPECT_EQ(dataManager->isFocusSymbol("main", focused), !each.focusCleared) << each.mst;
    }
}

}  // namespace
}  // namespace kolvex3test
