// Bar fetch and day-range queries against the stand-in bar host: one request per missing day,
// failures and retries, suspended days filled, price adjustment, ticks of a day, bar slots and
// bar requirements.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/StrategyException.h"
#include "support/DamagedBlobs.h"
#include "support/KBarBlobs.h"
#include "support/MinuteHistoryRequest.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::signal_proxy_fetch {
namespace {

constexpr int32_t kMinuteBars = 2;
constexpr int32_t kDay = 20190102;
const char* const kStock = "600000.CS";
const char* const kSuspendedStock = "000001.CS";  // suspended 2019-01-10 and 2019-01-11

struct Collected {
    int32_t calls = 0;
    std::vector<std::vector<algo::KBar>> groups;
    ryn::SignalProxy::BarsCallback callback() {
        return [this](const std::vector<algo::KBar>& bars) {
            ++calls;
            groups.push_back(bars);
        };
    }
};

int64_t at(int32_t date, int64_t hours, int64_t minutes) {
    return ryn::DateUtil::dateStrToMs(std::to_string(date)) + (hours * 3600 + minutes * 60) * 1000;
}

// A spoiling that puts these bytes in place of the stored ones.
std::function<std::string(const std::string&)> replacedBy(const std::string& bytes) {
    return [bytes](const std::string&) { return bytes; };
}

// The data of the stock's stored row of the span in a trade date's file.
std::string storedData(const std::string& file, int64_t type) {
    const auto rows = kbar_blobs::RawDatabase(file).rows("SELECT data FROM BAR WHERE symbol='" + std::string(kStock) +
                                                         "' AND type=" + std::to_string(type));
    return rows.at(0).at(0);
}

class SignalProxyFetch : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        connect();
    }
};

TEST_F(SignalProxyFetch, ADayIsFetchedOnceThenReadFromTheStore) {
    Collected first;
    ASSERT_EQ(_proxy->getTradeDayBars(kDay, {kStock, kSuspendedStock}, 60, first.callback()), 0);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
    ASSERT_EQ(first.calls, 2);
    std::map<std::string, std::vector<algo::KBar>> bySymbol;
    for (const auto& group : first.groups) bySymbol[group.at(0).symbol] = group;
    EXPECT_TRUE(bySymbol[kStock] == BarHostPeer::bars(kStock, kDay, kMinuteBars, 1));
    EXPECT_TRUE(bySymbol[kSuspendedStock] == BarHostPeer::bars(kSuspendedStock, kDay, kMinuteBars, 1));
    const algo::KBarSetReq request = _peer.barSetRequests().at(0);
    EXPECT_EQ(request.symbols, (std::vector<std::string>{kStock, kSuspendedStock}));
    EXPECT_EQ(request.tradeDate, kDay);
    EXPECT_EQ(request.barType, kMinuteBars);
    EXPECT_EQ(request.interval, 1);
    EXPECT_EQ(request.binType, 3);

    Collected again;
    ASSERT_EQ(_proxy->getTradeDayBars(kDay, {kStock, kSuspendedStock}, 60, again.callback()), 0);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
    EXPECT_TRUE(again.groups == first.groups);

    // A symbol added later is the only one asked for.
    ASSERT_EQ(_proxy->getTradeDayBars(kDay, {kStock, "600519.CS"}, 60, Collected().callback()), 0);
    ASSERT_EQ(_peer.barSetRequestCount(), 2);
    EXPECT_EQ(_peer.barSetRequests().at(1).symbols, std::vector<std::string>{"600519.CS"});
}

