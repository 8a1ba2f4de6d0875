// The K-bar store's reads: the backward walk over trade dates with its read cache, one trade
// date's blobs for a set of symbols, corrupt rows, and the current day's bars. Runs with TZ=CST-8
// on the small stock calendar of the calendar fixture.
#include "strategy/store/KBarSqliteProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/ENO.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"
#include "support/CorruptDatabase.h"
#include "support/DamagedBlobs.h"
#include "support/KBarBlobs.h"
#include "support/NewerWriterBlobs.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace kolvex3test::kbar_sqlite_proxy_reads {
namespace {

using calendar_fixture::localMs;
using kbar_blobs::RawDatabase;
using kbar_blobs::bar;
using kbar_blobs::blobList;
using kbar_blobs::groupBlob;
using ryn::KBarSqliteProxy;

const std::string kSymbol = "600000.CS";

template <typename Steps>
std::string capturedLog(Steps steps) {
    testing::internal::CaptureStdout();
    steps();
    return testing::internal::GetCapturedStdout();
}

algo::KBar minuteBar(int32_t date, int64_t hours, int64_t minutes, double close, const std::string& symbol = kSymbol) {
    return bar(symbol, date, localMs(date, hours, minutes), 60, close);
}

// Bars at 10:00, 11:00 and 14:00 with the given closes.
std::vector<algo::KBar> dayBars(int32_t date, double first) {
    return {minuteBar(date, 10, 0, first), minuteBar(date, 11, 0, first + 1), minuteBar(date, 14, 0, first + 2)};
}

// A sound group blob of its own for each label.
std::string blob(const std::string& label) { return groupBlob(label, 60, {minuteBar(20190102, 10, 0, 1.0, label)}); }

std::vector<double> closes(const algo::KBarList& list) {
    std::vector<double> values;
    for (const algo::KBar& record : list.data) values.push_back(record.close);
    return values;
}

class KBarReads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { calendar_fixture::loadCalendar(); }

    KBarReads() { store.init(scratch.path(), true); }

    void saveDay(KBarSqliteProxy& target, int32_t date, const std::vector<algo::KBar>& bars) {
        ASSERT_EQ(ryn::ENO_SUCC,
                  target.saveBarList(date, 2, 1, blobList({{kSymbol, groupBlob(kSymbol, 60, bars)}}), false));
    }
    void saveDay(int32_t date, const std::vector<algo::KBar>& bars) { saveDay(store, date, bars); }

    algo::KBarList read(KBarSqliteProxy& target, int64_t endTime, uint32_t count, int expected = ryn::ENO_SUCC) {
        algo::KBarList out;
        EXPECT_EQ(expected, target.loadReverse(calendar_fixture::stock(), 2, 1, endTime, count, out));
        return out;
    }
    algo::KBarList read(int64_t endTime, uint32_t count) { return read(store, endTime, count); }

    // Stores the symbol's bars of 20190102 and 20190103, the latter beside a sound group of B.CS;
    // returns the bars of 20190103.
    std::vector<algo::KBar> saveTwoDaysBesideB() {
        saveDay(20190102, dayBars(20190102, 4));
        const std::vector<algo::KBar> day = dayBars(20190103, 7);
        EXPECT_EQ(ryn::ENO_SUCC,
                  store.saveBarList(20190103, 2, 1,
                                    blobList({{kSymbol, groupBlob(kSymbol, 60, day)}, {"B.CS", blob("b")}}), false));
        return day;
    }

    // Replaces the symbol's stored blob of the date behind the store's back, as an older store
    // may have kept it.
    void overwriteStored(int32_t date, const std::string& data) {
        RawDatabase db(store.getDatabasePath(date));
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db.handle(), "UPDATE BAR SET data=? WHERE symbol=?", -1, &statement,
                                                nullptr));
        sqlite3_bind_blob(statement, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, kSymbol.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(SQLITE_DONE, sqlite3_step(statement));
        sqlite3_finalize(statement);
    }

    void removeFiles() {
        for (const char* year : {"/2018", "/2019", "/2020"}) sdkzif::TC_FileUtil::removePath(scratch.path() + year, true);
    }

    kolvex3test::ScratchDirectory scratch{"stores-kbar-reads"};
    KBarSqliteProxy store;
};

