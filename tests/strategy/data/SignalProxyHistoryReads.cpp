// History reads through the bar-host client around bar queries: a day or range query that fetches
// and stores days older than the days read so far leaves the next history reads whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "support/MinuteHistoryRequest.h"
#include "support/SignalProxyFixture.h"

namespace kolvex3test::signal_proxy_history_reads {
namespace {

const char* const kStock = "600000.CS";

class SignalProxyHistoryReads : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        connect();
    }

    // The day query that fetches the stock's minute bars of the day and stores them.
    void queryDay(int32_t date) {
        ASSERT_EQ(0, _proxy->getTradeDayBars(date, {kStock}, 60, [](const std::vector<algo::KBar>&) {}));
    }

    // The number of bars a history read of `count` minute bars ending at that time answers.
    std::size_t historyBars(int32_t date, int64_t hours, int64_t minutes, uint32_t count) {
        algo::KBarReq request = minuteHistoryRequest(kStock, date, count);
        request.endTime = ryn::DateUtil::dateStrToMs(std::to_string(date)) + (hours * 3600 + minutes * 60) * 1000;
        std::vector<algo::KBar> bars;
        EXPECT_EQ(0, _proxy->getBars(request, bars));
        return bars.size();
    }


    // A back-test reading 300-bar histories on every bar: on the first bars of a day, after a
    // query that stored a day before the prepared ones, the reads answered 2, 3, 4, ... bars with
    // success.
    void expectWholeHistoriesAfter(const std::function<void()>& storeOlderDay) {
        for (const int32_t day : {20190103, 20190104, 20190107}) queryDay(day);
        EXPECT_EQ(300u, historyBars(20190104, 14, 30, 300));
        storeOlderDay();
        for (int64_t minute = 31; minute <= 38; ++minute) {
            EXPECT_EQ(300u, historyBars(20190107, 9, minute, 300)) << "09:" << minute;
        }
    }
};

TEST_F(SignalProxyHistoryReads, ADayQueryOfAnOlderDayLeavesTheNextHistoriesWhole) {
    expectWholeHistoriesAfter([this] { queryDay(20181228); });
}

TEST_F(SignalProxyHistoryReads, ARangeQueryOfOlderDaysLeavesTheNextHistoriesWhole) {
    expectWholeHistoriesAfter([this] {
        ASSERT_EQ(0, _proxy->getRangeDaysBars(20181227, 20181228, kStock, 60, 0,
                                              [](const std::vector<algo::KBar>&) {}, false));
    });
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_history_reads
