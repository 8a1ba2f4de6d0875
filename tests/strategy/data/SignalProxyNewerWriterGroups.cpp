// Bar groups and ticks as a newer writer makes them (a field above a record's own, at any level)
// through every read of the bar-host client: received from the bar host and stored as received,
// or found stored, the day, range, history and tick reads answer in full, as from the sound
// forms, and ask the bar host for nothing more.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/KBarBlobs.h"
#include "support/MinuteHistoryRequest.h"
#include "support/NewerWriterBlobs.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::signal_proxy_newer_writer_groups {
namespace {

constexpr int32_t kMinuteBars = 2;
const char* const kStock = "600000.CS";
const std::vector<int32_t> kDays = {20190102, 20190103, 20190104};

// The stand-in's minute bars of the stock over the days, oldest first.
std::vector<algo::KBar> servedBars(const std::vector<int32_t>& days) {
    std::vector<algo::KBar> bars;
    for (const int32_t day : days) {
        const std::vector<algo::KBar> dayBars = BarHostPeer::bars(kStock, day, kMinuteBars, 1);
        bars.insert(bars.end(), dayBars.begin(), dayBars.end());
    }
    return bars;
}

std::vector<algo::KBar> lastOf(const std::vector<algo::KBar>& bars, std::size_t count) {
    return std::vector<algo::KBar>(bars.end() - static_cast<std::ptrdiff_t>(count), bars.end());
}

// One read of the client: its code, and the bars it delivered in order.
using BarsRead = std::function<int(ryn::SignalProxy&, std::vector<algo::KBar>&)>;

int dayBars(ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
    return proxy.getTradeDayBars(kDays[1], {kStock}, 60, [&bars](const std::vector<algo::KBar>& group) {
        bars.insert(bars.end(), group.begin(), group.end());
    });
}

int rangeBars(ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
    return proxy.getRangeDaysBars(kDays.front(), kDays.back(), kStock, 60, 0,
                                  [&bars](const std::vector<algo::KBar>& group) {
                                      bars.insert(bars.end(), group.begin(), group.end());
                                  },
                                  false);
}

int history(ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
    return proxy.getBars(minuteHistoryRequest(kStock, kDays.back(), 300), bars);
}

struct ReadCase {
    const char* name;
    BarsRead read;
    std::vector<algo::KBar> expected;
};

// The day of kDays[1], the range of kDays and the last 300 bars up to the end of the last day.
std::vector<ReadCase> everyBarsRead() {
    return {{"day bars", dayBars, servedBars({kDays[1]})},
            {"range bars", rangeBars, servedBars(kDays)},
            {"history", history, lastOf(servedBars(kDays), 300)}};
}

class SignalProxyNewerWriterGroups : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        connect();
    }

    // A client of its own on the same cache, as a later session's.
    std::unique_ptr<ryn::SignalProxy> laterSession() {
        auto later = std::make_unique<ryn::SignalProxy>(_owner);
        later->initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
        EXPECT_TRUE(waitUntil([&] { return later->getClient()->isConnected(); }));
        return later;
    }

    std::string dayFile(int32_t day) const { return _cache.path() + "/2019/" + std::to_string(day); }
};

// A bar host that adds a field to every bar and every group: a day query of a day not yet
// fetched answers in full, and the groups stored as received serve the same day, the range and
// the history without another request.
TEST_F(SignalProxyNewerWriterGroups, GroupsReceivedWithNewerFieldsServeEveryReadInFull) {
    _peer.setNewerWriterFields(true);
    std::vector<algo::KBar> bars;
    ASSERT_EQ(dayBars(*_proxy, bars), 0);
    EXPECT_TRUE(bars == servedBars({kDays[1]}));
    EXPECT_EQ(_peer.barSetRequestCount(), 1);

    bars.clear();
    ASSERT_EQ(rangeBars(*_proxy, bars), 0);
    EXPECT_TRUE(bars == servedBars(kDays));
    EXPECT_EQ(_peer.barSetRequestCount(), 3);  // the first and the last day

    _proxy->stop();
    const std::unique_ptr<ryn::SignalProxy> later = laterSession();
    for (const ReadCase& read : everyBarsRead()) {
        SCOPED_TRACE(read.name);
        bars.clear();
        ASSERT_EQ(read.read(*later, bars), 0);
        EXPECT_TRUE(bars == read.expected) << bars.size() << " bars";
    }
    EXPECT_EQ(_peer.barSetRequestCount(), 3);
    later->stop();
}

// Stored groups and ticks that a newer writer extended at any level, found in a later session
// whose listing trusts the file's mark: every read answers in full without a request.
TEST_F(SignalProxyNewerWriterGroups, StoredFormsWithNewerFieldsServeEveryReadInFull) {
    for (const int32_t day : kDays) {
        algo::KBarList stored;
        ASSERT_EQ(_proxy->getTradeDayBars({kStock}, day, kMinuteBars, 1, stored), 0);
    }
    std::size_t quotes = 0;
    ASSERT_EQ(_proxy->getTradeDayQuotes(kDays[1], kStock, [&quotes](const algo::Quote&) { ++quotes; }), 0);
    ASSERT_GT(quotes, 0u);
    const std::size_t dayQuotes = quotes;
    const std::string soundGroup = kbar_blobs::RawDatabase(dayFile(kDays[1]))
                                       .rows("SELECT data FROM BAR WHERE type=60").at(0).at(0);
    const std::string soundTicks = kbar_blobs::RawDatabase(dayFile(kDays[1]))
                                       .rows("SELECT data FROM BAR WHERE type=0").at(0).at(0);
    const int32_t requests = _peer.barSetRequestCount();
    _proxy->stop();
    std::unique_ptr<ryn::SignalProxy> session;
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::groupExtensions()) {
        SCOPED_TRACE(extension.name);
        kbar_blobs::spoilOutsideSqlite(dayFile(kDays[1]), kStock, 60, extension.apply(soundGroup));
        for (const ReadCase& read : everyBarsRead()) {
            SCOPED_TRACE(read.name);
            if (session) session->stop();
            session = laterSession();
            std::vector<algo::KBar> bars;
            ASSERT_EQ(read.read(*session, bars), 0);
            EXPECT_TRUE(bars == read.expected) << bars.size() << " bars";
        }
    }
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::tickExtensions()) {
        SCOPED_TRACE(extension.name);
        kbar_blobs::spoilOutsideSqlite(dayFile(kDays[1]), kStock, 0, extension.apply(soundTicks));
        session->stop();
        session = laterSession();
        quotes = 0;
        ASSERT_EQ(session->getTradeDayQuotes(kDays[1], kStock, [&quotes](const algo::Quote&) { ++quotes; }), 0);
        EXPECT_EQ(quotes, dayQuotes);
    }
    EXPECT_EQ(_peer.barSetRequestCount(), requests);
    session->stop();
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_newer_writer_groups
