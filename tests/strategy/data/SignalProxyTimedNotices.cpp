// Timed daily-bar notices against the stand-in bar host: the registration and its renewal after a
// reconnect, pushed bars held back after the notify second, the notice's bars delivered on a
// trading day only, the arrival check, and reconnects racing registrations.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "common/Clock.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::signal_proxy_timed_notices {
namespace {

constexpr int32_t kDay = 20190102;
const char* const kStock = "600000.CS";

algo::BarInterval fiveMinutes() {
    algo::BarInterval interval;
    interval.barType = 2;
    interval.interval = 5;
    return interval;
}

class SignalProxyTimedNotices : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        ryn::StaticConfigManager::getInstance()->dataDir = _cache.path();
        _owner.tradeMarkets = {"CS"};
        _proxy->initSignalProxy("user1", "127.0.0.1", _peer.port(), [this](const algo::KBar& bar) {
            std::lock_guard<std::mutex> lock(_mutex);
            _delivered.push_back(bar);
        });
        ASSERT_TRUE(waitUntil([&] { return _proxy->getClient()->isConnected(); }));
        _proxy->subscribeBarUpdate({kStock}, {fiveMinutes()});
    }

    void TearDown() override {
        ryn::Clock::getInstance()->realTimeMode = 1;
        SignalProxyFixture::TearDown();
    }

    // The engine's clock shows that moment (simulated time).
    static void setNow(int64_t ms) {
        ryn::Clock::getInstance()->realTimeMode = 0;
        ryn::Clock::getInstance()->latestEventTime = ms;
    }

    std::size_t deliveredCount() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _delivered.size();
    }

    std::mutex _mutex;
    std::vector<algo::KBar> _delivered;
};

int64_t at(int32_t date, int64_t seconds) { return ryn::DateUtil::dateStrToMs(std::to_string(date)) + seconds * 1000; }

algo::KBar barAt(int64_t span, int64_t stopSecond) {
    algo::KBar bar;
    bar.symbol = kStock;
    bar.tradeDate = kDay;
    bar.timeSpan = span;
    bar.timeStop = at(kDay, stopSecond);
    bar.close = 10;
    return bar;
}

TEST_F(SignalProxyTimedNotices, RegistrationIsSentAndRenewedAfterAReconnect) {
    // The client reports itself connected before its I/O thread has run the connection's own
    // re-registration; that would add a second registration to the first one below. A pushed bar
    // delivered by the I/O thread shows the connection's set-up has run.
    ASSERT_TRUE(waitUntil([&] {
        _peer.pushBar(barAt(300, 36000));
        return deliveredCount() > 0;
    }));

    // Nothing to renew before a registration; nothing registered for short spans.
    algo::BarInterval oneMinute = fiveMinutes();
    oneMinute.interval = 1;
    _proxy->regTimingDailyBarUpdate({kStock}, 54000, oneMinute);
    _proxy->regTimingDailyBarUpdate({}, 54000, fiveMinutes());
    _proxy->regTimingDailyBarUpdate({kStock}, 0, fiveMinutes());

    _proxy->regTimingDailyBarUpdate({kStock, "000001.CS"}, 54000, fiveMinutes());
    ASSERT_TRUE(waitUntil([&] { return _peer.timingRegistrations().size() == 1; }));
    const algo::KBarTimingNotifyReq registration = _peer.timingRegistrations()[0];
    EXPECT_EQ(registration.symbols, (std::vector<std::string>{kStock, "000001.CS"}));
    EXPECT_EQ(registration.barType, 2);
    EXPECT_EQ(registration.interval, 5);
    EXPECT_EQ(registration.notifyTimeSec, 54000);
    EXPECT_EQ(registration.strategyId, "strategy1");

    _peer.events().transport().closeClient(0);
    ASSERT_TRUE(waitUntil([&] { return _peer.timingRegistrations().size() == 2; }));
    EXPECT_EQ(_peer.timingRegistrations()[1], registration);
}

