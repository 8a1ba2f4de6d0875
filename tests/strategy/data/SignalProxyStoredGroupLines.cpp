// The lines the day and range reads of the bar-host client write for a stored group that does not
// uncompress: the line of the group's decoding with the blob's size, then their own.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "strategy/store/KBarSqliteProxy.h"
#include "support/KBarBlobs.h"
#include "support/LoggedOutput.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::signal_proxy_stored_group_lines {
namespace {

const char* const kStock = "600000.CS";
constexpr int32_t kSpoiledDay = 20190103;

class SignalProxyStoredGroupLines : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        connect();
    }
};

TEST_F(SignalProxyStoredGroupLines, DayAndRangeReadsWriteTheDecodingsLineAndTheirOwn) {
    const std::vector<int32_t> days = {20190102, kSpoiledDay, 20190104};
    for (const int32_t day : days) {
        algo::KBarList stored;
        ASSERT_EQ(_proxy->getTradeDayBars({kStock}, day, 2, 1, stored), 0);
    }
    _proxy->stop();
    const std::string file = _cache.path() + "/2019/" + std::to_string(kSpoiledDay);
    const std::string dayLine =
        "]|kbar proxy uncompree failed!symbol=600000.CS|currentTradeDate=20190103|barType=2|interval=1\n";
    struct Case {
        const char* name;
        std::function<int(ryn::SignalProxy&)> read;
    };
    const std::vector<Case> cases = {
        {"day bars",
         [](ryn::SignalProxy& proxy) {
             return proxy.getTradeDayBars(kSpoiledDay, {kStock}, 60, [](const std::vector<algo::KBar>&) {});
         }},
        {"range bars",
         [&days](ryn::SignalProxy& proxy) {
             return proxy.getRangeDaysBars(days.front(), days.back(), kStock, 60, 0,
                                           [](const std::vector<algo::KBar>&) {}, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed, so that the file marks the span checked and a later session's listing trusts
        // it; then spoiled behind SQLite's back, keeping the mark.
        ryn::KBarSqliteProxy lister;
        lister.init(_cache.path(), true);
        std::set<std::string> listed;
        ASSERT_EQ(lister.getSymbols(kSpoiledDay, 2, 1, listed), 0);
        kbar_blobs::spoilOutsideSqlite(file, kStock, 60, "not an lz4 block");
        ryn::SignalProxy later(_owner);
        later.initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
        ASSERT_TRUE(waitUntil([&] { return later.getClient()->isConnected(); }));
        int code = -1;
        const std::string output = outputWhileLogging("ERROR", [&] { code = c.read(later); });
        EXPECT_EQ(code, 0);  // fetched again
        EXPECT_EQ(occurrences(output, "]|kbar proxy uncompree failed!|bin=16\n"), 1u) << output;
        EXPECT_EQ(occurrences(output, dayLine), 1u) << output;
        later.stop();
    }
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_stored_group_lines
