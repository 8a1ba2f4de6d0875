// The daily field store: one SQLite file per field under <root>/daily, its value texts, the
// date-symbol cache and the deletes of changed fields.
#include "strategy/store/DataHelper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ENO.h"
#include "common/FieldKinds.h"
#include "strategy/store/FieldFileName.h"
#include "strategy/store/Fnv1a64.h"
#include "support/CorruptDatabase.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace {

using ryn::DataHelper;

// Marks a missing value: the store writes it as NULL and reads NULL back as NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool fileExists(const std::string& path) {
    // Only regular files count, so a directory of the same name reads as absent.
    return sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask);
}

// Runs SQL on a file through a connection of its own (the store does not see it).
void execOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT works here because the helper returns void; the error text is copied before
    // sqlite3_free so the final assertion can still print it.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message == nullptr ? "" : message;
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(SQLITE_OK, rc) << text;
}

// The texts of one column of a query on a file.
std::vector<std::string> queryTexts(const std::string& path, const std::string& sql) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // A NULL value, as written for NaN, comes back as the empty string.
        texts.push_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return texts;
}

// A registry of field definitions by name: the kinds the delete operations test.
class FieldKinds {
public:
    // Names never set are answered with ENO_DO_NOT_SUPPORT; set names fill the factor's name and
    // type and get ENO_SUCC.
    void set(const std::string& name, int32_t kind) { kinds_[name] = kind; }
    ryn::FieldDefinitionLookup lookup() {
        // The lambda captures this, so the registry must outlive every store holding the lookup;
        // kinds set after the store was built are still seen.
        return [this](const std::string& name, algo::Factor& factor) {
            const auto found = kinds_.find(name);
            if (found == kinds_.end()) return static_cast<int>(ryn::ENO_DO_NOT_SUPPORT);
            factor.name = name;
            factor.type = found->second;
            return static_cast<int>(ryn::ENO_SUCC);
        };
    }

private:
    std::map<std::string, int32_t> kinds_;
};

class DailyStore : public ::testing::Test {
protected:
    // scratch and kinds are declared before store, so both exist when the initializer list uses
    // them. Moving store above them would hand it a lookup on an unbuilt map.
    DailyStore() : store(kinds.lookup()) { EXPECT_TRUE(store.init(scratch.path() + "/data")); }

    // -12345 marks a symbol with no row, which keeps it apart from a NaN value that was actually
    // read.
    double readOne(int32_t date, const std::string& field, const std::string& symbol) {
        std::unordered_map<std::string, double> values;
        EXPECT_EQ(ryn::ENO_SUCC, store.getDailyFieldValuesLocal(date, field, {symbol}, values));
        const auto found = values.find(symbol);
        return found == values.end() ? -12345.0 : found->second;
    }

    kolvex3test::ScratchDirectory scratch{"stores-daily"};
    FieldKinds kinds;
    DataHelper store;
};

TEST(DataHelperKeys, Fnv1aGoldenValues) {
    // The empty string hashes to the FNV-1a 64-bit offset basis, and the date-symbol key equals
    // the hash of the text field/date.
    EXPECT_EQ(0xcbf29ce484222325ULL, ryn::Fnv1a64::hash(""));
    EXPECT_EQ(0x8de1bb83f5b8e305ULL, ryn::Fnv1a64::hash("close/20200102"));
    EXPECT_EQ(0x8de1bb83f5b8e305ULL, DataHelper::dateSymbolKey("close", 20200102));
}

TEST(DataHelperValues, ParseFieldValueTexts) {
    const char* const missing[] = {"NULL", "-nan", "nan", "inf", "", "abc", "x1.5", "-"};
    // NULL, the nan forms, plain inf, the empty text and texts without a leading number all read
    // as NaN. A leading number is taken as far as it goes, and -inf stays negative infinity.
    for (const char* text : missing) EXPECT_TRUE(std::isnan(DataHelper::parseFieldValue(text))) << text;
    EXPECT_EQ(1.5, DataHelper::parseFieldValue("1.5"));
    EXPECT_EQ(-2.0, DataHelper::parseFieldValue("-2.0"));
    EXPECT_EQ(12.0, DataHelper::parseFieldValue("12abc"));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), DataHelper::parseFieldValue("-inf"));
    // DBL_MAX renders with 15 digits as a number just above it: read as infinity, no exception.
    EXPECT_EQ(std::numeric_limits<double>::infinity(), DataHelper::parseFieldValue("1.79769313486232e+308"));
}

