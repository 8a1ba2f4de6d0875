// The K-bar store's files and writes: the per-trade-date file and its table, batches of blobs,
// tick rows, the span rules of the type column, and failures (busy, not a database, bad rows).
#include "strategy/store/KBarSqliteProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "codec/TteReader.h"
#include "common/ENO.h"
#include "records/algo/Quote.h"
#include "support/ChinaTimeZone.h"
#include "support/KBarBlobs.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace kolvex3test::kbar_sqlite_proxy_writes {
namespace {

using kbar_blobs::RawDatabase;
using kbar_blobs::bar;
using kbar_blobs::blobList;
using kbar_blobs::groupBlob;
using ryn::KBarSqliteProxy;

// Trade date in yyyymmdd form: file() splits it into the year directory "2019" and the file name
// "20190102".
const int32_t kDate = 20190102;
// The time of every one-bar blob here; adding 60000 ms gives the next minute's bar.
const int64_t kTenOClock = 1546394400000;  // 2019-01-02 10:00 in UTC+8

// Runs steps with gtest capturing stdout and returns what they printed, because the store reports
// its faults as stdout lines that the tests search.
template <typename Steps>
std::string capturedLog(Steps steps) {
    testing::internal::CaptureStdout();
    steps();
    return testing::internal::GetCapturedStdout();
}

// Checks by type mask, so a directory at the path does not count as the database file.
bool isFile(const std::string& path) { return sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask); }
bool isDirectory(const std::string& path) {
    return sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kDirectoryMask);
}

// Each test gets its own scratch directory and a store initialised on it, so no file or saved
// symbol carries over between tests.
class KBarWrites : public ::testing::Test {
protected:
    // Runs after both members are built; scratch comes first because members are constructed in
    // declaration order, so scratch.path() is already valid here.
    KBarWrites() { store.init(scratch.path(), true); }

    // Expected database path: root, year, date; e.g. 20190102 gives <root>/2019/20190102, which
    // the first test checks against getDatabasePath.
    std::string file(int32_t date = kDate) const {
        return scratch.path() + "/" + std::to_string(date).substr(0, 4) + "/" + std::to_string(date);
    }
    // One 60-second bar at ten o'clock whose close sets it apart, so blobs for different symbols
    // or prices differ byte for byte.
    std::string minuteBlob(const std::string& symbol, double close) const {
        return groupBlob(symbol, 60, {bar(symbol, kDate, kTenOClock, 60, close)});
    }
    // A sound group blob of its own for each label.
    static std::string blob(const std::string& label) {
        return groupBlob(label, 60, {bar(label, kDate, kTenOClock, 60, 1.0)});
    }

    // Must stay declared above store, since the constructor body reads its path.
    kolvex3test::ScratchDirectory scratch{"stores-kbar-writes"};
    KBarSqliteProxy store;
};

