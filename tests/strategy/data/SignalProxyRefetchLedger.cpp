// The asks a read makes of the bar host about stored groups that do not read: each (symbol, day)
// once per call whatever the reply holds, on every path; one fetch shared by the readers that
// meet the same group; a read's outcome resting on its own days alone; and a failed re-fetch
// held against history reads for a back-off only, on a clock the test turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "support/LoggedOutput.h"
#include "support/UnreadableGroupsFixture.h"

namespace kolvex3test::signal_proxy_refetch_ledger {
namespace {

using namespace unreadable_groups;

// A tick blob that does not read: a list whose length runs past its end.
const std::string kSpoiledTicks("\x09\x02\xff\xff\xff\xff", 6);
// What a read answered: its code and the number of bars or quotes it delivered.
using Answer = std::pair<int, std::size_t>;
// Long enough for an old build that asked again while the reply left the symbol out.
constexpr int32_t kLeftOutReplies = 50;

ReadOnce ticks(int32_t day) {
    return [day](ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
        return proxy.getTradeDayQuotes(day, kStock, [&bars](const algo::Quote&) { bars.emplace_back(); });
    };
}

class SignalProxyRefetchLedger : public UnreadableGroupsFixture {
protected:
    // The stock's tick blob of the day stored by a first session, then spoiled behind the store's back.
    void storeThenSpoilTicks(int32_t day) {
        ryn::SignalProxy& writer = connected();
        algo::KBarList stored;
        ASSERT_EQ(writer.getTradeDayQuotes(day, kStock, stored), 0);
        writer.stop();
        kbar_blobs::spoilOutsideSqlite(_cache->path() + "/2019/" + std::to_string(day), kStock, 0, kSpoiledTicks);
    }

    // A client whose back-offs run on the test's clock.
    ryn::SignalProxy& connectedOnTestClock() {
        ryn::SignalProxy& proxy = connected();
        proxy.setRefetchClock([this] { return _nowMs.load(); });
        return proxy;
    }

    Answer answer(const ReadOnce& read, ryn::SignalProxy& proxy) {
        std::vector<algo::KBar> bars;
        int code = 0;
        outputWhileLogging("NONE", [&] { code = read(proxy, bars); });
        return {code, bars.size()};
    }