// Refused names are empty or dot-only, hold a separator or NUL, end like SQLite's -journal, -wal
// or -shm files, or are too long. Against the 255-byte name limit, 247 characters plus the 8 of
// -journal make 255 and pass, while 248 make 256 and fail.
TEST(DataHelperNames, OnlyPlainFieldNamesAreFileNames) {
    const std::string hostile[] = {"", ".", "..", "../close", "a/b", "a\\b", std::string("a\0b", 3),
                                   std::string(256, 'x'), "/etc/passwd",
                                   // SQLite's side files, and names whose journal name is too long
                                   "close-journal", "close-wal", "close-shm", "-wal", std::string(248, 'x'),
                                   std::string(255, 'x')};
    for (const std::string& name : hostile) EXPECT_FALSE(ryn::FieldFileName::isPlain(name)) << name;
    const std::string plain[] = {"close", "..close", "a.b", "pe_ttm", std::string(247, 'x'), "市值",
                                 "journal", "close-journals", "close_wal", "close-shm2"};
    for (const std::string& name : plain) EXPECT_TRUE(ryn::FieldFileName::isPlain(name)) << name;
}

TEST_F(DailyStore, PathsAndTableLayout) {
    // init creates the daily folder; the BASE and SEASON files sit beside it.
    EXPECT_EQ(scratch.path() + "/data/BASE", store.getBaseDataFile());
    EXPECT_EQ(scratch.path() + "/data/SEASON", store.getSeasonFile());
    EXPECT_EQ(scratch.path() + "/data/daily/close", store.getDailyFieldDBFile("close"));
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(scratch.path() + "/data/daily", sdkzif::TC_FileUtil::kDirectoryMask));

    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyTableFieldLocal("rows", {{"A.CS", algo::FieldFrame()}}, 20200102));
    // A plain daily field stores its values as REAL and a table field as BLOB; both key their rows
    // on (date, symbol).
    EXPECT_EQ((std::vector<std::string>{
                  "CREATE TABLE t_FACTOR (date INTEGER, symbol TEXT, value REAL, PRIMARY KEY (date,symbol))",
                  "CREATE INDEX idx_factor_symbol ON t_FACTOR ( date )",
                  "CREATE INDEX idx_factor_date ON t_FACTOR ( symbol )"}),
              queryTexts(store.getDailyFieldDBFile("close"), "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL"));
    EXPECT_EQ((std::vector<std::string>{
                  "CREATE TABLE t_FACTOR (date INTEGER, symbol TEXT, value BLOB, PRIMARY KEY (date,symbol))",
                  "CREATE INDEX idx_factor_symbol ON t_FACTOR ( date )",
                  "CREATE INDEX idx_factor_date ON t_FACTOR ( symbol )"}),
              queryTexts(store.getDailyFieldDBFile("rows"), "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL"));
}

TEST_F(DailyStore, ValuesRoundTripThroughTheDatabaseText) {
    // 0.12345678901234567 comes back as 0.123456789012346, rounded to 15 significant digits on its
    // way through the value text.
    const double seventeenDigits = 0.12345678901234567;
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close",
                                                        {{"A.CS", 1.5}, {"B.CS", seventeenDigits}, {"C.CS", kNaN},
                                                         {"D.CS", -3.0}, {"E.CS", 1e300}}));
    EXPECT_EQ(1.5, readOne(20200102, "close", "A.CS"));
    EXPECT_EQ(0.123456789012346, readOne(20200102, "close", "B.CS"));  // 15 significant digits
    EXPECT_TRUE(std::isnan(readOne(20200102, "close", "C.CS")));
    EXPECT_EQ(-3.0, readOne(20200102, "close", "D.CS"));
    EXPECT_EQ(1e300, readOne(20200102, "close", "E.CS"));
    // In the file the NaN row holds NULL, shown by queryTexts as an empty text.
    EXPECT_EQ((std::vector<std::string>{""}),
              queryTexts(store.getDailyFieldDBFile("close"), "SELECT value FROM t_FACTOR WHERE symbol='C.CS'"));

    // A later write of the same (date, symbol) replaces the value.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 2.5}}));
    EXPECT_EQ(2.5, readOne(20200102, "close", "A.CS"));
    EXPECT_EQ(-12345.0, readOne(20200103, "close", "A.CS"));  // other date: no row
}