TEST_F(KBarWrites, FileOfATradeDateAndItsTable) {
    // getDatabasePath alone makes the year directory: the next check runs before any save.
    EXPECT_EQ(file(), store.getDatabasePath(kDate));
    EXPECT_TRUE(isDirectory(scratch.path() + "/2019"));

    // Bar type 2 with interval 1 stores type 60; false as the last argument sends the batch to the
    // file.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", minuteBlob("A.CS", 10)}}), false));
    RawDatabase db(file());
    // Rows with a NULL sql, such as an index SQLite builds itself for the primary key, are
    // filtered out, leaving the store's six statements in the order they were created.
    const auto schema = db.rows("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    ASSERT_EQ(6u, schema.size());
    EXPECT_EQ("CREATE TABLE BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY (symbol,type))", schema[0][0]);
    EXPECT_EQ("CREATE INDEX idx_symbol ON BAR ( symbol COLLATE NOCASE )", schema[1][0]);
    EXPECT_EQ("CREATE INDEX idx_type ON BAR ( type COLLATE NOCASE )", schema[2][0]);
    // Beside the table: the spans whose groups were all checked, and what drops a span's mark.
    EXPECT_EQ("CREATE TABLE CHECKED_SPAN (type INTEGER PRIMARY KEY)", schema[3][0]);
    // Together with the update trigger, any write to BAR, including one made outside the store,
    // removes the mark of the row's type.
    EXPECT_EQ("CREATE TRIGGER checked_span_insert AFTER INSERT ON BAR BEGIN DELETE FROM CHECKED_SPAN WHERE "
              "type=NEW.type; END",
              schema[4][0]);
    EXPECT_EQ("CREATE TRIGGER checked_span_update AFTER UPDATE ON BAR BEGIN DELETE FROM CHECKED_SPAN WHERE "
              "type=NEW.type; END",
              schema[5][0]);
}

// A save checks every group it stores, so a span that held only checked groups (or none) is
// marked after it; a row another program stored (its groups unchecked) drops the mark, and a
// save beside such a row leaves the span unmarked.
TEST_F(KBarWrites, ASaveMarksASpanThatHoldsOnlyCheckedGroups) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    RawDatabase db(file());
    const std::string marks = "SELECT type FROM CHECKED_SPAN ORDER BY type";
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"60"}}), db.rows(marks));
    // The insert trigger removed the mark, yet it is back after the save: the store marks the span
    // after its rows are in.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"60"}}), db.rows(marks));

    // A foreign row in span 300 holds a group the store never checked; span 60 keeps its mark.
    ASSERT_EQ(SQLITE_OK, db.exec("REPLACE INTO BAR VALUES('X.CS', 300, 'x');"));
    // Interval 5 maps to type 300, where X.CS lies unchecked, so the save leaves 300 unmarked and
    // 60 as it was.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 5, blobList({{"C.CS", blob("c")}}), false));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"60"}}), db.rows(marks));

    // REPLACE on an existing key still fires the insert trigger, so the store's own row
    // overwritten from outside unmarks span 60.
    ASSERT_EQ(SQLITE_OK, db.exec("REPLACE INTO BAR VALUES('A.CS', 60, 'a');"));
    EXPECT_TRUE(db.rows(marks).empty());
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    EXPECT_TRUE(db.rows(marks).empty());
}

TEST_F(KBarWrites, BatchOfSeveralSymbolsIsStoredAsReceived) {
    // The third group is labelled "raw", not C.CS, and the apostrophe in O'Neil.CS must survive
    // the SQL: each row takes its symbol from the list's key.
    const algo::KBarList list =
        blobList({{"A.CS", minuteBlob("A.CS", 10)}, {"O'Neil.CS", minuteBlob("O'Neil.CS", 11)}, {"C.CS", blob("raw")}});
    // Bar type 2, interval 5 gives type 300, the span in seconds (5 × 60).
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 5, list, false));
    RawDatabase db(file());
    const auto rows = db.rows("SELECT symbol, type, data FROM BAR ORDER BY symbol");
    ASSERT_EQ(3u, rows.size());
    // The data column holds the list's blob byte for byte, not a re-encoded copy.
    EXPECT_EQ((std::vector<std::string>{"A.CS", "300", list.binBuf[0]}), rows[0]);
    EXPECT_EQ((std::vector<std::string>{"C.CS", "300", list.binBuf[2]}), rows[1]);
    EXPECT_EQ((std::vector<std::string>{"O'Neil.CS", "300", list.binBuf[1]}), rows[2]);

    std::set<std::string> symbols;
    // The symbols saved through this store come back for the same date, bar type and interval.
    ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(kDate, 2, 5, symbols));
    EXPECT_EQ((std::set<std::string>{"A.CS", "C.CS", "O'Neil.CS"}), symbols);
}

