// The season store (<root>/SEASON, table t_season), the base data file and the exchange rates.
#include "strategy/store/DataHelper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "common/ENO.h"
#include "strategy/store/ObjToBin.h"
#include "support/CorruptDatabase.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace {

using ryn::DataHelper;

algo::SymbolField seasonRecord(int64_t updateTime, double value) {
    algo::SymbolField record;
    record.updateTime = updateTime;
    algo::SymbolFieldValue entry;
    entry.tradeDate = 20200102;
    algo::SymbolData data;
    data.value = value;
    data.reportDate = 20191231;
    entry.data.push_back(data);
    record.values.push_back(entry);
    return record;
}

algo::TableField tableRecord(int64_t updateTime) {
    algo::TableField record;
    record.updateTime = updateTime;
    algo::FieldInfo column;
    column.index = 0;
    column.type = 2;
    column.name = "ratio";
    record.fieldInfo.push_back(column);
    algo::FieldFrame row;
    row.tradeDate = 20200102;
    row.values.resize(1);
    row.values[0].doubleValues = {0.25};
    record.frames.push_back(row);
    return record;
}

class SeasonStore : public ::testing::Test {
protected:
    SeasonStore() { store.init(scratch.path()); }

    kolvex3test::ScratchDirectory scratch{"stores-season"};
    DataHelper store;
};

// Reading before any write gives ENO_FILE_NOT_EXSIT; writing an empty map succeeds without
// creating the season file; a later read returns only the requested symbols that were stored.
TEST_F(SeasonStore, ReadBeforeAnyWriteIsMissingThenOnlyStoredSymbolsCome) {
    std::map<std::string, algo::SymbolFieldBin> rows;
    // No write has happened yet, so the season file does not exist and the read reports it missing
    // rather than returning an empty map.
    EXPECT_EQ(ryn::ENO_FILE_NOT_EXSIT, store.getSeasonFieldLocal("eps", {"A.CS"}, rows));
    EXPECT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", std::map<std::string, algo::SymbolField>()));
    // The empty write returned ENO_SUCC, yet the check requires that no regular file was left at
    // the season path.
    EXPECT_FALSE(sdkzif::TC_FileUtil::exists(store.getSeasonFile(), sdkzif::TC_FileUtil::kRegularFileMask));

    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", {{"A.CS", seasonRecord(100, 1.5)},
                                                                 {"B.CS", seasonRecord(200, 2.5)}}));
    // C.CS was never written and B.CS was not asked for, so only A.CS comes back and the map holds
    // exactly one entry.
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal("eps", {"A.CS", "C.CS"}, rows));
    ASSERT_EQ(1u, rows.size());
    const algo::SymbolFieldBin& row = rows.at("A.CS");
    EXPECT_EQ("eps", row.field);
    EXPECT_EQ("A.CS", row.symbol);
    EXPECT_EQ(100, row.updateTime);
    // Decoding the stored blob must give back a record equal to the one written, so the round trip
    // loses no field.
    EXPECT_EQ(seasonRecord(100, 1.5), DataHelper::binToSymbolField(row));

    // The same pair written again keeps one row with the later data.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", {{"A.CS", seasonRecord(300, 9.0)}}));
    rows.clear();
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal("eps", {"A.CS"}, rows));
    EXPECT_EQ(300, rows.at("A.CS").updateTime);
    EXPECT_EQ(seasonRecord(300, 9.0), DataHelper::binToSymbolField(rows.at("A.CS")));
}

// Checks the exact table definition, with its (symbol, field) primary key, and that a
// default-constructed record round-trips.
TEST_F(SeasonStore, TableTextAndDefaultRecords) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", {{"A.CS", algo::SymbolField()}}));
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(store.getSeasonFile().c_str(), &db));
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name='t_season'", -1,
                                            &statement, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
    // The statement text is compared byte for byte, so any change to spacing or column order in
    // the table definition fails this check.
    EXPECT_STREQ("CREATE TABLE t_season(symbol TEXT, field TEXT, data BLOB ,updatetime INTEGER, PRIMARY KEY (symbol, field))",
                 reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);

    std::map<std::string, algo::SymbolFieldBin> rows;
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal("eps", {"A.CS"}, rows));
    // A default-constructed SymbolField is stored as an empty blob, and decoding that empty blob
    // gives the default record back.
    EXPECT_TRUE(rows.at("A.CS").data.empty());
    const algo::SymbolField decoded = DataHelper::binToSymbolField(rows.at("A.CS"));
    EXPECT_EQ(algo::SymbolField(), decoded);
    // Because the decoded record equals a default-constructed one, 255 is also the default
    // precision of SymbolField.
    EXPECT_EQ(255, decoded.precision);
}