TEST_F(SignalProxyFetch, TheDayIsLoggedWithThePoolAndTheSymbolsItNeeds) {
    // On 2019-01-10 the second stock is suspended: one of the two symbols is needed.
    testing::internal::CaptureStdout();
    ASSERT_EQ(_proxy->getTradeDayBars(20190110, {kStock, kSuspendedStock}, 60, Collected().callback()), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string day = " getTradeDayBars tradeDate=20190110|symbolPool size=2|barType=KB_MINUTE|interval=1";
    EXPECT_NE(log.find(day + "\n"), std::string::npos);
    EXPECT_NE(log.find(day + "|needSymbols size=1\n"), std::string::npos);
}

TEST_F(SignalProxyFetch, FailuresAreReportedWithTheirCodes) {
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 2;
    const struct {
        const char* why;
        int32_t code;
        bool mismatched;
        int expected;
    } cases[] = {
        {"code 5 is a failure, not an empty day", 5, false, 5},
        {"any other code", 214, false, 214},
        {"blob and key lists of different length", 0, true, 11},
    };
    const int32_t days[] = {20190103, 20190104, 20190107};
    int32_t caseIndex = 0;
    for (const auto& c : cases) {
        const int32_t day = days[caseIndex++];
        _peer.setResultCode(c.code);
        _peer.setMismatchedLists(c.mismatched);
        const int32_t before = _peer.barSetRequestCount();
        Collected collected;
        EXPECT_EQ(_proxy->getTradeDayBars(day, {kStock}, 60, collected.callback()), c.expected) << c.why;
        EXPECT_EQ(_peer.barSetRequestCount() - before, 3) << c.why;  // the first attempt and two retries
        EXPECT_EQ(collected.calls, 0) << c.why;
    }
    // The synchronous request itself reports the reply's code and copies nothing.
    _peer.setResultCode(8);
    _peer.setMismatchedLists(false);
    algo::KBarSetReq request;
    request.symbols = {kStock};
    request.tradeDate = kDay;
    request.barType = kMinuteBars;
    request.interval = 1;
    algo::KBarList out;
    out.binType = 7;
    EXPECT_EQ(_proxy->getBarsBySetSync(request, out), 8);
    EXPECT_EQ(out.binType, 7);
}

// A group that cannot be used is not stored: the day reports the failure with an ERROR line, and
// the next query fetches that symbol again, whose sound answer then serves the bar host's bars.
// The sound groups of the same reply are stored at once.
TEST_F(SignalProxyFetch, UnsoundGroupsAreRefusedAndFetchedAgain) {
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 1;
    const char* const kOther = "600519.CS";
    // The code names the fault: a group that does not read, or bars out of order.
    const struct {
        const char* why;
        BarHostPeer::BadGroup bad;
        int32_t day;
        int code;
    } cases[] = {
        {"does not uncompress", BarHostPeer::BadGroup::notCompressed, 20190103, 11},
        {"does not decode", BarHostPeer::BadGroup::notDecoding, 20190104, 11},
        {"bars out of order", BarHostPeer::BadGroup::outOfOrder, 20190107, 208},
        {"a bar twice", BarHostPeer::BadGroup::duplicated, 20190108, 208},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        _peer.setBadGroup(kStock, c.bad);
        Collected refused;
        testing::internal::CaptureStdout();
        EXPECT_EQ(_proxy->getTradeDayBars(c.day, {kStock, kOther}, 60, refused.callback()), c.code);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("kbar group refused!symbol=600000.CS|tradeDate=" + std::to_string(c.day)), std::string::npos)
            << log;
        EXPECT_EQ(refused.calls, 0);

        _peer.setBadGroup(kStock, BarHostPeer::BadGroup::none);
        Collected sound;
        ASSERT_EQ(_proxy->getTradeDayBars(c.day, {kStock, kOther}, 60, sound.callback()), 0);
        EXPECT_EQ(_peer.barSetRequests().back().symbols, std::vector<std::string>{kStock});
        std::map<std::string, std::vector<algo::KBar>> bySymbol;
        for (const auto& group : sound.groups) bySymbol[group.at(0).symbol] = group;
        EXPECT_TRUE(bySymbol[kStock] == BarHostPeer::bars(kStock, c.day, kMinuteBars, 1));
        EXPECT_TRUE(bySymbol[kOther] == BarHostPeer::bars(kOther, c.day, kMinuteBars, 1));
    }
}

