// Writes of the field store: one transaction per call, one prepared REPLACE re-bound per row.
// A batch is all or nothing: a failing row, or a commit that does not go through, rolls the whole
// batch back and the call reports 205.
#include <set>
#include <type_traits>
#include <utility>

#include "common/ENO.h"
#include "strategy/store/DataHelper.h"
#include "strategy/store/ObjToBin.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// A REAL value per (date, symbol). The primary key is what makes a REPLACE overwrite an earlier
// value for the same date and symbol. Because of IF NOT EXISTS, the first write to a file fixes
// its table, and later writes reuse it.
const char* const kCreateDailyValueTable =
    "CREATE TABLE IF NOT EXISTS t_FACTOR (date INTEGER, symbol TEXT, value REAL, PRIMARY KEY (date,symbol));"
    "CREATE INDEX IF NOT EXISTS idx_factor_symbol ON t_FACTOR ( date );"
    "CREATE INDEX IF NOT EXISTS idx_factor_date ON t_FACTOR ( symbol );";

// The same layout for daily table fields, with a BLOB holding the encoded row.
const char* const kCreateDailyRowTable =
    "CREATE TABLE IF NOT EXISTS t_FACTOR (date INTEGER, symbol TEXT, value BLOB, PRIMARY KEY (date,symbol));"
    "CREATE INDEX IF NOT EXISTS idx_factor_symbol ON t_FACTOR ( date );"
    "CREATE INDEX IF NOT EXISTS idx_factor_date ON t_FACTOR ( symbol );";

// Shared by both daily kinds. Parameter 3 is bound as a double or as a blob, depending on the row
// type.
const char* const kReplaceDailyRow = "REPLACE INTO t_FACTOR (date, symbol, value) VALUES(?,?,?)";

// Rolls back what the connection's open transaction holds; the connection stays usable.
void rollback(sqlite3* connection) { sqlite3_exec(connection, "rollback;", nullptr, nullptr, nullptr); }

// Binds the date to parameter 1 and the symbol to parameter 2. A failing date bind returns before
// the symbol is bound.
int bindDailyKey(sqlite3_stmt* statement, int32_t tradeDate, const std::string& symbol) {
    const int rc = sqlite3_bind_int(statement, 1, tradeDate);
    if (rc != SQLITE_OK) return rc;
    return SqliteHandle::bindText(statement, 2, symbol);
}

}  // namespace

// Runs the steps in this order: open, store settings, create table, begin, prepare, one
// bind-and-step per row, commit. Messages are written to `errorLine` instead of being logged, so
// the callers decide how to log them.
template <typename Rows, typename BindRow>
int DataHelper::writeBatch(const std::string& path, const char* createSql, bool createLineShowsSql,
                           const std::string& replaceSql, const Rows& rows, BindRow bindRow,
                           std::string& errorLine) {
    SqliteConnection connection;
    const int openRc = SqliteHandle::open(path, connection);
    if (openRc != SQLITE_OK) {
        errorLine = "open database error!tradeDate=" + path + "|rc=" + std::to_string(openRc);
        return ENO_KBAR_SQLITE_OPEN_FAIL;
    }
    sqlite3* db = connection.get();
    SqliteHandle::applyStoreSettings(db);

    std::string message;
    // The table is created outside the batch's transaction. A batch that later fails still leaves
    // the file and its table behind.
    if (SqliteHandle::exec(db, createSql, message) != SQLITE_OK) {
        errorLine = "create table sqlite3_exec sql error:" + message;
        if (createLineShowsSql) errorLine += std::string("|sql=") + createSql;
        return ENO_KBAR_SQLITE_RUN_FAIL;
    }

    SqliteStatement statement;
    // If begin fails, the prepare is not attempted. Either failure is reported with the
    // connection's last error message.
    if (SqliteHandle::exec(db, "begin;", message) != SQLITE_OK ||
        SqliteHandle::prepare(db, replaceSql, statement) != SQLITE_OK) {
        errorLine = "serialize sql:" + replaceSql + ", error:" + sqlite3_errmsg(db);
        return ENO_KBAR_SQLITE_RUN_FAIL;  // closing the connection abandons the transaction
    }

    for (const auto& row : rows) {
        // A bind failure skips the step. A successful REPLACE step returns SQLITE_DONE, and any
        // other result counts as a failure.
        int rc = bindRow(statement.get(), row);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE) {
            errorLine = std::string("serializeSymbolBaseField sql error:") + sqlite3_errmsg(db);
            // The statement is released before the rollback, so the rollback does not run while a
            // statement of the connection is still active.
            statement.reset();
            rollback(db);
            return ENO_KBAR_SQLITE_RUN_FAIL;
        }
        // Resets the statement so it can be stepped again. Each row rebinds every parameter, so no
        // value carries over from the previous row.
        sqlite3_reset(statement.get());
    }
    statement.reset();

    // A commit that fails is rolled back, so none of the batch's rows stay stored.
    if (SqliteHandle::exec(db, "commit;", message) != SQLITE_OK) {
        errorLine = "commit sql error:" + message + "|file=" + path;
        rollback(db);
        return ENO_KBAR_SQLITE_RUN_FAIL;
    }
    return ENO_SUCC;
}