TEST_F(KBarWrites, TypeColumnIsTheSpanInSeconds) {
    struct Case {
        int32_t barType;
        int32_t interval;
        const char* type;
    };
    // Minute type 2 gives interval × 60 (1→60, 15→900, 1440→86400); type 0 interval 1 gives 86400;
    // type 3 interval 5 gives 432000, five times 86400.
    const Case cases[] = {{2, 1, "60"}, {2, 15, "900"}, {0, 1, "86400"}, {2, 1440, "86400"}, {3, 5, "432000"}};
    for (const Case& c : cases) {
        // A blob unique to each case, so the query shows which save's row holds each type.
        const std::string data = blob("blob-" + std::to_string(c.barType) + "-" + std::to_string(c.interval));
        ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, c.barType, c.interval, blobList({{"A.CS", data}}), false));
        RawDatabase db(file());
        EXPECT_EQ((std::vector<std::vector<std::string>>{{data}}),
                  db.rows(std::string("SELECT data FROM BAR WHERE type=") + c.type))
            << c.barType << "/" << c.interval;
    }
    // Daily interval 1 and minute interval 1440 share 86400: the later save won.
    RawDatabase db(file());
    // Five saves but four rows: two cases share type 86400, and the primary key (symbol,type)
    // makes the second replace the first.
    EXPECT_EQ(4u, db.rows("SELECT symbol FROM BAR").size());

    // A group of span 90 is stored as minute interval 1 (type 60), replacing the row.
    algo::KBarGroupBin groupBin = ryn::KBarProxy::toBarGroupBin(algo::KBarGroup());
    groupBin.symbol = "A.CS";
    groupBin.timsSpan = 90;
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarGroupBin(kDate, groupBin));
    std::string expected;
    // The expected data is transToBin of the same group: saveBarGroupBin stores that serialised
    // form under the type it derives from timsSpan.
    ASSERT_TRUE(ryn::KBarProxy::transToBin(groupBin, expected));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{expected}}), db.rows("SELECT data FROM BAR WHERE type=60"));
}

TEST_F(KBarWrites, TickRowsHoldTheQuotesOfTheText) {
    const std::string line1 = "L1,A.CS,10.1,10.2,300,400,10.15,5,50.75,100000,1015000,10.5,9.9,10.0,10.05,"
                              "20190102-093000-500,20190102-093000-600,20190102,20190102-093000-400,0,11.0,9.0,1234,0,0";
    const std::string line2 = "L2,A.CS,10.2,10.3,300,400,10.25,5,50.75,100000,1015000,10.5,9.9,10.0,10.05,"
                              "20190102-093003-500,20190102-093003-600,20190102,20190102-093003-400,0,11.0,9.0,1234,0,0";
    // A.CS carries lz4-compressed comma text of two quotes; B.CS carries an empty blob.
    const algo::KBarList list =
        blobList({{"A.CS", kbar_blobs::lz4(line1 + "\n" + line2 + "\n")}, {"B.CS", ""}});
    // Bar type 4 stores type 0.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 4, 1, list, true));  // ticks go to disk in any case

    RawDatabase db(file());
    // typeof shows how an empty blob was stored, since an empty text and an empty blob read back
    // the same.
    const auto rows = db.rows("SELECT symbol, type, data, typeof(data) FROM BAR ORDER BY symbol");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("0", rows[0][1]);
    std::vector<algo::Quote> quotes;
    // The row is decoded with the codec's reader, so the store converted the text into the binary
    // quote form.
    sdkzif::TteReader reader(rows[0][2].data(), rows[0][2].size());
    reader.read(quotes, 0, true);
    ASSERT_EQ(2u, quotes.size());
    EXPECT_EQ("A.CS", quotes[0].symbol);
    // 10.25 is the seventh field of the second line, the one read into last.
    EXPECT_EQ(10.25, quotes[1].last);
    EXPECT_EQ((std::vector<std::string>{"B.CS", "0", "", "blob"}), rows[1]);

    // A tick blob that does not uncompress fails the whole batch.
    std::string log = capturedLog([&] {
        // C.CS, an empty blob, is acceptable on its own; D.CS's two bytes do not uncompress, and
        // the whole call fails.
        EXPECT_EQ(ryn::ENO_DATA_UNCOMPRESS_FAIL,
                  store.saveBarList(kDate, 4, 1, blobList({{"C.CS", ""}, {"D.CS", "\xff\xff"}}), false));
    });
    EXPECT_NE(std::string::npos, log.find("lz4Uncompress failed |symbol=D.CS|tradeDate20190102|bin.size=2")) << log;
    // Still only A.CS and B.CS: C.CS from the failed batch was not stored either.
    EXPECT_EQ(2u, db.rows("SELECT symbol FROM BAR").size());
}