TEST_F(SignalProxyFetch, NotReadyIsRetriedAfterTheShortPauseThenStored) {
    // The retry comes after the fetch pause, long before the time-out would have passed.
    ryn::StaticConfigManager::getInstance()->timeOut = 60000;
    _peer.queueResultCodes({8});
    Collected collected;
    auto query = std::async(std::launch::async,
                            [&] { return _proxy->getTradeDayBars(kDay, {kStock}, 300, collected.callback()); });
    ASSERT_EQ(query.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(query.get(), 0);
    EXPECT_EQ(_peer.barSetRequestCount(), 2);
    ASSERT_EQ(collected.calls, 1);
    EXPECT_EQ(collected.groups[0].size(), 48u);  // five-minute bars of a day
}

TEST_F(SignalProxyFetch, AFailedFetchIsLoggedWithThePoolSizeAndItsCode) {
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 1;
    ASSERT_EQ(_proxy->getTradeDayBars(kDay, {kStock}, 60, Collected().callback()), 0);
    _peer.setResultCode(5);
    testing::internal::CaptureStdout();
    // One of the two symbols is missing; the line counts the pool it was asked about.
    EXPECT_EQ(_proxy->getTradeDayBars(kDay, {kStock, "600519.CS"}, 60, Collected().callback()), 5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("getTradeDayBars failed!20190102| symbol size=2 error, ret:5\n"), std::string::npos) << log;
}

TEST_F(SignalProxyFetch, SilenceEndsAfterTheRetryLimitAndStopEndsItAtOnce) {
    auto config = ryn::StaticConfigManager::getInstance();
    config->timeOut = 100;
    config->fetchDataRetryCount = 2;
    _peer.setSilent(true);
    EXPECT_EQ(_proxy->getTradeDayBars(kDay, {kStock}, 60, Collected().callback()), 9999);
    // The peer notes each request on its own thread: on a loaded machine the last one may be noted
    // only after the call has waited out its time-out and returned.
    ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() >= 3; }));
    EXPECT_EQ(_peer.barSetRequestCount(), 3);  // the first attempt and two retries

    // A long time-out and many retries: stop ends the query long before either.
    config->timeOut = 60000;
    config->fetchDataRetryCount = 60;
    _peer.setSilent(false);
    _peer.setResultCode(8);
    int result = -1;
    std::thread query([&] { result = _proxy->getTradeDayBars(20190103, {kStock}, 60, Collected().callback()); });
    // In its retries: they follow each other a short pause apart, so a poll may see the count
    // only once it has passed the first retry.
    ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() >= 4; }));
    const auto stopped = std::chrono::steady_clock::now();
    _proxy->stop();
    query.join();
    EXPECT_NE(result, 0);  // a failure, never an empty day
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(30));  // far below the 60 s pause
}

// An exit request ends the waits in progress, not the client: the calls the strategy makes
// afterwards (while it is told of the exit) fetch from the bar host as usual. Once the client is
// stopped a fetch is refused with a code, never answered as a day without bars.
TEST_F(SignalProxyFetch, AfterAnExitRequestFetchesRunAsUsualAndAfterStopTheyAreRefused) {
    _proxy->stopFetching();
    Collected later;
    ASSERT_EQ(_proxy->getTradeDayBars(kDay, {kStock}, 60, later.callback()), 0);
    ASSERT_EQ(later.calls, 1);
    EXPECT_TRUE(later.groups[0] == BarHostPeer::bars(kStock, kDay, kMinuteBars, 1));
    EXPECT_EQ(_peer.barSetRequestCount(), 1);

    _proxy->stop();
    Collected refused;
    EXPECT_EQ(_proxy->getTradeDayBars(20190103, {kStock}, 60, refused.callback()), 9998);
    EXPECT_EQ(refused.calls, 0);
    std::vector<algo::Quote> quotes;
    EXPECT_EQ(_proxy->getTradeDayQuotes(20190103, kStock, [&](const algo::Quote& quote) { quotes.push_back(quote); }),
              9998);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
}