    std::atomic<int64_t> _nowMs{1000000};
};

// The bar host answers the re-fetch of a spoiled group soundly but without the symbol's group
// (no data that day). Each path asks about the day once in the call, then ends that day's
// repair: 11, the other symbols' groups delivered. An older build asked again as long as the
// reply left the symbol out (51 requests here; without end against a host that always does).
TEST_F(SignalProxyRefetchLedger, EachPathAsksOnceAboutADayTheReplyLeavesOut) {
    const struct {
        const char* path;
        ReadOnce read;
        std::size_t delivered;
    } cases[] = {
        {"history", history(20190104, 300), 0},
        {"day bars", dayBars(20190103, {kStock, kOther}), servedMinutes({20190103}, kOther).size()},
        {"range bars", rangeBars(20190102, 20190104), 0},
        {"ticks", ticks(20190103), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        freshCache();
        if (std::string(c.path) == "ticks") {
            storeThenSpoilTicks(20190103);
        } else {
            storeThenSpoil({kStock, kOther}, {{20190103, kStock}, {20190104, kStock}});
        }
        ryn::SignalProxy& later = connected();
        _peer.setLeftOut(kStock, kLeftOutReplies);
        const int32_t before = _peer.barSetRequestCount();
        EXPECT_EQ(answer(c.read, later), Answer(11, c.delivered));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
        _peer.setLeftOut("");
    }
}

// Eight readers meet one spoiled group at once; the bar host answers after a pause, so that
// some read while the fetch is in flight and some read the spoiled row before it is stored
// again. One request serves them all: they wait for the fetch in flight, or take the outcome of
// a fetch that ended after their read began. An older build made one request per day query.
TEST_F(SignalProxyRefetchLedger, ConcurrentReadersOfOneSpoiledGroupShareOneFetch) {
    constexpr int kReaders = 8;
    const struct {
        const char* path;
        ReadOnce read;
        std::size_t expected;
    } cases[] = {
        {"day queries", dayBars(20190104, {kStock}), servedMinutes({20190104}, kStock).size()},
        {"history reads", history(20190104, 480), 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        freshCache();
        storeThenSpoil({kStock}, {{20190104, kStock}});
        ryn::SignalProxy& later = connected();
        _peer.setReplyDelay(std::chrono::milliseconds(20));
        const int32_t before = _peer.barSetRequestCount();
        std::promise<void> start;
        const std::shared_future<void> started = start.get_future().share();
        std::vector<Answer> answers;
        outputWhileLogging("NONE", [&] {
            std::vector<std::future<Answer>> readers;
            for (int index = 0; index < kReaders; ++index) {
                readers.push_back(std::async(std::launch::async, [&] {
                    started.wait();
                    std::vector<algo::KBar> bars;
                    const int code = c.read(later, bars);
                    return Answer(code, bars.size());
                }));
            }
            start.set_value();
            for (auto& reader : readers) answers.push_back(reader.get());
        });
        EXPECT_EQ(answers, std::vector<Answer>(kReaders, Answer(0, c.expected)));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
        _peer.setReplyDelay(std::chrono::milliseconds(0));
    }
}

// 600000.CS is spoiled on 2019-01-02 and 2019-01-08; the bar host refuses 2019-01-02 (5) and
// serves 2019-01-08. Reader B's day query of 2019-01-02 has met its spoiled group and is held
// in its consumer by a gate when reader A reads what needs 2019-01-08 alone. A answers in full
// and B fails with the host's code. An older build let A fetch B's day and fail with 5, and B
// fail with 11.
TEST_F(SignalProxyRefetchLedger, AReaderAnswersOnItsOwnDaysWhileAnotherReadersDayFails) {
    const std::vector<int32_t> days = {20190102, 20190103, 20190104, 20190107, 20190108};
    const std::vector<algo::KBar> lastDay = servedMinutes({20190108}, kStock);
    const struct {
        const char* readerA;
        ReadOnce read;
        std::size_t expected;
    } cases[] = {
        {"history of 10 bars", history(20190108, 10), 10},
        {"day query", dayBars(20190108, {kStock}), lastDay.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readerA);
        freshCache();
        _peer.setDayResultCode(20190102, 0);
        storeThenSpoil({kStock, kOther}, {{20190102, kStock}, {20190108, kStock}}, days);
        ryn::SignalProxy& later = connected();
        _peer.setDayResultCode(20190102, 5);

        std::promise<void> atGate;
        std::promise<void> gate;
        const std::shared_future<void> opened = gate.get_future().share();
        bool held = false;
        Answer readerA;
        int readerB = 0;
        outputWhileLogging("NONE", [&] {
            // The store hands out 600000.CS's group before 600519.CS's: B has met its spoiled
            // group when its consumer is held.
            std::future<int> b = std::async(std::launch::async, [&] {
                return later.getTradeDayBars(20190102, {kStock, kOther}, 60, [&](const std::vector<algo::KBar>&) {
                    if (held) return;
                    held = true;
                    atGate.set_value();
                    opened.wait();
                });
            });
            // Bounded far beyond a day query of two stored groups; only a fault comes near it.
            if (atGate.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                ADD_FAILURE() << "reader B never reached its consumer";
            }
            std::vector<algo::KBar> bars;
            const int code = c.read(later, bars);
            readerA = {code, bars.size()};
            gate.set_value();
            readerB = b.get();
        });
        EXPECT_EQ(readerA, Answer(0, c.expected));
        EXPECT_EQ(readerB, 5);
    }
}

// A failed re-fetch is held against history reads for a back-off only: within it they fail at
// once with its code and ask nothing; the first read after it asks once more. An older build
// held it for the rest of the run.
TEST_F(SignalProxyRefetchLedger, AFailedReFetchIsHeldForABackOffThenAskedAgain) {
    storeThenSpoil({kStock}, {{20190104, kStock}});
    ryn::SignalProxy& later = connectedOnTestClock();
    const ReadOnce read = history(20190104, 300);
    int32_t before = _peer.barSetRequestCount();
    _peer.setResultCode(5);
    EXPECT_EQ(answer(read, later), Answer(5, 0));
    EXPECT_EQ(_peer.barSetRequestCount() - before, 2);  // its attempt and one retry

    _peer.setResultCode(0);
    before = _peer.barSetRequestCount();
    _nowMs += ryn::StoredGroupRefetches::kFirstBackOffMs - 1;
    std::vector<algo::KBar> bars;
    int code = 0;
    // The ERROR line of the read that fails names the day and the symbol.
    const std::string logged = outputWhileLogging("ERROR", [&] { code = read(later, bars); });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(occurrences(logged, "within the back-off!symbol=600000.CS|tradeDate=20190104|"), 1u) << logged;
    EXPECT_EQ(_peer.barSetRequestCount() - before, 0);
    _nowMs += 1;
    EXPECT_EQ(answer(read, later), Answer(0, 300));
    EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
}

// A host that keeps failing is asked once per back-off, the back-off doubling up to its cap.
TEST_F(SignalProxyRefetchLedger, AHostThatKeepsFailingIsAskedOncePerDoublingBackOff) {
    storeThenSpoil({kStock}, {{20190104, kStock}});
    ryn::SignalProxy& later = connectedOnTestClock();
    const ReadOnce read = history(20190104, 300);
    _peer.setResultCode(5);
    EXPECT_EQ(answer(read, later), Answer(5, 0));
    int64_t backOff = ryn::StoredGroupRefetches::kFirstBackOffMs;
    for (int failure = 1; failure <= 8; ++failure) {
        SCOPED_TRACE(failure);
        const int32_t before = _peer.barSetRequestCount();
        _nowMs += backOff - 1;
        EXPECT_EQ(answer(read, later), Answer(5, 0));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 0);
        _nowMs += 1;
        EXPECT_EQ(answer(read, later), Answer(5, 0));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 2);
        backOff = std::min(backOff * 2, ryn::StoredGroupRefetches::kMaxBackOffMs);
    }
    EXPECT_EQ(backOff, ryn::StoredGroupRefetches::kMaxBackOffMs);
}

// A day query or a preparation of the day fetches it at once, and a served fetch ends the
// back-off: here the host serves the day without the symbol's group, so the row stays spoiled,
// and the next history read asks the host again (then fails with 11) instead of failing at once
// with the code of the fetch that failed.
TEST_F(SignalProxyRefetchLedger, ADayQueryOrAPreparationOfTheDayEndsTheBackOff) {
    const struct {
        const char* fetcher;
        std::function<int(ryn::SignalProxy&)> fetchDay;
        int code;
    } cases[] = {
        {"day query", [](ryn::SignalProxy& proxy) {
             std::vector<algo::KBar> bars;
             return dayBars(20190104, {kStock})(proxy, bars);
         }, 11},
        {"preparation", [this](ryn::SignalProxy& proxy) {
             return proxy.prepareTradeDateBarData(20190104, {kStock}, _owner.getRequireBars().at(0));
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetcher);
        freshCache();
        storeThenSpoil({kStock}, {{20190104, kStock}});
        ryn::SignalProxy& later = connectedOnTestClock();
        const ReadOnce read = history(20190104, 300);
        _peer.setResultCode(5);
        EXPECT_EQ(answer(read, later), Answer(5, 0));

        _peer.setResultCode(0);
        _peer.setLeftOut(kStock, kLeftOutReplies);
        int32_t before = _peer.barSetRequestCount();
        outputWhileLogging("NONE", [&] { EXPECT_EQ(c.fetchDay(later), c.code); });
        EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
        before = _peer.barSetRequestCount();
        EXPECT_EQ(answer(read, later), Answer(11, 0));
        EXPECT_EQ(_peer.barSetRequestCount() - before, 1);
        _peer.setLeftOut("");
    }
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_refetch_ledger