TEST_F(KBarWrites, ListsThatWriteNothing) {
    // Three blobs against two keys.
    algo::KBarList mismatch = blobList({{"A.CS", "a"}, {"B.CS", "b"}});
    mismatch.binBuf.push_back("c");
    const std::string log = capturedLog(
        [&] { EXPECT_EQ(ryn::ENO_DATA_UNCOMPRESS_FAIL, store.saveBarList(20200102, 2, 1, mismatch, false)); });
    EXPECT_NE(std::string::npos, log.find("save bargroup binBuf not match!binBuf size=3|binBufKey size=2")) << log;
    EXPECT_FALSE(isDirectory(scratch.path() + "/2020"));

    // An empty list succeeds yet opens nothing, so no 2021 directory appears.
    EXPECT_EQ(ryn::ENO_SUCC, store.saveBarList(20210104, 2, 1, algo::KBarList(), false));
    EXPECT_FALSE(isDirectory(scratch.path() + "/2021"));

    algo::KBarList notCompressed = blobList({{"A.CS", "a"}});
    // binType 2 is refused with ENO_DO_NOT_SUPPORT before any directory is made.
    notCompressed.binType = 2;
    EXPECT_EQ(ryn::ENO_DO_NOT_SUPPORT, store.saveBarList(20220104, 2, 1, notCompressed, false));
    EXPECT_FALSE(isDirectory(scratch.path() + "/2022"));

    // Bars in data only: the file and its table are made, nothing is stored.
    algo::KBarList barsOnly;
    // Each case here uses its own year, so each directory check sees only that case.
    barsOnly.binType = 3;
    barsOnly.data.push_back(bar("A.CS", 20230104, kTenOClock, 60, 1.0));
    EXPECT_EQ(ryn::ENO_SUCC, store.saveBarList(20230104, 2, 1, barsOnly, false));
    ASSERT_TRUE(isFile(file(20230104)));
    RawDatabase db(file(20230104));
    EXPECT_TRUE(db.rows("SELECT symbol FROM BAR").empty());
}

TEST_F(KBarWrites, OnlyToCacheKeepsBarsInMemory) {
    const std::vector<algo::KBar> bars = {bar("A.CS", kDate, kTenOClock, 60, 10),
                                          bar("A.CS", kDate, kTenOClock + 60000, 60, 11)};
    // true as the last argument keeps minute bars in memory, so no file is made.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", groupBlob("A.CS", 60, bars)}}), true));
    EXPECT_FALSE(isFile(file()));

    algo::RefData refData;
    refData.symbol = "A.CS";
    std::vector<algo::KBar> collected;
    // Asked at 10:01, both bars come back with the 10:01 bar (close 11) first, so results begin at
    // the latest bar.
    ASSERT_EQ(ryn::ENO_SUCC, store.loadCurrentDayBar(refData, kDate, 2, 1, kTenOClock + 60000, 10, collected));
    ASSERT_EQ(2u, collected.size());
    EXPECT_EQ(11, collected[0].close);

    const std::string log = capturedLog([&] {
        // A cache-only save decompresses too and rejects a blob that is not lz4, logging its own
        // line.
        EXPECT_EQ(ryn::ENO_DATA_UNCOMPRESS_FAIL,
                  store.saveBarList(kDate, 2, 1, blobList({{"B.CS", "not a block"}}), true));
    });
    EXPECT_NE(std::string::npos, log.find("kbar proxy uncompree failed!symbol=B.CS|currentTradeDate=20190102")) << log;
    // Bytes that uncompress but do not decode as a group fail with the same code.
    EXPECT_EQ(ryn::ENO_DATA_UNCOMPRESS_FAIL,
              store.saveBarList(kDate, 2, 1, blobList({{"B.CS", kbar_blobs::lz4("\x0a\x0a\x0a")}}), true));
}

TEST_F(KBarWrites, SavingAgainReplacesAndAFailedRowRollsBackTheBatch) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("first")}}), false));
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("second")}}), false));
    RawDatabase db(file());
    // The second save of the same symbol and type replaced the row rather than adding one.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"A.CS", blob("second")}}), db.rows("SELECT symbol, data FROM BAR"));

    // The trigger aborts only the insert of C.CS, the middle row of the next batch.
    ASSERT_EQ(SQLITE_OK, db.exec("CREATE TRIGGER refuse BEFORE INSERT ON BAR WHEN NEW.symbol='C.CS' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // A new proxy has no index of earlier saves, so its getSymbols below must read the file.
    KBarSqliteProxy fresh;
    fresh.init(scratch.path(), true);
    const std::string log = capturedLog([&] {
        EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL,
                  fresh.saveBarList(kDate, 2, 1,
                                    blobList({{"B.CS", blob("b")}, {"C.CS", blob("c")}, {"D.CS", blob("d")}}), false));
    });
    EXPECT_NE(std::string::npos, log.find("saveBars sql error:refused")) << log;
    // The SQLite message and the summary of the failed save are printed as separate lines.
    EXPECT_NE(std::string::npos, log.find("save bargroupbin failed!tradeDate=20190102|barType=2|interval=1|ret=205"));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"A.CS"}}), db.rows("SELECT symbol FROM BAR"));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getSymbols(kDate, 2, 1, symbols));  // not indexed: read from the file
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);
}