// After an exit request the run is ending: each fetch of the strategy's (in onTerminate, in an
// event still queued) makes one attempt with its usual time-out and is not asked again, however
// many retries the configuration allows; the call fails with that attempt's code.
TEST_F(SignalProxyFetch, AfterAnExitRequestAFailedFetchIsNotAskedAgain) {
    auto config = ryn::StaticConfigManager::getInstance();
    config->fetchDataRetryCount = 5;
    _proxy->stopFetching();
    // A short time-out where the bar host never answers; where it answers, one that only a fault
    // reaches.
    struct Fault {
        const char* name;
        bool silent;
        int32_t code;
        int32_t timeOutMs;
        int expected;
    };
    for (const Fault& fault : {Fault{"silent", true, 0, 100, 9999}, Fault{"not ready", false, 8, 10000, 8},
                               Fault{"refused", false, 5, 10000, 5}}) {
        SCOPED_TRACE(fault.name);
        config->timeOut = fault.timeOutMs;
        _peer.setSilent(fault.silent);
        _peer.setResultCode(fault.code);
        const int32_t asked = _peer.barSetRequestCount();
        Collected collected;
        EXPECT_EQ(_proxy->getTradeDayBars(kDay, {kStock}, 60, collected.callback()), fault.expected);
        EXPECT_EQ(collected.calls, 0);
        // The call has returned: whatever it sent is on its way to the peer.
        ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() > asked; }));
        EXPECT_EQ(_peer.barSetRequestCount(), asked + 1);
    }
}

// A request of the strategy's in flight when the exit is requested is left to its reply or its
// time-out (ending it unanswered would raise in the strategy's callback while the run is only
// being told to end); it is not asked again, and stop ends it at once with a code.
TEST_F(SignalProxyFetch, AnExitRequestLeavesTheStrategysRequestInFlightAndEndsItsRetries) {
    ryn::StaticConfigManager::getInstance()->timeOut = 60000;
    _peer.setSilent(true);
    auto pending = std::async(std::launch::async,
                              [&] { return _proxy->getTradeDayBars(kDay, {kStock}, 60, Collected().callback()); });
    ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() == 1; }));
    _proxy->stopFetching();
    // Only a request ended by the exit request is over this soon: its time-out is a minute.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    _proxy->stop();
    // Far below the 60 s the request would wait.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(pending.get(), 9999);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
}

TEST_F(SignalProxyFetch, SuspendedDaysAreFilledWithFlatBars) {
    Collected collected;
    ASSERT_EQ(_proxy->getRangeDaysBars(20190109, 20190114, kSuspendedStock, 86400, 0, collected.callback(), false),
              0);
    ASSERT_EQ(collected.calls, 1);
    const std::vector<algo::KBar>& bars = collected.groups[0];
    const algo::KBar traded = BarHostPeer::bars(kSuspendedStock, 20190109, 0, 1).at(0);
    const algo::KBar monday = BarHostPeer::bars(kSuspendedStock, 20190114, 0, 1).at(0);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0], traded);
    EXPECT_EQ(bars[3], monday);
    for (const int index : {1, 2}) {
        EXPECT_EQ(bars[index].tradeDate, index == 1 ? 20190110 : 20190111);
        EXPECT_EQ(bars[index].timeStop, traded.timeStop + index * 86400000LL);
        EXPECT_EQ(bars[index].isSuspended, 1);
        EXPECT_EQ(bars[index].volume, 0);
        EXPECT_DOUBLE_EQ(bars[index].open, traded.close);
        EXPECT_DOUBLE_EQ(bars[index].high, traded.close);
        EXPECT_DOUBLE_EQ(bars[index].close, traded.close);
    }
}