// Rows in SymbolFieldBin form carry their own field, so the field argument of the write is not
// used for them.
TEST_F(SeasonStore, RowFormStoresEachRowUnderItsOwnField) {
    algo::SymbolFieldBin row;
    row.field = "roe";
    row.symbol = "A.CS";
    row.data = ryn::objToBin(seasonRecord(5, 0.5));
    row.updateTime = 5;
    // The map key and row.symbol are both A.CS; the row is filed under row.field, which is roe,
    // not under the argument ignored.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("ignored", std::map<std::string, algo::SymbolFieldBin>{{"A.CS", row}}));
    std::map<std::string, algo::SymbolFieldBin> rows;
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal("ignored", {"A.CS"}, rows));
    // Nothing was filed under ignored, so this read succeeds and finds no rows, as opposed to
    // reporting a missing file.
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal("roe", {"A.CS"}, rows));
    EXPECT_EQ(row, rows.at("A.CS"));
}

TEST_F(SeasonStore, TableRecordsRoundTrip) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonTableFieldLocal("holders", {{"A.CS", tableRecord(7)}}));
    std::map<std::string, algo::TableField> records;
    // Asking for B.CS, which was never written, adds no entry, so the result holds exactly one
    // record.
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonTableFieldLocal("holders", {"A.CS", "B.CS"}, records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(tableRecord(7), records.at("A.CS"));
}

// Quotes, OR clauses and comment markers in the field and symbol texts must be matched as literal
// text, never read as query syntax.
TEST_F(SeasonStore, HostileFieldAndSymbolTextsAreData) {
    const std::string field = "eps' OR '1'='1";
    const std::string symbol = "') OR 1=1 --";
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", {{"A.CS", seasonRecord(1, 1.0)}}));
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal(field, {{symbol, seasonRecord(2, 2.0)}}));
    std::map<std::string, algo::SymbolFieldBin> rows;
    // Under the quoted field only the quoted symbol exists, so neither A.CS (stored under eps) nor
    // this crafted symbol may match any row.
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal(field, {"A.CS", "x') OR ('1'='1"}, rows));
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(ryn::ENO_SUCC, store.getSeasonFieldLocal(field, {symbol}, rows));
    ASSERT_EQ(1u, rows.size());
    // updateTime 2 shows the row came from the second write, not from the eps row written with 1.
    EXPECT_EQ(2, rows.at(symbol).updateTime);
}

TEST_F(SeasonStore, CorruptPagesFailTheRead) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeSeasonFieldLocal("eps", {{"A.CS", seasonRecord(100, 1.5)}}));
    // The file is damaged after a good write, so the later failure comes from reading the file and
    // not from writing it.
    kolvex3test::corruptDatabasePages(store.getSeasonFile(), 2);
    std::map<std::string, algo::SymbolFieldBin> rows;
    testing::internal::CaptureStdout();
    // Damaged pages give ENO_KBAR_SQLITE_RUN_FAIL, not a missing-file code, and the log line on
    // stdout must carry the file path.
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.getSeasonFieldLocal("eps", {"A.CS"}, rows));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("|path=" + store.getSeasonFile())) << log;
    EXPECT_TRUE(rows.empty());
}

TEST_F(SeasonStore, BaseDataFile) {
    algo::DataBaseRspBin record;
    EXPECT_EQ(ryn::ENO_FILE_NOT_EXSIT, store.loadBaseDataLocal(record));

    algo::DataBaseRspBin saved;
    saved.version = "v42";
    // The explicit length of 9 (two control bytes plus the seven letters of payload) keeps the
    // leading NUL, which a plain C string literal would cut off.
    saved.buf = std::string("\x00\x01payload", 9);
    EXPECT_EQ(ryn::ENO_SUCC, store.saveBaseDataLocal(saved));
    ASSERT_EQ(ryn::ENO_SUCC, store.loadBaseDataLocal(record));
    EXPECT_EQ(saved, record);

    // An empty record saves an empty file, which loads with the record untouched.
    EXPECT_EQ(ryn::ENO_SUCC, store.saveBaseDataLocal(algo::DataBaseRspBin()));
    EXPECT_EQ(0, sdkzif::TC_FileUtil::getFileSize(store.getBaseDataFile()));
    ASSERT_EQ(ryn::ENO_SUCC, store.loadBaseDataLocal(record));
    EXPECT_EQ(saved, record);
}