TEST_F(DailyStore, SeveralFieldsGiveFieldMajorRowsAndStopAtAMissingFile) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "open", {{"A.CS", 1.0}, {"B.CS", 2.0}}));
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"B.CS", 3.0}}));

    std::vector<ryn::DailyFieldRow> rows;
    // The requested symbols hold a repeat, which is answered again rather than merged.
    ASSERT_EQ(ryn::ENO_SUCC,
              store.getDailyFieldLocal(20200102, {"open", "close"}, {"A.CS", "B.CS", "A.CS"}, rows));
    // Two fields times three requested symbols give six rows, all of one field before the next.
    ASSERT_EQ(6u, rows.size());
    const std::pair<std::string, std::string> keys[] = {{"open", "A.CS"},  {"open", "B.CS"},  {"open", "A.CS"},
                                                        {"close", "A.CS"}, {"close", "B.CS"}, {"close", "A.CS"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(keys[i].first, rows[i].field);
        EXPECT_EQ(keys[i].second, rows[i].symbol);
    }
    EXPECT_EQ(1.0, rows[0].value);
    EXPECT_EQ(2.0, rows[1].value);
    // A symbol with no row in a field's file gets NaN.
    EXPECT_TRUE(std::isnan(rows[3].value));
    EXPECT_EQ(3.0, rows[4].value);

    std::vector<ryn::DailyFieldRow> partial;
    // The second field has no file: the call fails with the open error but keeps the three rows of
    // the first field.
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_OPEN_FAIL,
              store.getDailyFieldLocal(20200102, {"open", "missing"}, {"A.CS", "B.CS", "C.CS"}, partial));
    EXPECT_EQ(3u, partial.size());
}

TEST_F(DailyStore, HostileSymbolsAreDataNotSql) {
    const std::string quote = "O'Neil.CS";
    const std::string injection = "') OR 1=1 --";
    // The stored symbol holds a quote; the read requests below look like SQL fragments.
    ASSERT_EQ(ryn::ENO_SUCC,
              store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}, {"B.CS", 2.0}, {quote, 7.0}}));
    std::unordered_map<std::string, double> values;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldValuesLocal(20200102, "close", {injection, "' OR ''='"}, values));
    // Symbols are bound as values, so neither fragment matches a row and no error results.
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldValuesLocal(20200102, "close", {quote}, values));
    EXPECT_EQ((std::unordered_map<std::string, double>{{quote, 7.0}}), values);
}