TEST_F(KBarReads, WalkBackAcrossAHolidayAndTheYearEnd) {
    saveDay(20181228, dayBars(20181228, 1));
    saveDay(20190102, dayBars(20190102, 4));
    std::vector<algo::KBar> third = dayBars(20190103, 7);
    third.push_back(minuteBar(20190103, 14, 45, 10));  // after the end time
    saveDay(20190103, third);

    // 2019-01-01 is a holiday; 2018-12-31 trades but has no file.
    EXPECT_EQ((std::vector<double>{3, 4, 5, 6, 7, 8, 9}), closes(read(localMs(20190103, 14, 30), 7)));
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(scratch.path() + "/2018", sdkzif::TC_FileUtil::kDirectoryMask));

    // The walk stops at the oldest date allowed, with what it found.
    KBarSqliteProxy bounded;
    bounded.init(scratch.path(), true);
    bounded.minTradeDate = 20190102;
    EXPECT_EQ((std::vector<double>{4, 5, 6, 7, 8, 9}), closes(read(bounded, localMs(20190103, 14, 30), 100)));

    // Count 0 gives the newest bar of the end time's date at most.
    EXPECT_EQ((std::vector<double>{8}), closes(read(localMs(20190103, 11, 30), 0)));

    // Bars are appended after what the list held.
    algo::KBarList out;
    out.data.push_back(algo::KBar());
    ASSERT_EQ(ryn::ENO_SUCC, store.loadReverse(calendar_fixture::stock(), 2, 1, localMs(20190102, 14, 30), 2, out));
    EXPECT_EQ((std::vector<double>{0, 5, 6}), closes(out));
}

TEST_F(KBarReads, ReadCacheWarmAndCold) {
    saveDay(20181228, dayBars(20181228, 1));
    saveDay(20190102, dayBars(20190102, 4));
    saveDay(20190103, dayBars(20190103, 7));
    const std::vector<double> expected = {3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(expected, closes(read(localMs(20190103, 14, 30), 7)));

    removeFiles();
    EXPECT_EQ(expected, closes(read(localMs(20190103, 14, 30), 7)));  // warm: nothing read from disk
    KBarSqliteProxy cold;
    cold.init(scratch.path(), true);
    EXPECT_TRUE(read(cold, localMs(20190103, 14, 30), 7).data.empty());

    // A read that needs more bars than the cached dates hold goes on to the older files, however
    // large an earlier read was: an older file another store saved is read.
    saveDay(cold, 20181227, dayBars(20181227, 100));
    EXPECT_EQ((std::vector<double>{101, 102, 1, 2, 3}), closes(read(localMs(20181228, 14, 30), 5)));
}

TEST_F(KBarReads, ReadCacheKeepsTheRetentionOfTheSpan) {
    const int32_t dates[] = {20181228, 20190102, 20190103, 20190104, 20190107};
    double first = 1;
    for (const int32_t date : dates) {
        saveDay(date, dayBars(date, first));
        first += 3;
    }
    EXPECT_EQ(15u, read(localMs(20190107, 14, 30), 15).data.size());
    removeFiles();
    // Minute bars keep 2 + 1 trade days by default.
    EXPECT_EQ((std::vector<double>{7, 8, 9, 10, 11, 12, 13, 14, 15}), closes(read(localMs(20190107, 14, 30), 15)));

    KBarSqliteProxy longer;
    longer.init(scratch.path(), true);
    longer.cacheDays[60] = 10;
    EXPECT_EQ(10, longer.getCacheDays(2, 1));
    EXPECT_EQ(16, longer.getCacheDays(0, 1));
    EXPECT_EQ(2, longer.getCacheDays(2, 5));
    first = 1;
    for (const int32_t date : dates) {
        saveDay(longer, date, dayBars(date, first));
        first += 3;
    }
    EXPECT_EQ(15u, read(longer, localMs(20190107, 14, 30), 15).data.size());
    removeFiles();
    EXPECT_EQ(15u, read(longer, localMs(20190107, 14, 30), 15).data.size());
}

TEST_F(KBarReads, SaveAfterAMissIsSeenByTheNextRead) {
    saveDay(20190102, dayBars(20190102, 4));
    EXPECT_EQ((std::vector<double>{4, 5, 6}), closes(read(localMs(20190103, 14, 30), 3)));  // 01-03: no file
    saveDay(20190103, dayBars(20190103, 7));
    EXPECT_EQ((std::vector<double>{7, 8, 9}), closes(read(localMs(20190103, 14, 30), 3)));

    // A replaced group of a cached date is read again as well.
    saveDay(20190103, dayBars(20190103, 70));
    EXPECT_EQ((std::vector<double>{70, 71, 72}), closes(read(localMs(20190103, 14, 30), 3)));
}

// A read that drew "nothing older" from an earlier walk must not keep that conclusion once an
// older date is saved through the same store.
TEST_F(KBarReads, SaveOlderThanTheOldestDateReadIsSeenByTheNextRead) {
    saveDay(20190102, dayBars(20190102, 4));
    saveDay(20190103, dayBars(20190103, 7));
    EXPECT_EQ((std::vector<double>{4, 5, 6, 7, 8, 9}), closes(read(localMs(20190103, 14, 30), 10)));

    saveDay(20181228, dayBars(20181228, 1));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}), closes(read(localMs(20190103, 14, 30), 10)));
    // The walk that saw the new date draws the conclusion again.
    removeFiles();
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}), closes(read(localMs(20190103, 14, 30), 10)));
}