// A save cut short (here by the file-size limit, as a full disk would) keeps the previous file
// whole and logs an ERROR line naming it. The limit is the process's, so the save runs in a
// child process.
void expectAFailedBaseDataSaveKeepsThePreviousFile(DataHelper& store) {
    algo::DataBaseRspBin previous;
    previous.version = "v1";
    previous.buf = "small";
    ASSERT_EQ(ryn::ENO_SUCC, store.saveBaseDataLocal(previous));

    // The lambda runs only in the child that EXPECT_EXIT starts, so the lowered limit never
    // affects the test process itself.
    const auto saveUnderLimit = [&store, &previous] {
        struct rlimit limit {};
        // The soft and hard limits are both set to 64 KiB, well below the 1 MiB payload below, so
        // the write is sure to be cut short.
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        // Exit code 2 marks a child that could not set the limit, keeping it apart from code 1, a
        // failed check.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        algo::DataBaseRspBin large;
        large.version = "v2";
        large.buf = std::string(1 << 20, 'x');
        ::testing::internal::CaptureStdout();
        const int rc = store.saveBaseDataLocal(large);
        const std::string output = ::testing::internal::GetCapturedStdout();
        algo::DataBaseRspBin loaded;
        const bool kept = store.loadBaseDataLocal(loaded) == ryn::ENO_SUCC && loaded == previous;
        const bool logged = output.find("save base data failed!file=" + store.getBaseDataFile()) != std::string::npos;
        // All three checks must hold: the save still returns ENO_SUCC, the old record loads
        // intact, and the failure was logged with the file path.
        return rc == ryn::ENO_SUCC && kept && logged ? 0 : 1;
    };
    // std::_Exit ends the child at once, without destructors or atexit handlers, so its exit code
    // is exactly the lambda's result.
    EXPECT_EXIT(std::_Exit(saveUnderLimit()), ::testing::ExitedWithCode(0), "");

    algo::DataBaseRspBin loaded;
    ASSERT_EQ(ryn::ENO_SUCC, store.loadBaseDataLocal(loaded));
    EXPECT_EQ(previous, loaded);
    // No name in the root holding BASE. may be left behind, so the failed save must remove any
    // temporary file it made.
    std::vector<std::string> entries;
    sdkzif::TC_FileUtil::listDirectory(store.getRootDir(), entries, false);
    for (const std::string& entry : entries) EXPECT_EQ(std::string::npos, entry.find("BASE.")) << entry;
}

TEST_F(SeasonStore, AFailedBaseDataSaveKeepsThePreviousFile) { expectAFailedBaseDataSaveKeepsThePreviousFile(store); }

// A root reached through a link and ".." lies beside the link's target: the temporary file that
// the failed save removes is its own there, and a file of that name where the path's text form
// leads (beside the link) stays.
TEST(SeasonStoreThroughALink, AFailedBaseDataSaveRemovesOnlyItsOwnTemporaryFile) {
    kolvex3test::ScratchDirectory scratch{"stores-season-link"};
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(scratch.path() + "/elsewhere/inner"));
    ASSERT_EQ(0, ::symlink((scratch.path() + "/elsewhere/inner").c_str(), (scratch.path() + "/link").c_str()));
    // Removing link/.. as text would put the root at scratch/data, so this file sits where a
    // purely textual temporary path would point.
    const std::string unrelated = scratch.path() + "/data/BASE.tmp";
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(scratch.path() + "/data"));
    ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(unrelated, "other"));
    DataHelper store;
    // The kernel resolves link/.. to the parent of the link's target, elsewhere, so the store's
    // real root is not scratch/data.
    ASSERT_TRUE(store.init(scratch.path() + "/link/../data"));

    expectAFailedBaseDataSaveKeepsThePreviousFile(store);
    // The file beside the link must still hold other, so the cleanup after the failed save touched
    // only its own temporary file.
    EXPECT_EQ("other", sdkzif::TC_FileUtil::readAll(unrelated));
}

// A file that is there but does not decode is not reported as missing: the data-host client
// must know that the versions it was stored under are lost.
TEST_F(SeasonStore, CorruptBaseDataFileFailsTheLoad) {
    const std::string corrupt[] = {std::string("\x07\xff\xff\xff\xff", 5),  // long string beyond the file
                                   std::string("\x0a", 1),                  // struct without its end
                                   std::string("\x06\x10short", 7)};
    // Each sample replaces the whole file; every one must give ENO_DATA_RD_EXCEPTION, not the
    // missing-file code.
    for (const std::string& bytes : corrupt) {
        ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(store.getBaseDataFile(), bytes));
        algo::DataBaseRspBin record;
        record.version = "kept";
        EXPECT_EQ(ryn::ENO_DATA_RD_EXCEPTION, store.loadBaseDataLocal(record));
        // A failed decode leaves record untouched: version keeps the value set before the call,
        // and buf stays as empty as it was.
        EXPECT_EQ("kept", record.version);
        EXPECT_TRUE(record.buf.empty());
    }
}

TEST_F(SeasonStore, ExchangeRatesAreKept) {
    EXPECT_TRUE(store.getExchangeRates().empty());
    algo::ExchangeRate rate;
    rate.date = 20200102;
    rate.rate = 7.01;
    // Two identical entries go in, and both are kept in the order given, so the setter does not
    // merge entries with the same date.
    store.setExchangeRates({rate, rate});
    EXPECT_EQ(2u, store.getExchangeRates().size());
    EXPECT_EQ(7.01, store.getExchangeRates()[1].rate);
}

}  // namespace