// A group that would give an empty or wrong history is refused with an ERROR line naming its
// symbol and day and is not stored (so the day is fetched again); the sound ones beside it are.
TEST_F(KBarWrites, UnsoundGroupsAreLeftOutOfTheBatch) {
    const algo::KBar ten = bar("B.CS", kDate, kTenOClock, 60, 10);
    const algo::KBar tenOhOne = bar("B.CS", kDate, kTenOClock + 60000, 60, 11);
    // Two entries: one sound bar, then one whose encoding "xyz" does not read as a bar.
    algo::KBarGroupBin badBar = ryn::KBarProxy::toBarGroupBin(algo::KBarGroup());
    badBar.symbol = "B.CS";
    badBar.data = {ryn::KBarProxy::toTimeStampKBar(ten), algo::TimeStampKBar()};
    badBar.data[1].binData = "xyz";
    std::string badBarBlob;
    ASSERT_TRUE(ryn::KBarProxy::transToBin(badBar, badBarBlob));
    // The save's code names the fault: a group that does not read, or bars out of order.
    const struct {
        const char* why;
        std::string blob;
        const char* fault;
        int code;
    } cases[] = {
        {"does not uncompress", "not an lz4 block", "does not uncompress|size=16", ryn::ENO_DATA_UNCOMPRESS_FAIL},
        {"group does not decode", kbar_blobs::lz4("\x0a\x0a\x0a"), "does not decode|error=",
         ryn::ENO_DATA_UNCOMPRESS_FAIL},
        {"a bar does not decode", badBarBlob, "does not decode|error=", ryn::ENO_DATA_UNCOMPRESS_FAIL},
        {"bars out of order", groupBlob("B.CS", 60, {tenOhOne, ten}), "bars not in increasing timeStop|index=1",
         ryn::ENO_KBAR_DATA_UNVALID},
        {"a bar twice", groupBlob("B.CS", 60, {ten, tenOhOne, tenOhOne}), "bars not in increasing timeStop|index=2",
         ryn::ENO_KBAR_DATA_UNVALID},
    };
    int32_t date = kDate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A new date per case gives each case a fresh file, 20190103 to 20190107.
        ++date;
        const algo::KBarList list = blobList({{"A.CS", blob("a")}, {"B.CS", c.blob}, {"C.CS", blob("c")}});
        const std::string log =
            capturedLog([&] { EXPECT_EQ(c.code, store.saveBarList(date, 2, 1, list, false)); });
        EXPECT_NE(std::string::npos, log.find("kbar group refused!symbol=B.CS|tradeDate=" + std::to_string(date) +
                                              "|barType=2|interval=1|" + c.fault))
            << log;
        RawDatabase db(file(date));
        // The call returned an error, yet A.CS and C.CS were stored and the save's index lists
        // just them: only the unsound group is left out.
        EXPECT_EQ((std::vector<std::vector<std::string>>{{"A.CS"}, {"C.CS"}}),
                  db.rows("SELECT symbol FROM BAR ORDER BY symbol"));
        std::set<std::string> symbols;
        ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(date, 2, 1, symbols));
        EXPECT_EQ((std::set<std::string>{"A.CS", "C.CS"}), symbols);
    }
}