// A file whose pages are damaged fails every read with 205 and an ERROR line naming it, and
// leaves nothing cached: once the file is mended the same store reads it.
TEST_F(KBarReads, ACorruptFileFailsItsReadsAndLeavesNothingCached) {
    saveDay(20190102, dayBars(20190102, 4));
    saveDay(20190103, dayBars(20190103, 7));
    const std::string path = store.getDatabasePath(20190103);
    kolvex3test::corruptDatabasePages(path, 2);

    KBarSqliteProxy lister;
    lister.init(scratch.path(), true);
    const std::string log = capturedLog([&] {
        EXPECT_TRUE(read(store, localMs(20190103, 14, 30), 6, ryn::ENO_KBAR_SQLITE_RUN_FAIL).data.empty());
        algo::KBarList day;
        EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.loadTradeDayBarSet(20190103, 2, 1, {kSymbol}, day));
        EXPECT_TRUE(day.binBuf.empty());
        std::set<std::string> symbols;
        EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, lister.getSymbols(20190103, 2, 1, symbols));
        EXPECT_TRUE(symbols.empty());
    });
    EXPECT_NE(std::string::npos, log.find("|path=" + path)) << log;

    KBarSqliteProxy mender;
    mender.init(scratch.path(), true);
    ASSERT_EQ(0, sdkzif::TC_FileUtil::removePath(path, false));
    saveDay(mender, 20190103, dayBars(20190103, 70));
    EXPECT_EQ((std::vector<double>{4, 5, 6, 70, 71, 72}), closes(read(localMs(20190103, 14, 30), 6)));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, lister.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ(std::set<std::string>{kSymbol}, symbols);
}

// A read opens its file without making anything in it: a file no save has filled (here an empty
// one) reads as a day without rows and is left as it was.
TEST_F(KBarReads, AFileNoSaveHasFilledReadsAsEmptyAndIsLeftAsItWas) {
    const std::string path = store.getDatabasePath(20190102);
    std::ofstream(path, std::ios::binary).close();
    algo::KBarList day;
    EXPECT_EQ(ryn::ENO_SUCC, store.loadTradeDayBarSet(20190102, 2, 1, {kSymbol}, day));
    EXPECT_TRUE(day.binBuf.empty());
    std::set<std::string> symbols;
    EXPECT_EQ(ryn::ENO_SUCC, store.getSymbols(20190102, 2, 1, symbols));
    EXPECT_TRUE(symbols.empty());
    EXPECT_TRUE(read(localMs(20190102, 14, 30), 5).data.empty());
    EXPECT_EQ(0, std::ifstream(path, std::ios::binary | std::ios::ate).tellg());
}

TEST_F(KBarReads, TradeDayBarSetBindsItsSymbols) {
    const std::string quoted = "O'Neil.CS";
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(20190102, 2, 1,
                                               blobList({{"A.CS", blob("a")}, {"B.CS", blob("b")}, {quoted, blob("q")}}),
                                               false));
    algo::KBarList out;
    ASSERT_EQ(ryn::ENO_SUCC, store.loadTradeDayBarSet(20190102, 2, 1, {"') OR 1=1 --", "x' OR 'a'='a"}, out));
    EXPECT_TRUE(out.binBuf.empty());
    EXPECT_EQ(3, out.binType);

    ASSERT_EQ(ryn::ENO_SUCC, store.loadTradeDayBarSet(20190102, 2, 1, {quoted, "B.CS", quoted, "Z.CS"}, out));
    ASSERT_EQ(2u, out.binBuf.size());
    for (std::size_t i = 0; i < out.binBuf.size(); ++i) {
        EXPECT_EQ(blob(out.binBufKey[i] == quoted ? "q" : "b"), out.binBuf[i]) << out.binBufKey[i];
    }

    algo::KBarList other;
    EXPECT_EQ(ryn::ENO_SUCC, store.loadTradeDayBarSet(20190102, 2, 5, {"A.CS"}, other));  // other span
    EXPECT_EQ(ryn::ENO_SUCC, store.loadTradeDayBarSet(20190102, 2, 1, {}, other));
    EXPECT_TRUE(other.binBuf.empty());
    EXPECT_EQ(ryn::ENO_FILE_NOT_EXSIT, store.loadTradeDayBarSet(20200102, 2, 1, {"A.CS"}, other));
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(scratch.path() + "/2020", sdkzif::TC_FileUtil::kDirectoryMask));
}