TEST_F(DailyStore, RangeOfOneSymbolReadsItsDatesWithinTheBounds) {
    for (const int32_t date : {20200102, 20200103, 20200106, 20200107}) {
        // The values are date % 100, that is 2, 3, 6 and 7; the B.CS rows must not mix into A.CS's
        // range.
        ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(date, "close", {{"A.CS", date % 100}, {"B.CS", 1.0}}));
    }
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200108, "close", {{"A.CS", kNaN}}));
    std::map<int32_t, double> values;
    // Both bounds are inclusive: 20200102 lies below the range, and 20200108 is returned with its
    // NaN value.
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldRangeLocal("close", "A.CS", 20200103, 20200108, values));
    ASSERT_EQ((std::vector<int32_t>{20200103, 20200106, 20200107, 20200108}), [&] {
        std::vector<int32_t> dates;
        for (const auto& entry : values) dates.push_back(entry.first);
        return dates;
    }());
    EXPECT_EQ(3.0, values[20200103]);
    EXPECT_EQ(7.0, values[20200107]);
    EXPECT_TRUE(std::isnan(values[20200108]));

    std::map<int32_t, double> none;
    // A symbol that looks like SQL simply finds no rows.
    EXPECT_EQ(ryn::ENO_SUCC, store.getDailyFieldRangeLocal("close", "') OR 1=1 --", 20200101, 20200131, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_OPEN_FAIL, store.getDailyFieldRangeLocal("missing", "A.CS", 20200101, 20200131, none));
    // Writing no values still creates the file and its table, so the range read succeeds and
    // returns nothing.
    EXPECT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "empty", {}));  // the table only
    EXPECT_EQ(ryn::ENO_SUCC, store.getDailyFieldRangeLocal("empty", "A.CS", 20200101, 20200131, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(DailyStore, HostileFieldNamesNeverReachTheDisk) {
    // A real database one level above daily, the file that ../victim would reach if the name were
    // joined to the folder.
    execOn(scratch.path() + "/data/victim", "CREATE TABLE keep(x);");
    // Registered as a daily field, so only the name check keeps the delete below away from it.
    kinds.set("../victim", ryn::kDailyFieldKind);
    const std::string names[] = {"../victim", "..", "a/b", ""};
    for (const std::string& name : names) {
        // Write, read and listing each refuse the name with ENO_PARAM_UNVALID before any file is
        // touched.
        EXPECT_EQ(ryn::ENO_PARAM_UNVALID, store.writeDailyFieldLocal(20200102, name, {{"A.CS", 1.0}})) << name;
        std::unordered_map<std::string, double> values;
        EXPECT_EQ(ryn::ENO_PARAM_UNVALID, store.getDailyFieldValuesLocal(20200102, name, {"A.CS"}, values)) << name;
        std::set<std::string> symbols;
        EXPECT_EQ(ryn::ENO_PARAM_UNVALID, store.getDailyFieldSymbolInLocal(20200102, name, symbols)) << name;
    }
    // The delete still returns ENO_SUCC but leaves the victim in place.
    EXPECT_EQ(ryn::ENO_SUCC, store.deleteDailyFieldLocalAll({"../victim"}));
    EXPECT_TRUE(fileExists(scratch.path() + "/data/victim"));
    EXPECT_FALSE(fileExists(scratch.path() + "/data/daily/a/b"));
}

// A field named like the side file of another field's database would be taken for its hot
// journal and deleted by SQLite; a name too long for its own journal could never be written.
TEST_F(DailyStore, NamesOfSideFilesAndOverLongNamesAreRefused) {
    const std::string refused[] = {"close-journal", "close-wal", "close-shm", std::string(248, 'x')};
    for (const std::string& name : refused) {
        EXPECT_EQ(ryn::ENO_PARAM_UNVALID, store.writeDailyFieldLocal(20200102, name, {{"A.CS", 1.0}})) << name;
        EXPECT_EQ(ryn::ENO_PARAM_UNVALID,
                  store.writeDailyTableFieldLocal(name, {{"A.CS", algo::FieldFrame()}}, 20200102)) << name;
        EXPECT_FALSE(fileExists(scratch.path() + "/data/daily/" + name)) << name;
    }
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    EXPECT_EQ(1.0, readOne(20200102, "close", "A.CS"));

    // 247 characters plus -journal make 255, the longest name whose journal can still be created.
    const std::string longest(247, 'x');
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, longest, {{"A.CS", 2.0}}));
    EXPECT_EQ(2.0, readOne(20200102, longest, "A.CS"));
}

TEST_F(DailyStore, ListingFillsTheCacheForTwoYears) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    const std::string path = store.getDailyFieldDBFile("close");
    // Rows the store did not write, so only a query can see them.
    execOn(path, "INSERT INTO t_FACTOR VALUES(20200103,'B.CS',1),(20211231,'C.CS',1),(20220102,'D.CS',1);");

    DataHelper fresh(kinds.lookup());
    fresh.init(scratch.path() + "/data");
    std::set<std::string> symbols;
    // The first listing queries the file and caches the dates of a window around it: 20200103 and
    // 20211231 fall inside, 20220102 does not.
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getDailyFieldSymbolInLocal(20200102, "close", symbols));
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);

    execOn(path, "INSERT INTO t_FACTOR VALUES(20200103,'E.CS',1),(20220102,'F.CS',1);");
    symbols.clear();
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getDailyFieldSymbolInLocal(20200103, "close", symbols));
    // E.CS was inserted after the window was cached, so the answer for 20200103 comes from the
    // cache and lacks it.
    EXPECT_EQ((std::set<std::string>{"B.CS"}), symbols);  // from the cache: E.CS unseen
    symbols.clear();
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getDailyFieldSymbolInLocal(20211231, "close", symbols));
    EXPECT_EQ((std::set<std::string>{"C.CS"}), symbols);
    symbols.clear();
    // 20220102 lies outside the cached window, so the file is queried and the later F.CS is seen.
    ASSERT_EQ(ryn::ENO_SUCC, fresh.getDailyFieldSymbolInLocal(20220102, "close", symbols));  // outside: queried
    EXPECT_EQ((std::set<std::string>{"D.CS", "F.CS"}), symbols);

    // A write adds to the entry of its date; a delete empties the whole cache.
    ASSERT_EQ(ryn::ENO_SUCC, fresh.writeDailyFieldLocal(20200103, "close", {{"G.CS", 1.0}}));
    symbols.clear();
    fresh.getDailyFieldSymbolInLocal(20200103, "close", symbols);
    EXPECT_EQ((std::set<std::string>{"B.CS", "G.CS"}), symbols);
    // Even an empty list of fields empties the cache, so the next listing queries again and now
    // finds E.CS.
    ASSERT_EQ(ryn::ENO_SUCC, fresh.deleteDailyFieldLocalAll({}));
    symbols.clear();
    fresh.getDailyFieldSymbolInLocal(20200103, "close", symbols);
    EXPECT_EQ((std::set<std::string>{"B.CS", "E.CS", "G.CS"}), symbols);

    std::set<std::string> none;
    // A listing of a field without a file reports ENO_FILE_NOT_EXSIT, unlike the reads, which
    // report the open failure.
    EXPECT_EQ(ryn::ENO_FILE_NOT_EXSIT, fresh.getDailyFieldSymbolInLocal(20200102, "missing", none));
}

