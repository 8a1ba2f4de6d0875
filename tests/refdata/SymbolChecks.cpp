// Listing, special-treatment and suspension checks and the last unsuspended date, over the
// fixture calendar (the "CS"/"SSE" session keeps suspensions as date flags) (TZ=CST-8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using ryn::ExFactorUtil;

algo::RefData listed(algo::RefData refData, int32_t listDate, int32_t lastTradeDate) {
    refData.listDate = listDate;
    refData.lastTradeDate = lastTradeDate;
    return refData;
}

algo::RefData stock(const std::string& symbol, int32_t listDate, int32_t lastTradeDate = 0,
                    const std::string& exchange = "SSE") {
    return listed(calendar_fixture::refData(symbol, "CS", exchange), listDate, lastTradeDate);
}

class SymbolChecks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        calendar_fixture::loadCalendar();
        ryn::RefDataManager::getInstance()->setRefData({
            stock("600000.CS", 20181203),
            stock("600001.CS", 20190102, 20190110),
            stock("000002.CS", 0),
            stock("600002.CS", 20181203),
            stock("600003.CS", 20181203),
            stock("600004.CS", 20181203),
            stock("000001.CS", 20181203, 0, "SZSE"),
            listed(calendar_fixture::rebarFuture(), 20190102, 20190115),
        });
        ExFactorUtil::getInstance()->setData(
            {},
            {{"600000.CS", {{20190104, true}, {20190110, false}}}},
            {{"600000.CS", {{20190103, false}, {20190108, true}}},
             {"600003.CS", {{20190101, false}, {20190108, true}, {20190111, false}}},
             {"600004.CS", {{20190103, true}, {20190108, true}}},
             {"000001.CS", {{20190103, false}, {20190108, true}}}});
    }
    ExFactorUtil* store() { return ExFactorUtil::getInstance(); }
};

TEST_F(SymbolChecks, ListedWithinTheListingWindow) {
    EXPECT_TRUE(store()->isListed("600001.CS", 20190102));
    EXPECT_TRUE(store()->isListed("600001.CS", 20190110));
    EXPECT_FALSE(store()->isListed("600001.CS", 20190101));
    EXPECT_FALSE(store()->isListed("600001.CS", 20190111));
    EXPECT_TRUE(store()->isListed("600000.CS", 20200131));  // no last trade date
    EXPECT_FALSE(store()->isListed("000002.CS", 20190102));
    EXPECT_FALSE(store()->isListed("unknown.CS", 20190102));
}

TEST_F(SymbolChecks, SpecialTreatmentByTheEntryInForce) {
    EXPECT_FALSE(store()->isST("600000.CS", 20190103));  // before the first entry
    EXPECT_TRUE(store()->isST("600000.CS", 20190104));
    EXPECT_TRUE(store()->isST("600000.CS", 20190108));
    EXPECT_TRUE(store()->isST("600000.CS", 20190109));
    EXPECT_FALSE(store()->isST("600000.CS", 20190110));
    EXPECT_FALSE(store()->isST("600000.CS", 20190301));
    EXPECT_FALSE(store()->isST("600002.CS", 20190104));  // no entries
    EXPECT_FALSE(store()->isST("unknown.CS", 20190104));
}

TEST_F(SymbolChecks, SuspensionOfStocksByTheirFlags) {
    EXPECT_FALSE(store()->isSuspend("600000.CS", 20190103));
    EXPECT_FALSE(store()->isSuspend("600000.CS", 20190107));
    EXPECT_TRUE(store()->isSuspend("600000.CS", 20190108));
    EXPECT_TRUE(store()->isSuspend("600000.CS", 20190109));
    EXPECT_TRUE(store()->isSuspend("600000.CS", 20190102));  // before the first entry
    EXPECT_TRUE(store()->isSuspend("600000.CS", 20190105));  // Saturday, whatever the entries say
    EXPECT_TRUE(store()->isSuspend("600002.CS", 20190107));  // a stock with no entries
    EXPECT_FALSE(store()->isSuspend("000001.CS", 20190107));  // marketName "CS" selects the flags
    EXPECT_TRUE(store()->isSuspend("unknown.CS", 20190107));
}

TEST_F(SymbolChecks, SuspensionOfFuturesByTheirListingWindow) {
    const std::string future = calendar_fixture::rebarFuture().symbol;
    EXPECT_FALSE(store()->isSuspend(future, 20181231));  // before listing
    EXPECT_FALSE(store()->isSuspend(future, 20190110));
    EXPECT_FALSE(store()->isSuspend(future, 20190115));
    EXPECT_TRUE(store()->isSuspend(future, 20190116));
    EXPECT_TRUE(store()->isSuspend(future, 20190105));
}

TEST_F(SymbolChecks, LastUnsuspendedDate) {
    // Entries (2019-01-01 holiday: false), (01-08: true), (01-11: false): the walk back reaches the
    // first entry, a holiday, whose last trading day is the year's end.
    EXPECT_EQ(20181231, store()->getLastUnsuspendedDate("600003.CS", 20190109));
    EXPECT_EQ(20190111, store()->getLastUnsuspendedDate("600003.CS", 20190112));  // in force: false
    EXPECT_EQ(20190103, store()->getLastUnsuspendedDate("600000.CS", 20190106));  // the entry's date, not the date asked
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("600004.CS", 20190103));  // every entry true
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("600004.CS", 20190201));
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("600000.CS", 20190102));  // before the first entry
    EXPECT_EQ(20190104, store()->getLastUnsuspendedDate("600002.CS", 20190106));  // no entries
    // No session flag: the date's last trading day, whatever the flags.
    EXPECT_EQ(20190109, store()->getLastUnsuspendedDate("000001.CS", 20190109));
    EXPECT_EQ(20190110, store()->getLastUnsuspendedDate(calendar_fixture::rebarFuture().symbol, 20190110));
    // Not listed on the date.
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("unknown.CS", 20190109));
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("000002.CS", 20190109));
    EXPECT_EQ(0, store()->getLastUnsuspendedDate("600001.CS", 20190115));
    EXPECT_EQ(20190110, store()->getLastUnsuspendedDate("600001.CS", 20181231));
}

}  // namespace