// A group a newer writer extended (a field above a record's own, at any level) is a sound one:
// the save keeps it as received, the listing counts it, and the history reads its bars intact.
TEST_F(KBarReads, ANewerWritersGroupIsSavedListedAndReadAsTheSoundOne) {
    const std::vector<algo::KBar> day = dayBars(20190103, 7);
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::groupExtensions()) {
        SCOPED_TRACE(extension.name);
        removeFiles();
        KBarSqliteProxy fresh;
        fresh.init(scratch.path(), true);
        saveDay(fresh, 20190102, dayBars(20190102, 4));
        const std::string extended = extension.apply(groupBlob(kSymbol, 60, day));
        EXPECT_EQ(ryn::ENO_SUCC, fresh.saveBarList(20190103, 2, 1, blobList({{kSymbol, extended}}), false));
        algo::KBarList stored;
        ASSERT_EQ(ryn::ENO_SUCC, fresh.loadTradeDayBarSet(20190103, 2, 1, {kSymbol}, stored));
        EXPECT_EQ(stored.binBuf, std::vector<std::string>{extended});
        std::set<std::string> symbols;
        EXPECT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190103, 2, 1, symbols));
        EXPECT_EQ(symbols, std::set<std::string>{kSymbol});
        EXPECT_EQ(closes(read(fresh, localMs(20190103, 15, 0), 6)), (std::vector<double>{4, 5, 6, 7, 8, 9}));
        // Stored behind the store's back, as a store without the check kept it: read the same.
        KBarSqliteProxy later;
        later.init(scratch.path(), true);
        overwriteStored(20190103, extended);
        EXPECT_EQ(read(later, localMs(20190103, 15, 0), 6).data, read(fresh, localMs(20190103, 15, 0), 6).data);
    }
}

// Rows stored before the store refused such groups (written here behind its back): the read
// fails with the day's code instead of giving an empty or a wrong history.
TEST_F(KBarReads, CorruptBlobsFailTheReadWithoutAnException) {
    saveDay(20190102, dayBars(20190102, 4));
    saveDay(20190103, dayBars(20190103, 7));
    struct Case {
        std::string data;
        const char* logged;
        bool uncompresses;
    };
    const std::vector<algo::KBar> day = dayBars(20190103, 7);
    std::vector<Case> cases = {
        {"not an lz4 block", "kbar proxy uncompree failed!|currentTradeDate=20190103|barType=2|interval=1\n", false},
        {kbar_blobs::lz4("\x0a\x0a\x0a"),
         "kbar group unreadable!barKey=600000.CS_60|tradeDate=20190103|does not decode|error=", true},
        {kbar_blobs::lz4(std::string("\x29\x00\x01\x0a\x16\x03" "xyz" "\x0b", 10)), "does not decode|error=", true},
        {groupBlob(kSymbol, 60, {day[0], day[2], day[1]}),
         "kbar group unreadable!barKey=600000.CS_60|tradeDate=20190103|bars not in increasing timeStop|index=2", true},
        {groupBlob(kSymbol, 60, {day[0], day[1], day[1], day[2]}), "bars not in increasing timeStop|index=2", true}};
    // Groups that read only in part: before they were read whole, the history took them for a
    // day with fewer bars (or none) and the listing for sound ones.
    for (const damaged_blobs::Damage& damage : damaged_blobs::groupDamages()) {
        cases.push_back({damage.apply(groupBlob(kSymbol, 60, day)),
                         "kbar group unreadable!barKey=600000.CS_60|tradeDate=20190103|does not decode|error=", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        KBarSqliteProxy fresh;
        fresh.init(scratch.path(), true);
        overwriteStored(20190103, c.data);
        algo::KBarList out;
        const std::string log = capturedLog([&] {
            EXPECT_EQ(ryn::ENO_DATA_UNCOMPRESS_FAIL,
                      fresh.loadReverse(calendar_fixture::stock(), 2, 1, localMs(20190104, 14, 30), 6, out));
        });
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        // One line says what is wrong: a group that uncompresses is not said not to.
        EXPECT_EQ(c.uncompresses, log.find("uncompree") == std::string::npos) << log;
        EXPECT_TRUE(out.data.empty());
        // Such a group counts as missing, so that a preparation fetches it again.
        std::set<std::string> symbols;
        const std::string listing = capturedLog([&] { EXPECT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190103, 2, 1, symbols)); });
        EXPECT_TRUE(symbols.empty());
        EXPECT_NE(std::string::npos,
                  listing.find("]|stored kbar group unreadable, counted as missing!symbol=600000.CS|tradeDate=20190103|"
                               "type=60|" +
                               std::string(c.uncompresses ? "" : "does not uncompress|size=16")))
            << listing;
    }
}