TEST_F(DailyStore, EmptyWriteMakesTheTableAndLeavesTheListingAlone) {
    // An empty write creates the file and its table.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {}));
    const std::string path = store.getDailyFieldDBFile("close");
    ASSERT_TRUE(fileExists(path));
    execOn(path, "INSERT INTO t_FACTOR VALUES(20200102,'A.CS',1);");
    // A second empty write must not cache an empty listing for the date, which would hide the row
    // inserted directly.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {}));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldSymbolInLocal(20200102, "close", symbols));
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);
}

TEST_F(DailyStore, TableRowsRoundTrip) {
    // A frame with a sub-key, a trade date, and one double column and one string column, the
    // string holding a quote.
    algo::FieldFrame row;
    row.subKey = 3;
    row.tradeDate = 20200102;
    row.values.resize(2);
    row.values[0].doubleValues = {1.5, -2.0};
    row.values[1].stringValues = {"x", "O'Neil"};
    // B.CS gets a default frame, which is stored as an empty blob.
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyTableFieldLocal("holders", {{"A.CS", row}, {"B.CS", algo::FieldFrame()}},
                                                             20200102));
    algo::FieldFrame read;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyTableFieldOneLocal("holders", "A.CS", 20200102, read));
    EXPECT_EQ(row, read);

    algo::FieldFrame untouched;
    untouched.subKey = 99;
    // An empty blob and a missing row both return ENO_SUCC and leave the output frame as it was.
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyTableFieldOneLocal("holders", "B.CS", 20200102, untouched));  // empty blob
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyTableFieldOneLocal("holders", "Z.CS", 20200102, untouched));  // no row
    EXPECT_EQ(99, untouched.subKey);
    // A table field with no file fails with the open error.
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_OPEN_FAIL, store.getDailyTableFieldOneLocal("nothing", "A.CS", 20200102, read));

    // Unlike writeDailyFieldLocal, a table write with no rows creates no file.
    EXPECT_EQ(ryn::ENO_SUCC, store.writeDailyTableFieldLocal("emptyfield", {}, 20200102));
    EXPECT_FALSE(fileExists(store.getDailyFieldDBFile("emptyfield")));
}

TEST_F(DailyStore, DeleteKeepsOtherKindsAndUnknownFields) {
    for (const char* name : {"close", "rows", "unknown"}) {
        // All three files are written as plain fields; only the kinds set afterwards decide which
        // ones the deletes remove.
        ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, name, {{"A.CS", 1.0}}));
    }
    kinds.set("close", ryn::kDailyFieldKind);
    kinds.set("rows", ryn::kDailyTableFieldKind);

    // Only names whose lookup gives kDailyFieldKind are deleted. A table-kind field, a name the
    // lookup does not know and a name never written are all skipped without error.
    EXPECT_EQ(ryn::ENO_SUCC, store.deleteDailyFieldLocalAll({"close", "rows", "unknown", "never-written"}));
    EXPECT_FALSE(fileExists(store.getDailyFieldDBFile("close")));
    EXPECT_TRUE(fileExists(store.getDailyFieldDBFile("rows")));
    EXPECT_TRUE(fileExists(store.getDailyFieldDBFile("unknown")));

    // The table delete removes the table-kind file that the plain delete kept.
    EXPECT_EQ(ryn::ENO_SUCC, store.deleteDailyTableFieldLocalAll({"rows"}));
    EXPECT_FALSE(fileExists(store.getDailyFieldDBFile("rows")));
}

