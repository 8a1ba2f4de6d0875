#pragma once
// The local store of data fields of the data-host client: everything it fetched once is kept
// under one root directory so that later runs ask the data host only for what is missing.
//
//   <root>/daily/<field>  one SQLite file per daily field, table t_FACTOR, one value per
//                         (trade date, symbol): a REAL for a plain daily field, the encoded
//                         table row (algo::FieldFrame) for a daily table field;
//   <root>/SEASON         one SQLite file of season fields, table t_season, one encoded
//                         algo::SymbolField or algo::TableField per (symbol, field);
//   <root>/BASE           the last base-data answer of the data host (algo::DataBaseRspBin);
//                         <root>/BASE.tmp holds a new answer until it replaces BASE whole.
//
// Symbols and field names only ever reach SQL as bound parameters, and a field name becomes a
// file name only when it is a plain name (FieldFileName).
//
// The store has no lock: its owner serializes the calls. Read connections of daily files stay
// open, one per file, while the store lives; every write opens a connection of its own.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/algo/DataBaseRspBin.h"
#include "records/algo/ExchangeRate.h"
#include "records/algo/FieldFrame.h"
#include "records/algo/SymbolField.h"
#include "records/algo/SymbolFieldBin.h"
#include "records/algo/TableField.h"
#include "strategy/store/DailyFieldRow.h"
#include "strategy/store/FieldDefinitionLookup.h"
#include "strategy/store/SqliteHandle.h"

namespace ryn {

class DataHelper {
public:
    // The listing query of a trade date covers this many yyyymmdd units: two calendar years.
    static constexpr int32_t kListingWindow = 20000;

    // `fieldDefinitions` tells the kind of a field when its file is to be deleted; without one
    // no field is found and nothing is deleted.
    explicit DataHelper(FieldDefinitionLookup fieldDefinitions = FieldDefinitionLookup());
    ~DataHelper();

    DataHelper(const DataHelper&) = delete;
    DataHelper& operator=(const DataHelper&) = delete;

    // Keeps the root, builds the paths below it and makes the daily directory with its parents;
    // true when it exists at the end.
    bool init(const std::string& root);

    const std::string& getRootDir() const { return rootDir_; }
    const std::string& getBaseDataFile() const { return baseDataFile_; }
    const std::string& getSeasonFile() const { return seasonFile_; }
    const std::string& getDailyDir() const { return dailyDir_; }

    // ---- daily fields ----

    // The daily file of a field; empty when the name is not a plain file name.
    std::string getDailyFieldDBFile(const std::string& field) const;

    // The cached read connection of a daily file, opened on first use; null when `mustExist` is
    // set and the file is missing, or when it cannot be opened. The store keeps ownership.
    sqlite3* getDailyFieldDBHandle(const std::string& path, bool mustExist);

    // Stores one date's values of a plain daily field in one transaction (a NaN is stored as
    // NULL). 0, 14 for a field name that is not plain, 204 open, 205 statement failures.
    int writeDailyFieldLocal(int32_t tradeDate, const std::string& field,
                             const std::map<std::string, double>& values);
    // The same for the rows of a daily table field; an empty map touches nothing.
    int writeDailyTableFieldLocal(const std::string& field,
                                  const std::unordered_map<std::string, algo::FieldFrame>& rows,
                                  int32_t tradeDate);

    // Appends fields x symbols rows, field-major in the given orders (NaN where nothing is
    // stored). A field whose file is missing stops with 204, the rows of earlier fields kept.
    int getDailyFieldLocal(int32_t tradeDate, const std::vector<std::string>& fields,
                           const std::vector<std::string>& symbols, std::vector<DailyFieldRow>& rows);
    // One field's stored values of those symbols at that date; 204 when the file is missing.
    int getDailyFieldValuesLocal(int32_t tradeDate, const std::string& field,
                                 const std::vector<std::string>& symbols,
                                 std::unordered_map<std::string, double>& values);
    // One symbol's stored values of one field from the start date to the end date (both
    // included), by date; 204 when the file is missing. One statement for the whole range.
    int getDailyFieldRangeLocal(const std::string& field, const std::string& symbol, int32_t startDate,
                                int32_t endDate, std::map<int32_t, double>& values);
    // Adds the symbols that have a row for the field and date; 12 when the file is missing.
    // One query fills the date-symbol cache for two years of dates from the trade date on.
    int getDailyFieldSymbolInLocal(int32_t tradeDate, const std::string& field,
                                   std::set<std::string>& symbols);
    // One symbol's table row; a symbol without a row leaves `row` untouched. A stored row that
    // does not decode raises the codec's exception.
    int getDailyTableFieldOneLocal(const std::string& field, const std::string& symbol,
                                   int32_t tradeDate, algo::FieldFrame& row);
    // The encoded table rows of those symbols; 204 when the file is missing.
    int getDailyTableFieldBinsLocal(const std::string& field, const std::vector<std::string>& symbols,
                                    int32_t tradeDate, std::unordered_map<std::string, std::string>& bins);