// A stored group that does not read counts as missing also for the store that saved it, once a
// read has met it; saved over (fetched again), it reads.
TEST_F(KBarReads, AStoredGroupThatDoesNotReadIsMissingUntilSavedOver) {
    const std::vector<algo::KBar> day = saveTwoDaysBesideB();
    overwriteStored(20190103, groupBlob(kSymbol, 60, {day[0], day[2], day[1]}));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ((std::set<std::string>{kSymbol, "B.CS"}), symbols);  // as saved

    capturedLog([&] { read(store, localMs(20190103, 14, 30), 6, ryn::ENO_DATA_UNCOMPRESS_FAIL); });
    ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ(std::set<std::string>{"B.CS"}, symbols);

    saveDay(20190103, day);
    EXPECT_EQ((std::vector<double>{4, 5, 6, 7, 8, 9}), closes(read(localMs(20190103, 14, 30), 6)));
    ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ((std::set<std::string>{kSymbol, "B.CS"}), symbols);
}

// A day whose fetch failed is not a day without trades: every read that reaches it reports the
// fetch's code (whether the day has a file or not, and whatever an earlier read concluded)
// until a save stores the day. Other symbols and shorter reads are not touched.
TEST_F(KBarReads, ADayWhoseFetchFailedFailsTheReadsThatReachItUntilSaved) {
    saveDay(20190102, dayBars(20190102, 4));
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(20190103, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    saveDay(20190104, dayBars(20190104, 10));
    // The walk passes over 2019-01-03 (no row for the stock) and remembers it.
    EXPECT_EQ((std::vector<double>{4, 5, 6, 10, 11, 12}), closes(read(localMs(20190104, 14, 30), 100)));

    store.noteUnfetched(20190103, 2, 1, {kSymbol}, 9999);
    store.noteUnfetched(20181231, 2, 1, {"C.CS"}, 11);  // a day without a file
    const auto readOf = [&](const std::string& symbol, uint32_t count, algo::KBarList& out) {
        algo::RefData refData = calendar_fixture::stock();
        refData.symbol = symbol;
        int result = 0;
        const std::string log = capturedLog(
            [&] { result = store.loadReverse(refData, 2, 1, localMs(20190104, 14, 30), count, out); });
        return std::make_pair(result, log);
    };
    algo::KBarList out;
    const auto failed = readOf(kSymbol, 6, out);
    EXPECT_EQ(9999, failed.first);
    EXPECT_TRUE(out.data.empty());
    EXPECT_NE(std::string::npos,
              failed.second.find("]|kbar day not fetched!barKey=600000.CS_60|tradeDate=20190103|ret=9999\n"))
        << failed.second;
    EXPECT_EQ((std::vector<double>{10, 11, 12}), closes(read(localMs(20190104, 14, 30), 3)));
    // At the close the end time belongs to the next trading day, whose bars all come later.
    store.noteUnfetched(20190107, 2, 1, {kSymbol}, 8);
    EXPECT_EQ((std::vector<double>{10, 11, 12}), closes(read(localMs(20190104, 15, 0), 3)));
    EXPECT_EQ(11, readOf("C.CS", 100, out).first);
    EXPECT_EQ(ryn::ENO_SUCC, readOf("B.CS", 100, out).first);
    EXPECT_EQ(1u, out.data.size());

    saveDay(20190103, dayBars(20190103, 7));
    EXPECT_EQ((std::vector<double>{4, 5, 6, 7, 8, 9, 10, 11, 12}), closes(read(localMs(20190104, 14, 30), 9)));
}

// A span whose groups were all checked as they were stored is listed from its rows alone, none
// decoded again: a group spoiled behind the triggers' back (dropped first) is still listed. It is
// never served all the same: its read reports 11, after which it counts as missing, in this
// process and, its span's mark gone, for the next listing of the file too.
TEST_F(KBarReads, ASpanOfCheckedGroupsIsListedWithoutDecodingThem) {
    const std::vector<algo::KBar> day = saveTwoDaysBesideB();
    ASSERT_EQ(SQLITE_OK, RawDatabase(store.getDatabasePath(20190103)).exec("DROP TRIGGER checked_span_update;"));
    overwriteStored(20190103, groupBlob(kSymbol, 60, {day[0], day[2], day[1]}));

    KBarSqliteProxy fresh;
    fresh.init(scratch.path(), true);
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ((std::set<std::string>{kSymbol, "B.CS"}), symbols);
    capturedLog([&] { read(fresh, localMs(20190103, 14, 30), 6, ryn::ENO_DATA_UNCOMPRESS_FAIL); });
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ(std::set<std::string>{"B.CS"}, symbols);

    KBarSqliteProxy restarted;
    restarted.init(scratch.path(), true);
    symbols.clear();
    capturedLog([&] { ASSERT_EQ(ryn::ENO_SUCC, restarted.getSymbols(20190103, 2, 1, symbols)); });
    EXPECT_EQ(std::set<std::string>{"B.CS"}, symbols);
}

// A file an older store wrote has no span marked: a listing of a span checks its groups and, when
// every one reads, marks the span in the file, so that no later listing decodes them again (a
// writer holding the file meanwhile only puts that off). A row another program stores afterwards
// drops the mark, and the span is checked again.
TEST_F(KBarReads, AnOlderFileIsCheckedUntilAListingFindsAllItsGroupsSound) {
    RawDatabase older(store.getDatabasePath(20190103));
    ASSERT_EQ(SQLITE_OK,
              older.exec("CREATE TABLE BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY (symbol,type));"));
    const auto storeRow = [&older](const std::string& symbol, int64_t type, const std::string& data) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_prepare_v2(older.handle(), "REPLACE INTO BAR VALUES(?,?,?)", -1, &statement, nullptr));
        sqlite3_bind_text(statement, 1, symbol.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, type);
        sqlite3_bind_blob(statement, 3, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(SQLITE_DONE, sqlite3_step(statement));
        sqlite3_finalize(statement);
    };
    const std::vector<algo::KBar> day = dayBars(20190103, 7);
    storeRow("A.CS", 60, blob("a"));
    storeRow("B.CS", 60, groupBlob("B.CS", 60, {day[1], day[0]}));
    storeRow("C.CS", 300, blob("c"));
    const auto listing = [this](int32_t interval) {
        KBarSqliteProxy fresh;
        fresh.init(scratch.path(), true);
        std::set<std::string> symbols;
        capturedLog([&] { EXPECT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190103, 2, interval, symbols)); });
        return symbols;
    };
    const std::string markTable = "SELECT name FROM sqlite_master WHERE name='CHECKED_SPAN'";
    ASSERT_EQ(SQLITE_OK, older.exec("BEGIN IMMEDIATE;"));
    EXPECT_EQ(std::set<std::string>{"C.CS"}, listing(5));
    ASSERT_EQ(SQLITE_OK, older.exec("ROLLBACK;"));
    EXPECT_TRUE(older.rows(markTable).empty());

    EXPECT_EQ(std::set<std::string>{"A.CS"}, listing(1));  // B.CS does not read
    EXPECT_EQ(std::set<std::string>{"C.CS"}, listing(5));
    const std::string marks = "SELECT type FROM CHECKED_SPAN";
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"300"}}), older.rows(marks));

    storeRow("D.CS", 300, "not an lz4 block");
    EXPECT_TRUE(older.rows(marks).empty());
    EXPECT_EQ(std::set<std::string>{"C.CS"}, listing(5));
}