TEST_F(SignalProxyTimedNotices, BarsAfterTheNotifySecondAreStoredButNotPassedOn) {
    _proxy->regTimingDailyBarUpdate({kStock}, 54000, fiveMinutes());
    const struct {
        int64_t span;
        int64_t stopSecond;
        bool passedOn;
    } cases[] = {
        {300, 53700, true},   // before the notify second
        {300, 54300, false},  // after it, before 20:00
        {60, 54300, true},    // a span without notices
        {300, 72000, true},   // from 20:00 on
    };
    std::size_t expected = 0;
    for (const auto& c : cases) {
        _proxy->onNewBar(barAt(c.span, c.stopSecond), true);
        expected += c.passedOn ? 1 : 0;
        EXPECT_EQ(deliveredCount(), expected) << c.span << "@" << c.stopSecond;
    }
    auto* store = dynamic_cast<ryn::KBarSqliteProxy*>(_proxy->getKBarStore().get());
    algo::RefData refData = ryn::SignalProxy::checkSymbol(kStock);
    std::vector<algo::KBar> collected;
    ASSERT_EQ(store->loadCurrentDayBar(refData, kDay, 2, 5, at(kDay, 86399), 10, collected), 0);
    EXPECT_EQ(collected.size(), 3u);  // the held-back bar is stored too
}

TEST_F(SignalProxyTimedNotices, ANoticeOnATradingDayDeliversItsBarsAndMarksTheDay) {
    auto engine = attachEngine(kDay);
    _proxy->regTimingDailyBarUpdate({kStock}, 54000, fiveMinutes());
    algo::KBarTimingNotify notice;
    notice.barList.data = {barAt(86400, 54000), barAt(86400, 54000)};

    setNow(at(kDay, 54005));
    _peer.pushTimingNotice(notice);
    ASSERT_TRUE(waitUntil([&] { return deliveredCount() == 2; }));
    ASSERT_EQ(engine->messages().size(), 1u);
    EXPECT_EQ(engine->messages()[0], std::make_pair(std::string("timing bar notify!trade date=20190102,data size=2"), 4));

    // On a Saturday the notice is ignored; the live bar pushed after it shows it was handled.
    setNow(at(20190105, 36000));
    _peer.pushTimingNotice(notice);
    _peer.pushBar(barAt(300, 36000));
    ASSERT_TRUE(waitUntil([&] { return deliveredCount() == 3; }));
    EXPECT_EQ(engine->messages().size(), 1u);

    const struct {
        const char* date;
        bool notified;
    } checks[] = {{"20190102", true}, {"20190102", true}, {"20190103", false}, {"20190102", false}};
    for (const auto& check : checks) EXPECT_EQ(_proxy->checkTimingBarNotified(check.date), check.notified) << check.date;

    setBackTest(true);
    EXPECT_FALSE(_proxy->checkTimingBarNotified("20190102"));
}

TEST_F(SignalProxyTimedNotices, ReconnectsRacingRegistrationsNeverDeadlock) {
    auto race = std::async(std::launch::async, [&] {
        const std::shared_ptr<ryn::RemoteEventClient> client = _proxy->getClient();
        for (int round = 0; round < 300; ++round) {
            client->forceReconnect();
            _proxy->regTimingDailyBarUpdate({kStock}, 54000 + round, fiveMinutes());
            if (round % 30 == 0) waitUntil([&] { return client->isConnected(); }, std::chrono::milliseconds(2000));
        }
    });
    // Only a deadlock takes this long.
    ASSERT_EQ(race.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    race.get();
    ASSERT_TRUE(waitUntil([&] { return _proxy->getClient()->isConnected(); }));
    const std::size_t before = _peer.timingRegistrations().size();
    _peer.events().transport().closeClient(0);
    ASSERT_TRUE(waitUntil([&] {
        const auto registrations = _peer.timingRegistrations();
        return registrations.size() > before && registrations.back().notifyTimeSec == 54299;
    }));
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_timed_notices