TEST_F(SignalProxyFetch, ARangeOfSuspendedDaysGivesFlatBarsOfTheLastTradedDay) {
    // Without a day known to be traded before the suspension there is nothing to fill from. The
    // line names the end date, here a Sunday after the range's last trading day.
    testing::internal::CaptureStdout();
    EXPECT_EQ(_proxy->getRangeDaysBars(20190111, 20190113, kSuspendedStock, 86400, 0, Collected().callback(), false),
              1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("getLastTradeDate failed!symbol=000001.CS|tardeDate=20190113\n"), std::string::npos) << log;
    // Flagged as trading on 2019-01-09, the day before the suspension.
    FixtureData data = FixtureData::standard();
    data.base.suspendFlags[kSuspendedStock][20190109] = false;
    data.loadStores();

    const algo::KBar traded = BarHostPeer::bars(kSuspendedStock, 20190109, 0, 1).at(0);
    Collected daily;
    ASSERT_EQ(_proxy->getRangeDaysBars(20190111, 20190111, kSuspendedStock, 86400, 0, daily.callback(), false), 0);
    ASSERT_EQ(daily.calls, 1);
    ASSERT_EQ(daily.groups[0].size(), 1u);
    const algo::KBar& flat = daily.groups[0][0];
    EXPECT_EQ(flat.tradeDate, 20190111);
    EXPECT_EQ(flat.timeStop, traded.timeStop + 2 * 86400000LL);
    EXPECT_EQ(flat.isSuspended, 1);
    EXPECT_EQ(flat.volume, 0);
    EXPECT_DOUBLE_EQ(flat.low, traded.close);
    EXPECT_DOUBLE_EQ(flat.preClose, traded.preClose);

    Collected minutes;
    ASSERT_EQ(_proxy->getRangeDaysBars(20190110, 20190111, kSuspendedStock, 300, 0, minutes.callback(), false), 0);
    ASSERT_EQ(minutes.calls, 1);
    const std::vector<algo::KBar>& bars = minutes.groups[0];
    const std::vector<algo::KBar> lastTraded = BarHostPeer::bars(kSuspendedStock, 20190109, kMinuteBars, 5);
    ASSERT_EQ(bars.size(), 48u);
    EXPECT_EQ(bars.front().timeStop, at(20190111, 9, 35));
    EXPECT_EQ(bars.back().timeStop, at(20190111, 15, 0));
    EXPECT_DOUBLE_EQ(bars.front().preClose, lastTraded.back().preClose);
    for (const algo::KBar& bar : bars) {
        EXPECT_EQ(bar.isSuspended, 1);
        EXPECT_DOUBLE_EQ(bar.close, lastTraded.back().close);
    }

    // Skipping suspended days: a suspended one-day range gives nothing.
    Collected skipped;
    EXPECT_EQ(_proxy->getRangeDaysBars(20190111, 20190111, kSuspendedStock, 86400, 0, skipped.callback(), true), 0);
    EXPECT_EQ(skipped.calls, 0);
}

TEST_F(SignalProxyFetch, RangesWithoutDataCallNothing) {
    const struct {
        const char* why;
        int32_t begin;
        int32_t end;
        const char* symbol;
    } cases[] = {
        {"a weekend", 20190105, 20190106, kStock},
        {"no earlier trading day", -1, 20190104, kStock},
        {"not listed at the end date", 20190116, 20190118, "600087.CS"},
    };
    for (const auto& c : cases) {
        Collected collected;
        EXPECT_EQ(_proxy->getRangeDaysBars(c.begin, c.end, c.symbol, 86400, 0, collected.callback(), false), 0)
            << c.why;
        EXPECT_EQ(collected.calls, 0) << c.why;
    }
    EXPECT_EQ(_peer.barSetRequestCount(), 0);
    EXPECT_THROW(_proxy->getRangeDaysBars(20190102, 20190104, "NOPE.CS", 86400, 0, Collected().callback(), false),
                 ryn::StrategyException);
}

TEST_F(SignalProxyFetch, PricesBeforeTheExRightsDayAreAdjusted) {
    // 600000.CS goes ex-rights on 2019-01-15 with factor 1.1. The bar host's daily closes are
    // 745.4 (2019-01-14) and 745.9 (2019-01-15); adjusted prices are rounded to 4 decimals.
    const struct {
        int32_t mode;
        double closeBefore;
        double closeOn;
    } table[] = {
        {0, 745.4, 745.9},
        {1, 677.6364, 745.9},  // 745.4 / 1.1
        {2, 745.4, 820.49},    // 745.9 * 1.1
    };
    for (const auto& row : table) {
        Collected collected;
        ASSERT_EQ(_proxy->getRangeDaysBars(20190114, 20190115, kStock, 86400, row.mode, collected.callback(), false),
                  0);
        ASSERT_EQ(collected.groups.at(0).size(), 2u);
        EXPECT_NEAR(collected.groups[0][0].close, row.closeBefore, 1e-9) << row.mode;
        EXPECT_NEAR(collected.groups[0][1].close, row.closeOn, 1e-9) << row.mode;
    }
    EXPECT_EQ(_peer.barSetRequestCount(), 2);  // each day once
}