// A read that fails on an older date concludes nothing from the later dates it read: the next
// read over them goes on to the older date again instead of answering short with success. A
// walk that ends at a stored group that does not read names its date, for its reader to fetch.
TEST_F(KBarReads, AReadThatFailsOnAnOlderDateConcludesNothing) {
    const struct {
        const char* fault;
        int code;
    } cases[] = {{"a stored group that does not read", ryn::ENO_DATA_UNCOMPRESS_FAIL}, {"a failed fetch", 9999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const bool unreadable = c.code == ryn::ENO_DATA_UNCOMPRESS_FAIL;
        KBarSqliteProxy fresh;
        fresh.init(scratch.path(), true);
        saveDay(fresh, 20190103, dayBars(20190103, 7));
        if (unreadable) {
            saveDay(fresh, 20190102, dayBars(20190102, 4));
            overwriteStored(20190102, "not an lz4 block");
        } else {
            fresh.noteUnfetched(20190102, 2, 1, {kSymbol}, c.code);
        }
        // 10:30 has one bar of 2019-01-03, 11:30 two: both need 2019-01-02.
        std::vector<int> codes;
        std::vector<int32_t> unreadableDays;
        capturedLog([&] {
            for (const int64_t endTime : {localMs(20190103, 10, 30), localMs(20190103, 11, 30)}) {
                algo::KBarList out;
                int32_t unreadableDay = -1;
                codes.push_back(fresh.loadReverse(calendar_fixture::stock(), 2, 1, endTime, 3, out, unreadableDay));
                unreadableDays.push_back(unreadableDay);
            }
        });
        EXPECT_EQ(codes, (std::vector<int>{c.code, c.code}));
        const int32_t named = unreadable ? 20190102 : 0;
        EXPECT_EQ(unreadableDays, (std::vector<int32_t>{named, named}));

        saveDay(fresh, 20190102, dayBars(20190102, 4));
        EXPECT_EQ((std::vector<double>{6, 7, 8}), closes(read(fresh, localMs(20190103, 11, 30), 3)));
        removeFiles();
    }
}

// The mark of a listing only saves later checks: it waits for no other connection. A reader
// holding the file when the listing would mark it leaves the span unmarked, even when it lets go
// at once (here: as soon as the listing's write waits for it); the next listing marks it.
TEST_F(KBarReads, AListingDoesNotWaitToMarkItsSpan) {
    RawDatabase older(store.getDatabasePath(20190103));
    ASSERT_EQ(SQLITE_OK,
              older.exec("CREATE TABLE BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY (symbol,type));"));
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(older.handle(), "INSERT INTO BAR VALUES('A.CS',60,?)", -1, &statement,
                                            nullptr));
    const std::string sound = blob("a");
    sqlite3_bind_blob(statement, 1, sound.data(), static_cast<int>(sound.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(statement));
    sqlite3_finalize(statement);
    const std::string markTable = "SELECT name FROM sqlite_master WHERE name='CHECKED_SPAN'";

    // The reader holds its read lock until the transaction ends; the probe (no busy wait) cannot
    // begin a read while a writer waits for the file.
    ASSERT_EQ(SQLITE_OK, older.exec("BEGIN; SELECT count(*) FROM BAR;"));
    RawDatabase probe(store.getDatabasePath(20190103));
    KBarSqliteProxy lister;
    lister.init(scratch.path(), true);
    std::set<std::string> symbols;
    auto listing = std::async(std::launch::async, [&] { return lister.getSymbols(20190103, 2, 1, symbols); });
    bool held = true;
    while (listing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        if (held && probe.exec("SELECT count(*) FROM BAR;") == SQLITE_BUSY) {
            ASSERT_EQ(SQLITE_OK, older.exec("ROLLBACK;"));
            held = false;
        }
    }
    if (held) {
        ASSERT_EQ(SQLITE_OK, older.exec("ROLLBACK;"));
    }
    EXPECT_EQ(ryn::ENO_SUCC, listing.get());
    EXPECT_EQ(std::set<std::string>{"A.CS"}, symbols);
    EXPECT_TRUE(older.rows(markTable).empty());

    KBarSqliteProxy next;
    next.init(scratch.path(), true);
    ASSERT_EQ(ryn::ENO_SUCC, next.getSymbols(20190103, 2, 1, symbols));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"60"}}), older.rows("SELECT type FROM CHECKED_SPAN"));
}