    // The stored text of a plain value as a number: "NULL", "-nan", "nan", "inf", an empty text
    // and any text that does not start with a number read as a quiet NaN.
    static double parseFieldValue(const std::string& text);

    // Remove the daily file of every listed field whose registered kind is a plain daily field /
    // a daily table field, and empty the date-symbol cache. 13 when a file cannot be removed.
    int deleteDailyFieldLocalAll(const std::vector<std::string>& fields);
    int deleteDailyTableFieldLocalAll(const std::vector<std::string>& fields);

    // ---- season fields ----

    // The stored rows of the field for those symbols (symbols without a row are absent).
    // 12 when the season file is missing, 204 when it cannot be opened.
    int getSeasonFieldLocal(const std::string& field, const std::vector<std::string>& symbols,
                            std::map<std::string, algo::SymbolFieldBin>& rows);
    // The same, decoded as table records; a row that does not decode raises the codec's exception.
    int getSeasonTableFieldLocal(const std::string& field, const std::vector<std::string>& symbols,
                                 std::map<std::string, algo::TableField>& records);
    // The plain season record of a row (default record for an empty row).
    static algo::SymbolField binToSymbolField(const algo::SymbolFieldBin& row);

    // Store records (encoded) or ready rows in one transaction; an empty map touches nothing.
    // The row form stores each row under its own symbol and field; its `field` is not used.
    int writeSeasonFieldLocal(const std::string& field, const std::map<std::string, algo::SymbolField>& records);
    int writeSeasonFieldLocal(const std::string& field, const std::map<std::string, algo::SymbolFieldBin>& rows);
    int writeSeasonTableFieldLocal(const std::string& field, const std::map<std::string, algo::TableField>& records);

    // ---- base data file and exchange rates ----

    // Replaces the base data file with the record's encoding, written to "BASE.tmp" beside it
    // and renamed over it; a failed save logs an ERROR line and keeps the previous file. Always 0.
    int saveBaseDataLocal(const algo::DataBaseRspBin& record);
    // Reads the base data file: 12 when it is missing, 13 (record untouched) when it does not
    // decode; an empty file leaves the record untouched.
    int loadBaseDataLocal(algo::DataBaseRspBin& record);

    void setExchangeRates(const std::vector<algo::ExchangeRate>& rates) { exchangeRates_ = rates; }
    const std::vector<algo::ExchangeRate>& getExchangeRates() const { return exchangeRates_; }

    // The date-symbol cache key of a field and a trade date: FNV-1a of "<field>/<date>".
    static uint64_t dateSymbolKey(const std::string& field, int32_t tradeDate);

private:
    // Opens `path` for writing, creates the table, runs the REPLACE for every row in one
    // transaction (`bindRow` binds one row's parameters and returns SQLite's result). On failure
    // returns 204 or 205, nothing of the batch stored, and `errorLine` holds the text to log.
    template <typename Rows, typename BindRow>
    int writeBatch(const std::string& path, const char* createSql, bool createLineShowsSql,
                   const std::string& replaceSql, const Rows& rows, BindRow bindRow,
                   std::string& errorLine);

    template <typename Rows>
    int writeDailyRows(int32_t tradeDate, const std::string& field, const char* createSql, const Rows& rows,
                       std::string& errorLine);

    int writeSeasonRows(const std::map<std::string, algo::SymbolFieldBin>& rows, std::string& errorLine);

    // Runs the per-symbol query of a daily file for every chunk of symbols; `onRow` gets each
    // row's statement. 204 without a connection, 14 for a field name that is not plain.
    template <typename OnRow>
    int queryDailyValues(int32_t tradeDate, const std::string& field, const std::vector<std::string>& symbols,
                         OnRow onRow);

    // The daily file path, or 14 with an ERROR line when the field name is not plain.
    int checkedDailyFile(const std::string& field, std::string& path) const;

    int deleteDailyFilesOfKind(const std::vector<std::string>& fields, int32_t kind);
    void closeCachedConnection(const std::string& path);

    FieldDefinitionLookup fieldDefinitions_;
    std::string rootDir_;
    std::string baseDataFile_;
    std::string seasonFile_;
    std::string dailyDir_;
    const std::string seasonTableName_ = "t_season";
    std::unordered_map<std::string, SqliteConnection> readConnections_;
    std::vector<algo::ExchangeRate> exchangeRates_;
    std::unordered_map<uint64_t, std::set<std::string>> dateSymbols_;
};

}  // namespace ryn