TEST_F(SignalProxyFetch, QuotesOfADayComeFromExactlyOneBlob) {
    std::vector<algo::Quote> quotes;
    ASSERT_EQ(_proxy->getTradeDayQuotes(kDay, kStock, [&](const algo::Quote& quote) { quotes.push_back(quote); }), 0);
    ASSERT_EQ(quotes.size(), 10u);
    const algo::KBar firstMinute = BarHostPeer::bars(kStock, kDay, kMinuteBars, 1).at(0);
    EXPECT_EQ(quotes[0].symbol, kStock);
    EXPECT_DOUBLE_EQ(quotes[0].close, firstMinute.close);
    EXPECT_EQ(_peer.barSetRequests().at(0).barType, 4);

    // A suspended day has no tick blob.
    algo::KBarList list;
    EXPECT_EQ(_proxy->getTradeDayQuotes(20190110, kSuspendedStock, list), 11);
}

TEST_F(SignalProxyFetch, BarSlotsAndTheirFill) {
    EXPECT_THROW(
        {
            try {
                _proxy->getBarTimesByCount(kStock, 60, at(kDay, 15, 0), 0);
            } catch (const ryn::StrategyException& error) {
                EXPECT_STREQ(error.what(), "Invalid count: '0' <= 0");
                throw;
            }
        },
        ryn::StrategyException);
    const ryn::BarSlots lastThree = _proxy->getBarTimesByCount(kStock, 60, at(kDay, 15, 0) + 500, 3);
    EXPECT_EQ(lastThree, (ryn::BarSlots{{kDay, at(kDay, 15, 0)}, {kDay, at(kDay, 14, 59)}, {kDay, at(kDay, 14, 58)}}));
    // Across a day: the morning's first stop follows the previous day's last.
    const ryn::BarSlots across = _proxy->getBarTimesByCount(kStock, 60, at(20190103, 9, 31), 2);
    EXPECT_EQ(across, (ryn::BarSlots{{20190103, at(20190103, 9, 31)}, {kDay, at(kDay, 15, 0)}}));

    const auto bar = [](int64_t stop, double close) {
        algo::KBar made;
        made.symbol = kStock;
        made.tradeDate = kDay;
        made.timeStop = stop;
        made.timeSpan = 60;
        made.open = made.high = made.low = made.close = close;
        made.volume = 5;
        return made;
    };
    const algo::KBar ten = bar(at(kDay, 10, 0), 10.0);
    const algo::KBar tenThree = bar(at(kDay, 10, 3), 13.0);
    const std::vector<algo::KBar> filled = _proxy->fillHistoryBars({ten, tenThree}, kStock, 60, at(kDay, 10, 3), 4, false);
    ASSERT_EQ(filled.size(), 4u);
    EXPECT_EQ(filled[0], ten);
    EXPECT_EQ(filled[3], tenThree);
    for (const int index : {1, 2}) {
        EXPECT_EQ(filled[index].timeStop, at(kDay, 10, index));
        EXPECT_DOUBLE_EQ(filled[index].close, 10.0);
        EXPECT_EQ(filled[index].volume, 0);
        EXPECT_EQ(filled[index].isSuspended, 1);
    }
    const std::vector<algo::KBar> onlyTen = _proxy->fillHistoryBars({ten}, kStock, 60, at(kDay, 10, 3), 4, false);
    ASSERT_EQ(onlyTen.size(), 4u);
    EXPECT_EQ(onlyTen[3].timeStop, at(kDay, 10, 3));
    EXPECT_DOUBLE_EQ(onlyTen[3].close, 10.0);
    EXPECT_THROW(_proxy->fillHistoryBars({ten}, kStock, 60, at(kDay, 10, 3), -1, false), ryn::StrategyException);
}