TEST_F(KBarReads, UnknownMarketGivesNothing) {
    algo::RefData refData = calendar_fixture::stock();
    refData.tradeMarket = "XX";
    algo::KBarList out;
    EXPECT_EQ(ryn::ENO_SUCC, store.loadReverse(refData, 2, 1, localMs(20190103, 14, 30), 5, out));
    EXPECT_TRUE(out.data.empty());
}

TEST_F(KBarReads, TodayComesFromTheCurrentDayBarsOnly) {
    KBarSqliteProxy live;
    live.init(scratch.path(), false);
    saveDay(live, 20190102, dayBars(20190102, 4));
    saveDay(live, 20190103, dayBars(20190103, 7));  // a row for today: not read

    EXPECT_EQ((std::vector<double>{5, 6}), closes(read(live, localMs(20190103, 14, 30), 2)));
    live.updateCurrentDayBar(minuteBar(20190103, 9, 31, 70), true);
    live.updateCurrentDayBar(minuteBar(20190103, 9, 32, 80), true);
    live.updateCurrentDayBar(minuteBar(20190103, 14, 45, 90), true);  // after the end time
    EXPECT_EQ((std::vector<double>{5, 6, 70, 80}), closes(read(live, localMs(20190103, 14, 30), 4)));

    live.clearPending(0);
    EXPECT_EQ((std::vector<double>{6}), closes(read(live, localMs(20190103, 14, 30), 1)));
}