TEST_F(KBarWrites, BusyDatabaseFailsAfterTheBusyTimeOut) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    RawDatabase other(file());
    // BEGIN IMMEDIATE takes the write lock and keeps it while the insert stays uncommitted.
    ASSERT_EQ(SQLITE_OK, other.exec("BEGIN IMMEDIATE; INSERT INTO BAR VALUES('Z.CS', 60, 'z');"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.saveBarList(kDate, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bounds require the store to wait about a second for the lock and then give up, neither
    // failing at once nor hanging.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    // The rollback frees the file, and Z.CS never lands.
    ASSERT_EQ(SQLITE_OK, other.exec("ROLLBACK;"));
}

TEST_F(KBarWrites, CommitThatCannotGoThroughIsAFailure) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    RawDatabase reader(file());
    // An open read transaction keeps its shared lock: the writer cannot commit past it.
    ASSERT_EQ(SQLITE_OK, reader.exec("BEGIN; SELECT count(*) FROM BAR;"));
    // The commit fails while the reader's transaction is open.
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.saveBarList(kDate, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    ASSERT_EQ(SQLITE_OK, reader.exec("COMMIT;"));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"A.CS"}}), reader.rows("SELECT symbol FROM BAR"));
    std::set<std::string> symbols;
    // The failed save added nothing to the index: B.CS is absent.
    ASSERT_EQ(ryn::ENO_SUCC, store.getSymbols(kDate, 2, 1, symbols));
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);
}

TEST_F(KBarWrites, FileThatIsNotADatabase) {
    sdkzif::TC_FileUtil::makeDirs(scratch.path() + "/2019");
    // 2048 bytes of 'x' in place of the database file.
    ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(file(), std::string(2048, 'x')));
    const std::string log = capturedLog([&] {
        // Opening succeeds, so the failure is a run failure that arises when the first statement
        // is executed.
        EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    });
    // The line as it stands, and the file on a line of its own so that a user can remove it.
    EXPECT_NE(std::string::npos, log.find("]|getWriteDatabase sqlite3_exec sql error:file is not a database\n")) << log;
    // The path is logged on its own line.
    EXPECT_NE(std::string::npos, log.find("]|bar database file=" + file() + "\n")) << log;
    algo::KBarList out;
    // Reads of the same file fail with the same code as the save.
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.loadTradeDayBarSet(kDate, 2, 1, {"A.CS"}, out));
    std::set<std::string> symbols;
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.getSymbols(kDate, 2, 1, symbols));
}

TEST_F(KBarWrites, ADatabaseThatCannotBeOpened) {
    const std::string blocked = scratch.path() + "/blocked";
    // The root is a regular file, so no year directory can be made below it.
    ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(blocked, "not a folder"));
    // init can be called again on a live store to point it at another root.
    store.init(blocked, true);
    const std::string log = capturedLog([&] {
        EXPECT_EQ(ryn::ENO_KBAR_SQLITE_OPEN_FAIL,
                  store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    });
    EXPECT_NE(std::string::npos, log.find("]|create database error!tradeDate=20190102\n")) << log;
    // rc=14 is SQLite's "cannot open" code, logged with the path it tried.
    EXPECT_NE(std::string::npos,
              log.find("]|bar database file=" + blocked + "/2019/20190102|rc=14|unable to open database file\n"))
        << log;
}

TEST_F(KBarWrites, SetCacheDirSwitchesDirectoryAndForgetsSavedSymbols) {
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"A.CS", blob("a")}}), false));
    // A second proxy on the same root writes X.CS without this store knowing.
    KBarSqliteProxy other;  // behind the store's back
    other.init(scratch.path(), true);
    ASSERT_EQ(ryn::ENO_SUCC, other.saveBarList(kDate, 2, 1, blobList({{"X.CS", blob("x")}}), false));
    std::set<std::string> symbols;
    // Only A.CS comes back: this store answers from its own index of saves, not from the file.
    store.getSymbols(kDate, 2, 1, symbols);
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);  // from the index of saves

    // Setting the cache directory clears that index, even for the same directory, so the next
    // query reads the file and sees X.CS.
    ASSERT_TRUE(store.setCacheDir(scratch.path()));
    store.getSymbols(kDate, 2, 1, symbols);
    EXPECT_EQ((std::set<std::string>{"A.CS", "X.CS"}), symbols);  // read from the file

    ASSERT_TRUE(store.setCacheDir(scratch.path() + "/other"));
    // After the switch, saves go below the new root, which gets its own year directory.
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBarList(kDate, 2, 1, blobList({{"B.CS", blob("b")}}), false));
    EXPECT_TRUE(isFile(scratch.path() + "/other/2019/20190102"));
}

}  // namespace

}  // namespace kolvex3test::kbar_sqlite_proxy_writes