TEST_F(SignalProxyFetch, RequiredBarsSetPrepareDaysAndCacheDays) {
    const struct {
        int32_t span;
        int32_t count;
        int32_t cacheDays;
        int32_t maxPrepareCount;
    } steps[] = {
        {60, 480, 3, 3},
        {86400, 10, 11, 11},
        {300, -5, 1, 11},
        {60, 0, 1, 11},
    };
    for (const auto& step : steps) {
        _proxy->setRequireBars(step.span, step.count);
        EXPECT_EQ(_proxy->getKBarStore()->cacheDays.at(step.span), step.cacheDays) << step.span << "/" << step.count;
        EXPECT_EQ(_proxy->getMaxPrepareCount(), step.maxPrepareCount) << step.span << "/" << step.count;
    }
    const std::vector<algo::BarInterval> required = _owner.getRequireBars();
    ASSERT_EQ(required.size(), 3u);
    EXPECT_EQ(required[0].interval, 1);
    EXPECT_EQ(required[0].prepareTradeDate, 3);  // the larger count is kept
    EXPECT_EQ(required[2].barType, 0);
}

// A stored group changed outside SQLite (a disk fault, a copy cut short) in a span its file marks
// as checked: every read that decodes it, in a later session whose listing trusts the mark, never
// serves it. It counts as missing: the read fetches that symbol's day once and answers in full,
// and when that fetch fails, the read fails with the fetch's code.
TEST_F(SignalProxyFetch, AStoredGroupThatDoesNotReadIsFetchedAgainByEveryRead) {
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 1;
    // Stored groups of 2019-01-02 to 2019-01-04; the one of 2019-01-03 is spoiled.
    constexpr int32_t kSpoiledDay = 20190103;
    using Read = std::function<int(ryn::SignalProxy&, std::size_t&)>;  // the code, and what it delivered
    const Read dayBars = [](ryn::SignalProxy& proxy, std::size_t& bars) {
        Collected collected;
        const int code = proxy.getTradeDayBars(kSpoiledDay, {kStock}, 60, collected.callback());
        for (const auto& group : collected.groups) bars += group.size();
        return code;
    };
    const Read rangeBars = [](ryn::SignalProxy& proxy, std::size_t& bars) {
        Collected collected;
        const int code = proxy.getRangeDaysBars(20190102, 20190104, kStock, 60, 0, collected.callback(), false);
        for (const auto& group : collected.groups) bars += group.size();
        return code;
    };
    const Read history = [](ryn::SignalProxy& proxy, std::size_t& bars) {
        std::vector<algo::KBar> read;
        const int code = proxy.getBars(minuteHistoryRequest(kStock, 20190104, 300), read);
        bars = read.size();
        return code;
    };
    const Read ticks = [](ryn::SignalProxy& proxy, std::size_t& quotes) {
        return proxy.getTradeDayQuotes(kSpoiledDay, kStock, [&quotes](const algo::Quote&) { ++quotes; });
    };
    struct Case {
        std::string path;
        int64_t storedType;  // the spoiled row's span in seconds
        std::function<std::string(const std::string& stored)> spoil;
        Read read;
        std::size_t expected;
    };
    std::vector<Case> cases = {
        {"day bars", 60, replacedBy("not an lz4 block"), dayBars, 240},
        {"range bars", 60, replacedBy(kbar_blobs::lz4("\x0a\x0a\x0a")), rangeBars, 720},
        {"history", 60,
         // Bars out of order: they decode, but would give wrong closes.
         replacedBy([] {
             std::vector<algo::KBar> bars = BarHostPeer::bars(kStock, kSpoiledDay, kMinuteBars, 1);
             std::swap(bars[10], bars[11]);
             return kbar_blobs::groupBlob(kStock, 60, bars);
         }()),
         history, 300},
        {"ticks", 0, replacedBy(std::string("\x09\x02\xff\xff\xff\xff", 6)), ticks, 10},
    };
    // Blobs that read only in part, on every path: read with optional reads they gave a day with
    // fewer bars or quotes (or none) with success.
    for (const damaged_blobs::Damage& damage : damaged_blobs::groupDamages()) {
        cases.push_back({std::string("day bars, ") + damage.name, 60, damage.apply, dayBars, 240});
        cases.push_back({std::string("range bars, ") + damage.name, 60, damage.apply, rangeBars, 720});
        cases.push_back({std::string("history, ") + damage.name, 60, damage.apply, history, 300});
    }
    for (const damaged_blobs::Damage& damage : damaged_blobs::tickDamages()) {
        cases.push_back({std::string("ticks, ") + damage.name, 0, damage.apply, ticks, 10});
    }
    const auto connected = [this](const std::string& cacheDir) {
        auto proxy = std::make_unique<ryn::SignalProxy>(_owner);
        proxy->initSignalProxy("user1", "127.0.0.1", _peer.port(), cacheDir);
        EXPECT_TRUE(waitUntil([&] { return proxy->getClient()->isConnected(); }));
        proxy->setRequireBars(60, 300);
        return proxy;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScratchDirectory cache{"unreadable-group"};
        const std::unique_ptr<ryn::SignalProxy> writer = connected(cache.path());
        for (const int32_t day : {20190102, kSpoiledDay, 20190104}) {
            algo::KBarList stored;
            ASSERT_EQ(writer->getTradeDayBars({kStock}, day, c.storedType == 0 ? 4 : kMinuteBars,
                                              c.storedType == 0 ? 0 : 1, stored),
                      0);
        }
        writer->stop();
        const std::string file = cache.path() + "/2019/" + std::to_string(kSpoiledDay);
        const std::string spoiled = c.spoil(storedData(file, c.storedType));
        kbar_blobs::spoilOutsideSqlite(file, kStock, c.storedType, spoiled);

        // A later session: its listing of the day trusts the file's mark.
        const std::unique_ptr<ryn::SignalProxy> later = connected(cache.path());
        const int32_t before = _peer.barSetRequestCount();
        std::size_t delivered = 0;
        testing::internal::CaptureStdout();
        const int code = c.read(*later, delivered);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(delivered, c.expected);
        EXPECT_EQ(_peer.barSetRequestCount(), before + 1);
        EXPECT_EQ(_peer.barSetRequests().back().symbols, std::vector<std::string>{kStock});
        EXPECT_EQ(_peer.barSetRequests().back().tradeDate, kSpoiledDay);
        delivered = 0;
        EXPECT_EQ(c.read(*later, delivered), 0);  // stored again
        EXPECT_EQ(delivered, c.expected);
        EXPECT_EQ(_peer.barSetRequestCount(), before + 1);

        later->stop();

        // Listed (and so marked) again, then spoiled again, and the fetch fails: the read fails
        // with the fetch's code, and so does the next one, never short.
        ryn::KBarSqliteProxy lister;
        lister.init(cache.path(), true);
        std::set<std::string> listed;
        ASSERT_EQ(lister.getSymbols(kSpoiledDay, c.storedType == 0 ? 4 : kMinuteBars, c.storedType == 0 ? 0 : 1,
                                    listed),
                  0);
        EXPECT_EQ(listed, std::set<std::string>{kStock});
        kbar_blobs::spoilOutsideSqlite(file, kStock, c.storedType, spoiled);
        const std::unique_ptr<ryn::SignalProxy> refused = connected(cache.path());
        _peer.setResultCode(5);
        std::vector<std::pair<int, std::size_t>> refusedReads;
        testing::internal::CaptureStdout();
        for (int read = 0; read < 2; ++read) {
            delivered = 0;
            refusedReads.emplace_back(c.read(*refused, delivered), delivered);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(refusedReads, (std::vector<std::pair<int, std::size_t>>{{5, 0}, {5, 0}}));
        _peer.setResultCode(0);
        refused->stop();
    }
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_fetch