TEST_F(KBarReads, CurrentDayMergeRules) {
    struct Step {
        int64_t minute;  // minutes after 10:00
        double close;
        bool isFinal;
        int64_t span;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"notice then later bar", {{1, 1, false, 60}, {2, 2, true, 60}}, {2}},
        {"pushed then later bar", {{1, 1, true, 60}, {2, 2, true, 60}}, {1, 2}},
        {"same stop replaces", {{1, 1, true, 60}, {1, 5, true, 60}}, {5}},
        {"older bar refused but its flag kept", {{2, 2, true, 60}, {1, 1, false, 60}, {3, 3, true, 60}}, {3}},
        {"daily bar always replaces", {{5, 1, true, 86400}, {1, 2, true, 86400}}, {2}},
    };
    for (const Case& c : cases) {
        KBarSqliteProxy live;
        for (const Step& step : c.steps) {
            algo::KBar record = bar(kSymbol, 20190103, localMs(20190103, 10, step.minute), step.span, step.close);
            live.refreshCurrentDayBar(record, step.isFinal);
        }
        const int32_t barType = c.steps[0].span == 86400 ? 0 : 2;
        std::vector<algo::KBar> collected;
        ASSERT_EQ(ryn::ENO_SUCC, live.loadCurrentDayBar(calendar_fixture::stock(), 20190103, barType, 1,
                                                        localMs(20190103, 23, 0), 10, collected))
            << c.name;
        std::vector<double> values;
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) values.push_back(it->close);
        EXPECT_EQ(c.expected, values) << c.name;
    }

    KBarSqliteProxy live;
    std::vector<algo::KBar> collected;
    EXPECT_EQ(KBarSqliteProxy::kNoCurrentDayEntry,
              live.loadCurrentDayBar(calendar_fixture::stock(), 20190103, 2, 1, localMs(20190103, 23, 0), 10, collected));
    live.refreshCurrentDayBar(minuteBar(20190103, 10, 0, 1), true);
    const std::string log = capturedLog([&] { live.refreshCurrentDayBar(minuteBar(20190104, 10, 0, 2), true); });
    EXPECT_NE(std::string::npos,
              log.find("tradedate change!barKey :600000.CS_60|last tradedate=20190103|bar tradedate=20190104"))
        << log;
    EXPECT_EQ(KBarSqliteProxy::kCurrentDayOfOtherDate,
              live.loadCurrentDayBar(calendar_fixture::stock(), 20190103, 2, 1, localMs(20190103, 23, 0), 10, collected));
    ASSERT_EQ(ryn::ENO_SUCC,
              live.loadCurrentDayBar(calendar_fixture::stock(), 20190104, 2, 1, localMs(20190104, 23, 0), 10, collected));
    ASSERT_EQ(1u, collected.size());
    EXPECT_EQ(2, collected[0].close);
}

TEST_F(KBarReads, LiveBarsMergeWhileAReaderTakesThem) {
    KBarSqliteProxy live;
    live.init(scratch.path(), false);
    const int kBars = 500;
    std::thread pusher([&live] {
        for (int i = 0; i < kBars; ++i) {
            live.updateCurrentDayBar(bar(kSymbol, 20190103, localMs(20190103, 9, 30) + i * 60000LL, 60, i), true);
        }
    });
    std::size_t seen = 0;
    while (seen < static_cast<std::size_t>(kBars)) {
        std::vector<algo::KBar> collected;
        live.loadCurrentDayBar(calendar_fixture::stock(), 20190103, 2, 1, localMs(20190104, 0, 0), kBars, collected);
        ASSERT_GE(collected.size(), seen);  // the day only grows
        seen = collected.size();
    }
    pusher.join();
}

TEST_F(KBarReads, SymbolsOfATradeDate) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(20190102, 2, 1, blobList({{"A.CS", blob("a")}, {"B.CS", blob("b")}}), false));
    KBarSqliteProxy fresh;
    fresh.init(scratch.path(), true);
    std::set<std::string> symbols = {"kept"};
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190102, 2, 1, symbols));  // from the file, added
    EXPECT_EQ((std::set<std::string>{"A.CS", "B.CS", "kept"}), symbols);
    RawDatabase(fresh.getDatabasePath(20190102)).exec("DELETE FROM BAR;");
    symbols.clear();
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getSymbols(20190102, 2, 1, symbols));  // remembered
    EXPECT_EQ((std::set<std::string>{"A.CS", "B.CS"}), symbols);
    EXPECT_EQ(ryn::ENO_FILE_NOT_EXSIT, fresh.getSymbols(20190103, 2, 1, symbols));
}

}  // namespace

}  // namespace kolvex3test::kbar_sqlite_proxy_reads
