// The asks a read makes of the bar host about stored groups that do not read: each (symbol, day)
// once per call whatever the reply holds, on every path.
#include <gtest/gtest.h>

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

    Answer answer(const ReadOnce& read, ryn::SignalProxy& proxy) {
        std::vector<algo::KBar> bars;
        int code = 0;
        outputWhileLogging("NONE", [&] { code = read(proxy, bars); });
        return {code, bars.size()};
    }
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

}  // namespace
}  // namespace kolvex3test::signal_proxy_refetch_ledger