TEST_F(DailyStore, DeleteThenWriteThenReadSeesTheNewData) {
    kinds.set("close", ryn::kDailyFieldKind);
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}, {"B.CS", 2.0}}));
    EXPECT_EQ(1.0, readOne(20200102, "close", "A.CS"));  // opens the cached read connection

    // B.CS is absent from the rewritten file, so finding it below would mean the read still used
    // the deleted one.
    ASSERT_EQ(ryn::ENO_SUCC, store.deleteDailyFieldLocalAll({"close"}));
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 5.0}}));
    EXPECT_EQ(5.0, readOne(20200102, "close", "A.CS"));
    EXPECT_EQ(-12345.0, readOne(20200102, "close", "B.CS"));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldSymbolInLocal(20200102, "close", symbols));
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);
}

TEST_F(DailyStore, ManySymbolsAreReadInChunks) {
    std::map<std::string, double> written;
    std::vector<std::string> symbols;
    // 1200 distinct symbols and one repeat; the result holds one entry per distinct symbol.
    for (int i = 0; i < 1200; ++i) {
        const std::string symbol = "S" + std::to_string(i) + ".CS";
        written[symbol] = i;
        symbols.push_back(symbol);
    }
    symbols.push_back("S0.CS");  // a repeat in another chunk
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", written));
    std::unordered_map<std::string, double> values;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldValuesLocal(20200102, "close", symbols, values));
    ASSERT_EQ(1200u, values.size());
    EXPECT_EQ(1199.0, values["S1199.CS"]);
}

TEST_F(DailyStore, FailedRowRollsBackTheBatch) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    const std::string path = store.getDailyFieldDBFile("close");
    // The trigger aborts only the insert of C.CS, which comes after B.CS has gone in.
    execOn(path, "CREATE TRIGGER refuse BEFORE INSERT ON t_FACTOR WHEN NEW.symbol='C.CS' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL,
              store.writeDailyFieldLocal(20200103, "close", {{"B.CS", 1.0}, {"C.CS", 2.0}}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("serializeSymbolBaseField sql error:refused")) << log;
    // The failure rolls back the whole batch: B.CS is gone too, and only the earlier A.CS stays.
    EXPECT_EQ((std::vector<std::string>{"A.CS"}), queryTexts(path, "SELECT symbol FROM t_FACTOR"));
}

TEST_F(DailyStore, FileThatIsNotADatabase) {
    const std::string path = store.getDailyFieldDBFile("close");
    // 4096 bytes of z take the place of the database file.
    ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(path, std::string(4096, 'z')));
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    std::unordered_map<std::string, double> values;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.getDailyFieldValuesLocal(20200102, "close", {"A.CS"}, values));
    const std::string log = testing::internal::GetCapturedStdout();
    // SQLite's message, its result code 26 and the path share one log line.
    EXPECT_NE(std::string::npos, log.find("file is not a database|rc=26|path=" + path)) << log;
    EXPECT_TRUE(values.empty());
}

