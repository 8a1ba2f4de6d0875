// Stored groups that do not read, met by a read over several days or symbols, by two readers at
// once, and after their fetch failed: each unreadable day is fetched once in the same read, the
// readable groups of a day are delivered as they are decoded, a reader waits for the fetch
// another reader makes of the same group, and a fetch that failed is not asked again by the
// history reads within its back-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/LoggedOutput.h"
#include "support/UnreadableGroupsFixture.h"

namespace kolvex3test::signal_proxy_unreadable_groups {
namespace {

using namespace unreadable_groups;

class SignalProxyUnreadableGroups : public UnreadableGroupsFixture {};

// A history walk used to repair one unreadable day per call, failing the calls before; every
// read over several such days or symbols now fetches each day once and answers in full.
TEST_F(SignalProxyUnreadableGroups, EveryUnreadableDayOfAReadIsFetchedOnceInThatRead) {
    using Requests = std::vector<std::pair<int32_t, std::vector<std::string>>>;
    const struct {
        const char* path;
        std::vector<std::string> stored;
        std::vector<DayAndSymbol> spoiled;
        ReadOnce read;
        std::vector<algo::KBar> expected;
        Requests requests;
    } cases[] = {
        {"history",
         {kStock},
         {{20190103, kStock}, {20190104, kStock}, {20190107, kStock}},
         history(20190107, 960),
         servedMinutes(kStoredDays, kStock),
         {{20190107, {kStock}}, {20190104, {kStock}}, {20190103, {kStock}}}},
        {"range bars",
         {kStock},
         {{20190103, kStock}, {20190107, kStock}},
         rangeBars(20190102, 20190107),
         servedMinutes(kStoredDays, kStock),
         {{20190103, {kStock}}, {20190107, {kStock}}}},
        {"day bars",
         {kStock, kOther, kThird},
         {{20190103, kStock}, {20190103, kThird}},
         dayBars(20190103, {kStock, kOther, kThird}),
         [] {
             std::vector<algo::KBar> bars;
             for (const char* symbol : {kStock, kOther, kThird}) {
                 const std::vector<algo::KBar> served = servedMinutes({20190103}, symbol);
                 bars.insert(bars.end(), served.begin(), served.end());
             }
             return bySymbol(bars);
         }(),
         {{20190103, {kThird, kStock}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        freshCache();
        storeThenSpoil(c.stored, c.spoiled);
        ryn::SignalProxy& later = connected();
        const int32_t before = _peer.barSetRequestCount();
        std::vector<algo::KBar> bars;
        outputWhileLogging("NONE", [&] { EXPECT_EQ(c.read(later, bars), 0); });
        EXPECT_TRUE(bySymbol(bars) == c.expected) << bars.size() << " bars";
        EXPECT_EQ(requestsFrom(before), c.requests);
    }

    // A fetch that fails fails the read with its code, after the days fetched before it.
    freshCache();
    storeThenSpoil({kStock}, {{20190103, kStock}, {20190104, kStock}, {20190107, kStock}});
    ryn::SignalProxy& refused = connected();
    const int32_t before = _peer.barSetRequestCount();
    _peer.queueResultCodes({0, 5, 5});  // the second day refused twice: its attempt and one retry
    std::vector<algo::KBar> bars;
    outputWhileLogging("NONE", [&] { EXPECT_EQ(history(20190107, 960)(refused, bars), 5); });
    EXPECT_TRUE(bars.empty());
    EXPECT_EQ(requestsFrom(before), (Requests{{20190107, {kStock}}, {20190104, {kStock}}, {20190104, {kStock}}}));
}

// The day query hands over each group as it decodes it: the readable ones before the unreadable
// ones are fetched, those once fetched, each once; when that fetch fails, the groups delivered
// before stay delivered and the query fails with the fetch's code.
TEST_F(SignalProxyUnreadableGroups, ADayQueryDeliversTheReadableGroupsBeforeItFetchesTheOthers) {
    storeThenSpoil({kStock, kOther, kThird}, {{20190103, kOther}});
    ryn::SignalProxy& later = connected();
    const int32_t before = _peer.barSetRequestCount();
    // Per symbol, the bar host's request count at each delivery.
    std::map<std::string, std::vector<int32_t>> deliveredAt;
    std::map<std::string, std::vector<algo::KBar>> delivered;
    const auto record = [&](const std::vector<algo::KBar>& bars) {
        deliveredAt[bars.at(0).symbol].push_back(_peer.barSetRequestCount() - before);
        delivered[bars.at(0).symbol] = bars;
    };
    outputWhileLogging("NONE", [&] { EXPECT_EQ(later.getTradeDayBars(20190103, {kStock, kOther, kThird}, 60, record), 0); });
    EXPECT_EQ(deliveredAt, (std::map<std::string, std::vector<int32_t>>{{kStock, {0}}, {kOther, {1}}, {kThird, {0}}}));
    for (const char* symbol : {kStock, kOther, kThird}) {
        EXPECT_TRUE(delivered[symbol] == servedMinutes({20190103}, symbol)) << symbol;
    }

    spoil({{20190103, kOther}});
    _peer.setResultCode(5);
    deliveredAt.clear();
    outputWhileLogging("NONE", [&] { EXPECT_EQ(later.getTradeDayBars(20190103, {kStock, kOther, kThird}, 60, record), 5); });
    EXPECT_EQ(deliveredAt, (std::map<std::string, std::vector<int32_t>>{{kStock, {1}}, {kThird, {1}}}));
}

// Readers meet the same unreadable group at once; the one whose note another took used to fail
// with 11 while the other fetched it. Each round spoils the group again for a fresh client; the
// bar host answers after a pause, so that a reader may also read while the fetch is in flight.
// Every reader answers in full.
TEST_F(SignalProxyUnreadableGroups, ReadersOfOneUnreadableGroupAtOnceAllAnswerInFull) {
    constexpr int kRounds = 3;
    constexpr int kReaders = 4;
    // The day query decodes thirty stocks' groups before the unreadable one and thirty after it,
    // so that the readers' reads overlap: one lists the day before another drops the group, and
    // meets it before the other takes its note.
    const std::vector<std::string> manyStocks = addListedStocks(61);
    const struct {
        const char* path;
        std::vector<std::string> stored;
        DayAndSymbol spoiled;
        ReadOnce read;
        std::vector<algo::KBar> expected;
    } cases[] = {
        {"history", {kStock}, {20190104, kStock}, history(20190104, 480),
         servedMinutes({20190103, 20190104}, kStock)},
        {"day bars", manyStocks, {20190104, manyStocks[30]}, dayBars(20190104, manyStocks), [&manyStocks] {
             std::vector<algo::KBar> bars;
             for (const std::string& symbol : manyStocks) {
                 const std::vector<algo::KBar> served = servedMinutes({20190104}, symbol);
                 bars.insert(bars.end(), served.begin(), served.end());
             }
             return bySymbol(bars);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        freshCache();
        storeThenSpoil(c.stored, {}, {20190103, 20190104});
        _peer.setReplyDelay(std::chrono::milliseconds(20));
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            spoil({c.spoiled});
            ryn::SignalProxy& later = connected();
            std::promise<void> start;
            const std::shared_future<void> started = start.get_future().share();
            const auto reader = [&] {
                started.wait();
                std::vector<algo::KBar> bars;
                const int code = c.read(later, bars);
                return std::make_pair(code, bars.size());
            };
            std::vector<std::pair<int, std::size_t>> answers;
            outputWhileLogging("NONE", [&] {
                std::vector<std::future<std::pair<int, std::size_t>>> readers;
                for (int index = 0; index < kReaders; ++index) {
                    readers.push_back(std::async(std::launch::async, reader));
                }
                start.set_value();
                for (auto& answer : readers) answers.push_back(answer.get());
            });
            const std::vector<std::pair<int, std::size_t>> inFull(kReaders, {0, c.expected.size()});
            EXPECT_EQ(answers, inFull);
            std::vector<algo::KBar> again;
            EXPECT_EQ(c.read(later, again), 0);
            EXPECT_TRUE(bySymbol(again) == c.expected);
            later.stop();
        }
        _peer.setReplyDelay(std::chrono::milliseconds(0));
    }
}

// After a re-fetch of an unreadable group failed, later history reads within its back-off (the
// test's clock stands still) fail at once with that fetch's code, asking nothing, until a day
// query or the preparation fetches the day; then they answer in full.
TEST_F(SignalProxyUnreadableGroups, AFailedReFetchIsNotAskedAgainByLaterHistoryReads) {
    const struct {
        const char* fetcher;
        std::function<int(ryn::SignalProxy&)> fetchDay;
    } cases[] = {
        {"day query",
         [](ryn::SignalProxy& proxy) {
             std::vector<algo::KBar> bars;
             const int code = dayBars(20190104, {kStock})(proxy, bars);
             return code == 0 && bars == servedMinutes({20190104}, kStock) ? 0 : -1;
         }},
        {"preparation",
         [this](ryn::SignalProxy& proxy) {
             return proxy.prepareTradeDateBarData(20190104, {kStock}, _owner.getRequireBars().at(0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetcher);
        freshCache();
        storeThenSpoil({kStock}, {{20190104, kStock}});
        ryn::SignalProxy& later = connected();
        later.setRefetchClock([] { return int64_t{0}; });
        const int32_t before = _peer.barSetRequestCount();
        _peer.setResultCode(5);
        std::vector<int> codes;
        outputWhileLogging("NONE", [&] {
            for (int read = 0; read < 3; ++read) {
                std::vector<algo::KBar> bars;
                codes.push_back(history(20190104, 300)(later, bars));
                EXPECT_TRUE(bars.empty());
            }
        });
        EXPECT_EQ(codes, (std::vector<int>{5, 5, 5}));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 2);  // the first read's attempt and one retry

        _peer.setResultCode(0);
        outputWhileLogging("NONE", [&] { EXPECT_EQ(c.fetchDay(later), 0); });
        EXPECT_EQ(_peer.barSetRequestCount() - before, 3);
        std::vector<algo::KBar> bars;
        EXPECT_EQ(history(20190104, 300)(later, bars), 0);
        const std::vector<algo::KBar> served = servedMinutes({20190103, 20190104}, kStock);
        EXPECT_TRUE(bars == std::vector<algo::KBar>(served.end() - 300, served.end()));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 3);
    }
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_unreadable_groups