// An empty map of plain values still opens the file, creates the table and commits an empty
// transaction. In that case only the cache update is skipped.
template <typename Rows>
int DataHelper::writeDailyRows(int32_t tradeDate, const std::string& field, const char* createSql,
                               const Rows& rows, std::string& errorLine) {
    std::string path;
    const int checked = checkedDailyFile(field, path);
    if (checked != ENO_SUCC) return checked;

    const int ret = writeBatch(path, createSql, true, kReplaceDailyRow, rows,
                               [tradeDate](sqlite3_stmt* statement, const auto& row) {
                                   int rc = bindDailyKey(statement, tradeDate, row.first);
                                   if (rc != SQLITE_OK) return rc;
                                   using Value = std::decay_t<decltype(row.second)>;
                                   // Picks the bind at compile time from the map's value type. A
                                   // double is bound directly; anything else, here a FieldFrame,
                                   // is encoded with objToBin and bound as a blob.
                                   if constexpr (std::is_same_v<Value, double>) {
                                       rc = sqlite3_bind_double(statement, 3, row.second);
                                   } else {
                                       rc = SqliteHandle::bindBlob(statement, 3, objToBin(row.second));
                                   }
                                   return rc;
                               },
                               errorLine);
    // No cache entry is made for an empty write. An empty entry would be taken as a cached
    // listing, and the next symbol listing for this date would then skip its query.
    if (ret != ENO_SUCC || rows.empty()) return ret;

    // Creates the entry for this field and date if it is missing, and adds the written symbols to
    // whatever it already holds.
    std::set<std::string>& listed = dateSymbols_[dateSymbolKey(field, tradeDate)];
    for (const auto& row : rows) listed.insert(row.first);
    return ENO_SUCC;
}

int DataHelper::writeDailyFieldLocal(int32_t tradeDate, const std::string& field,
                                     const std::map<std::string, double>& values) {
    std::string errorLine;
    const int ret = writeDailyRows(tradeDate, field, kCreateDailyValueTable, values, errorLine);
    // `errorLine` stays empty on success. It also stays empty for a name that is not plain,
    // because checkedDailyFile has already logged that case.
    if (!errorLine.empty()) KLOG_ERROR(errorLine);
    return ret;
}

int DataHelper::writeDailyTableFieldLocal(const std::string& field,
                                          const std::unordered_map<std::string, algo::FieldFrame>& rows,
                                          int32_t tradeDate) {
    // Returns before the file is opened, so an empty map creates no file and no table.
    if (rows.empty()) {
        KLOG_DEBUG("writeTableFieldLocal data empty");
        return ENO_SUCC;
    }
    std::string errorLine;
    const int ret = writeDailyRows(tradeDate, field, kCreateDailyRowTable, rows, errorLine);
    if (!errorLine.empty()) KLOG_ERROR(errorLine);
    return ret;
}

// The season table is keyed by (symbol, field). Each row is stored under its own symbol and field,
// whatever key it has in the map.
int DataHelper::writeSeasonRows(const std::map<std::string, algo::SymbolFieldBin>& rows, std::string& errorLine) {
    const std::string createSql = "CREATE TABLE IF NOT EXISTS " + seasonTableName_ +
                                  "(symbol TEXT, field TEXT, data BLOB ,updatetime INTEGER, PRIMARY KEY (symbol, field));";
    const std::string replaceSql = "REPLACE INTO " + seasonTableName_ + "(symbol, field, data, updatetime) VALUES(?,?,?,?)";
    // Passing false keeps the create statement out of the error line for the season file.
    return writeBatch(seasonFile_, createSql.c_str(), false, replaceSql, rows,
                      [](sqlite3_stmt* statement, const std::pair<const std::string, algo::SymbolFieldBin>& entry) {
                          const algo::SymbolFieldBin& row = entry.second;
                          int rc = SqliteHandle::bindText(statement, 1, row.symbol);
                          if (rc == SQLITE_OK) rc = SqliteHandle::bindText(statement, 2, row.field);
                          if (rc == SQLITE_OK) rc = SqliteHandle::bindBlob(statement, 3, row.data);
                          if (rc == SQLITE_OK) rc = sqlite3_bind_int64(statement, 4, row.updateTime);
                          return rc;
                      },
                      errorLine);
}

int DataHelper::writeSeasonFieldLocal(const std::string& /*field*/,
                                      const std::map<std::string, algo::SymbolFieldBin>& rows) {
    // Returns before the season file is opened, so an empty map touches nothing.
    if (rows.empty()) return ENO_SUCC;
    std::string errorLine;
    const int ret = writeSeasonRows(rows, errorLine);
    if (!errorLine.empty()) KLOG_ERROR(errorLine);
    return ret;
}

namespace {

// Rows of records: the field given, the map's symbol, the record's update time and encoding.
template <typename Record>
std::map<std::string, algo::SymbolFieldBin> toSeasonRows(const std::string& field,
                                                         const std::map<std::string, Record>& records) {
    // Every row gets the same given field. A row is keyed by its symbol and carries the record's
    // update time and encoding.
    std::map<std::string, algo::SymbolFieldBin> rows;
    for (const auto& entry : records) {
        algo::SymbolFieldBin row;
        row.field = field;
        row.symbol = entry.first;
        row.updateTime = entry.second.updateTime;
        row.data = objToBin(entry.second);
        rows.emplace(entry.first, std::move(row));
    }
    return rows;
}

}  // namespace

int DataHelper::writeSeasonFieldLocal(const std::string& field, const std::map<std::string, algo::SymbolField>& records) {
    // Both record forms go through the row form, so an empty map of records also touches nothing.
    return writeSeasonFieldLocal(field, toSeasonRows(field, records));
}

int DataHelper::writeSeasonTableFieldLocal(const std::string& field,
                                           const std::map<std::string, algo::TableField>& records) {
    return writeSeasonFieldLocal(field, toSeasonRows(field, records));
}

}  // namespace ryn