// Damaged pages: every read fails with 205 and names the file, instead of passing for a read
// that found fewer rows; a listing cut short leaves no date of its window cached.
TEST_F(DailyStore, CorruptPagesFailTheReads) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    std::map<std::string, double> many;
    // 2000 extra rows on 20200103 spread the file over many pages, so damage at its end hits data.
    for (int i = 0; i < 2000; ++i) many["S" + std::to_string(10000 + i) + ".CS"] = i;
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200103, "close", many));
    const std::string path = store.getDailyFieldDBFile("close");
    const int64_t pages = kolvex3test::databasePageCount(path);
    // pages - pages / 4 is three quarters of the page count: with 40 pages, 30.
    kolvex3test::corruptDatabasePages(path, pages - pages / 4);  // the pages written last

    // A separate reader built without a field lookup, so nothing cached by the writer can answer
    // for it.
    DataHelper reader;  // its listing cache is empty, unlike the writer's
    ASSERT_TRUE(reader.init(scratch.path() + "/data"));
    std::set<std::string> symbols;
    std::unordered_map<std::string, double> values;
    std::unordered_map<std::string, std::string> bins;
    const std::vector<std::string> wanted = {"S10000.CS", "S11999.CS"};
    testing::internal::CaptureStdout();
    const int firstListing = reader.getDailyFieldSymbolInLocal(20200102, "close", symbols);
    // The first listing failed part-way and cached nothing of its window, so this date is queried
    // again and fails too.
    const int secondListing = reader.getDailyFieldSymbolInLocal(20200103, "close", symbols);
    const int valueRead = reader.getDailyFieldValuesLocal(20200103, "close", wanted, values);
    const int rowRead = reader.getDailyTableFieldBinsLocal("close", wanted, 20200103, bins);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, firstListing);
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, secondListing);  // not answered from a partial listing
    // Neither listing added any symbol.
    EXPECT_TRUE(symbols.empty());
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, valueRead);
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, rowRead);
    // rc=11 is SQLite's corruption code, and the log names the file.
    EXPECT_NE(std::string::npos, log.find("database disk image is malformed|rc=11|path=" + path)) << log;
}

// A reader holding the database keeps the writer from committing: the write fails with 205
// and stores nothing, neither in the file nor in the listing cache.
TEST_F(DailyStore, WriteWhoseCommitCannotGoThroughStoresNothing) {
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    const std::string path = store.getDailyFieldDBFile("close");
    sqlite3* reader = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &reader));
    // The open read transaction holds a shared lock on the file until COMMIT, so the writer cannot
    // commit.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t_FACTOR;", nullptr, nullptr, nullptr));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ryn::ENO_KBAR_SQLITE_RUN_FAIL, store.writeDailyFieldLocal(20200102, "close", {{"B.CS", 2.0}}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("commit sql error:")) << log;
    // Ending the read releases the lock before the file is checked.
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr));
    sqlite3_close(reader);

    EXPECT_EQ((std::vector<std::string>{"A.CS"}), queryTexts(path, "SELECT symbol FROM t_FACTOR"));
    std::set<std::string> symbols;
    ASSERT_EQ(ryn::ENO_SUCC, store.getDailyFieldSymbolInLocal(20200102, "close", symbols));
    // The listing cache did not take B.CS from the failed write either.
    EXPECT_EQ((std::set<std::string>{"A.CS"}), symbols);
}

// A root reached through a link and ".." lies beside the link's target, where the daily files
// are written: the delete of a changed field removes that file, and a file of that name where
// the path's text form leads (beside the link) stays.
TEST(DailyStoreThroughALink, DeleteRemovesTheFileTheSystemOpens) {
    kolvex3test::ScratchDirectory scratch{"stores-daily-link"};
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(scratch.path() + "/elsewhere/inner"));
    // link points at elsewhere/inner, so the system resolves link/.. to elsewhere, while the text
    // link/.. reduces to the scratch folder.
    ASSERT_EQ(0, ::symlink((scratch.path() + "/elsewhere/inner").c_str(), (scratch.path() + "/link").c_str()));
    FieldKinds kinds;
    kinds.set("close", ryn::kDailyFieldKind);
    DataHelper store(kinds.lookup());
    ASSERT_TRUE(store.init(scratch.path() + "/link/../data"));
    ASSERT_EQ(ryn::ENO_SUCC, store.writeDailyFieldLocal(20200102, "close", {{"A.CS", 1.0}}));
    // The system resolved the link first, so the daily file lies under elsewhere.
    ASSERT_TRUE(fileExists(scratch.path() + "/elsewhere/data/daily/close"));
    const std::string unrelated = scratch.path() + "/data/daily/close";
    ASSERT_TRUE(sdkzif::TC_FileUtil::makeDirs(scratch.path() + "/data/daily"));
    // A decoy at the path that a textual reduction of link/.. would give.
    ASSERT_EQ(0, sdkzif::TC_FileUtil::writeAll(unrelated, "other"));

    EXPECT_EQ(ryn::ENO_SUCC, store.deleteDailyFieldLocalAll({"close"}));
    EXPECT_FALSE(fileExists(scratch.path() + "/elsewhere/data/daily/close"));
    // The delete removed the file the system opened and left the decoy with its text.
    EXPECT_EQ("other", sdkzif::TC_FileUtil::readAll(unrelated));
}

}  // namespace
