#pragma once
// Stored one-minute groups of a few stocks saved by a first session, then spoiled behind the
// store's back, and read by a later session's bar-host client against the stand-in bar host:
// the reads of every path as functions of the client, and the bar host's requests counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "support/KBarBlobs.h"
#include "support/MinuteHistoryRequest.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::unreadable_groups {

constexpr int32_t kMinuteBars = 2;
const char* const kStock = "600000.CS";
const char* const kOther = "600519.CS";
const char* const kThird = "000001.CS";
const std::vector<int32_t> kStoredDays = {20190102, 20190103, 20190104, 20190107};
const char* const kSpoiledBlob = "not an lz4 block";

using DayAndSymbol = std::pair<int32_t, std::string>;
// What a read delivered: its code and the bars it handed over.
using ReadOnce = std::function<int(ryn::SignalProxy&, std::vector<algo::KBar>&)>;

// The bars by symbol, then by time: the order of the groups of one day is the store's.
inline std::vector<algo::KBar> bySymbol(std::vector<algo::KBar> bars) {
    std::stable_sort(bars.begin(), bars.end(), [](const algo::KBar& left, const algo::KBar& right) {
        return left.symbol != right.symbol ? left.symbol < right.symbol : left.timeStop < right.timeStop;
    });
    return bars;
}

inline std::vector<algo::KBar> servedMinutes(const std::vector<int32_t>& days, const std::string& symbol) {
    std::vector<algo::KBar> bars;
    for (const int32_t day : days) {
        const std::vector<algo::KBar> served = BarHostPeer::bars(symbol, day, kMinuteBars, 1);
        bars.insert(bars.end(), served.begin(), served.end());
    }
    return bars;
}

inline ReadOnce history(int32_t endDay, uint32_t count) {
    return [endDay, count](ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
        return proxy.getBars(minuteHistoryRequest(kStock, endDay, count), bars);
    };
}

inline ReadOnce dayBars(int32_t day, std::vector<std::string> symbols) {
    return [day, symbols](ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
        return proxy.getTradeDayBars(day, symbols, 60, [&bars](const std::vector<algo::KBar>& group) {
            bars.insert(bars.end(), group.begin(), group.end());
        });
    };
}

inline ReadOnce rangeBars(int32_t begin, int32_t end) {
    return [begin, end](ryn::SignalProxy& proxy, std::vector<algo::KBar>& bars) {
        return proxy.getRangeDaysBars(begin, end, kStock, 60, 0,
                                      [&bars](const std::vector<algo::KBar>& range) { bars = range; }, false);
    };
}

class UnreadableGroupsFixture : public ::testing::Test {
protected:
    void SetUp() override { prepareBarHostRun(1); }
    // The fixture's reference data again, without the stocks a test added.
    void TearDown() override {
        _clients.clear();
        FixtureData::standard().loadStores();
    }

    // `count` more stocks listed and traded like 600000.CS ("300000.CS" on), added to the
    // fixture's reference data and listing flags.
    static std::vector<std::string> addListedStocks(int count) {
        const algo::DataBase& base = FixtureData::standard().base;
        std::vector<algo::RefData> refDatas = base.refDatas;
        auto suspendFlags = base.suspendFlags;
        algo::RefData model;
        EXPECT_EQ(ryn::RefDataManager::getInstance()->getRefData(kStock, model), 0);
        std::vector<std::string> added;
        for (int index = 0; index < count; ++index) {
            algo::RefData stock = model;
            stock.symbol = std::to_string(300000 + index) + ".CS";
            refDatas.push_back(stock);
            suspendFlags[stock.symbol] = base.suspendFlags.at(kStock);
            added.push_back(stock.symbol);
        }
        ryn::RefDataManager::getInstance()->setRefData(refDatas);
        ryn::ExFactorUtil::getInstance()->setData(base.exFactors, base.stFlags, suspendFlags);
        return added;
    }

    // A client of the cache connected to the bar host, as in a later session, requiring 960
    // one-minute bars (four days in the read cache).
    ryn::SignalProxy& connected() {
        _clients.push_back(std::make_unique<ryn::SignalProxy>(_owner));
        ryn::SignalProxy& proxy = *_clients.back();
        proxy.initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache->path());
        EXPECT_TRUE(waitUntil([&] { return proxy.getClient()->isConnected(); }));
        proxy.setRequireBars(60, 960);
        return proxy;
    }

    // The symbols' one-minute groups of the days, saved by a first session; then the
    // named rows spoiled as a disk fault would, the files keeping their marks, so that a later
    // session's listing trusts them.
    void storeThenSpoil(const std::vector<std::string>& symbols, const std::vector<DayAndSymbol>& spoiled,
                        const std::vector<int32_t>& days = kStoredDays) {
        ryn::SignalProxy& writer = connected();
        for (const int32_t day : days) {
            algo::KBarList stored;
            ASSERT_EQ(writer.getTradeDayBars(symbols, day, kMinuteBars, 1, stored), 0);
        }
        writer.stop();
        spoil(spoiled);
    }

    void spoil(const std::vector<DayAndSymbol>& spoiled) {
        for (const DayAndSymbol& row : spoiled) {
            kbar_blobs::spoilOutsideSqlite(_cache->path() + "/2019/" + std::to_string(row.first), row.second, 60,
                                           kSpoiledBlob);
        }
    }

    // The requests the bar host received from the n-th on, as (day, sorted symbols).
    std::vector<std::pair<int32_t, std::vector<std::string>>> requestsFrom(int32_t first) const {
        std::vector<std::pair<int32_t, std::vector<std::string>>> days;
        const std::vector<algo::KBarSetReq> requests = _peer.barSetRequests();
        for (std::size_t index = static_cast<std::size_t>(first); index < requests.size(); ++index) {
            std::vector<std::string> symbols = requests[index].symbols;
            std::sort(symbols.begin(), symbols.end());
            days.emplace_back(requests[index].tradeDate, symbols);
        }
        return days;
    }

    BarHostPeer _peer;
    // A fresh cache for each case: its clients go first.
    void freshCache() {
        _clients.clear();
        _cache = std::make_unique<ScratchDirectory>("unreadable-groups");
    }

    std::unique_ptr<ScratchDirectory> _cache = std::make_unique<ScratchDirectory>("unreadable-groups");
    FakeBarClientOwner _owner;
    // Declared last: destroyed (and so stopped) before the owner and the peer.
    std::vector<std::unique_ptr<ryn::SignalProxy>> _clients;
};

}  // namespace kolvex3test::unreadable_groups
