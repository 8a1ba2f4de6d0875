// Reads and deletes of the daily field files. Reads go through the cached read connection of a
// file; the symbols of a query are bound parameters, a chunk of them per statement.
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "common/ENO.h"
#include "common/FieldKinds.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/DataHelper.h"
#include "strategy/store/SqlSymbolChunks.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

// Checks the field name first (14 when it is not plain), then takes the cached read connection
// (204 when the file is missing or will not open). Each chunk of symbols gets its own statement,
// with the symbols bound from parameter 1 and the date bound after them. A chunk whose table does
// not exist is skipped.
template <typename OnRow>
int DataHelper::queryDailyValues(int32_t tradeDate, const std::string& field, const std::vector<std::string>& symbols,
                                 OnRow onRow) {
    std::string path;
    const int checked = checkedDailyFile(field, path);
    if (checked != ENO_SUCC) return checked;
    // The file must already exist, so a read never goes on to open a path that has no file.
    sqlite3* connection = getDailyFieldDBHandle(path, true);
    if (connection == nullptr) return ENO_KBAR_SQLITE_OPEN_FAIL;

    for (const std::vector<std::string>& chunk : SqlSymbolChunks::split(symbols)) {
        const std::string sql = "SELECT symbol, value FROM t_FACTOR where symbol IN (" +
                                SqlSymbolChunks::placeholders(chunk.size()) + ") and date=?";
        SqliteStatement statement;
        int rc = SqliteHandle::prepare(connection, sql, statement);
        // A file without its table yet simply yields no rows.
        if (SqliteHandle::isMissingTable(rc)) continue;
        if (rc == SQLITE_OK) {
            SqlSymbolChunks::bind(statement.get(), 1, chunk);
            // The date takes the parameter after the last symbol. For example, a chunk of 3
            // symbols binds positions 1 to 3, and the date goes at 4.
            sqlite3_bind_int(statement.get(), static_cast<int>(chunk.size()) + 1, tradeDate);
            rc = SqliteHandle::stepRows(statement.get(), onRow);
        }
        // Any other prepare or step failure stops here. The rows that earlier chunks already
        // handed to `onRow` stay in the caller's container.
        if (rc != SQLITE_DONE) return SqliteHandle::readFailed(connection, rc, path);
    }
    return ENO_SUCC;
}

// Symbols without a stored row are left out of `values`. Nothing is removed from the map, so only
// the symbols that were found change.
int DataHelper::getDailyFieldValuesLocal(int32_t tradeDate, const std::string& field,
                                         const std::vector<std::string>& symbols,
                                         std::unordered_map<std::string, double>& values) {
    // The value column is read as the database's text rendering of the stored number; NULL
    // (a stored NaN) renders as the empty text.
    return queryDailyValues(tradeDate, field, symbols, [&values](sqlite3_stmt* statement) {
        // Keyed by the stored symbol text. A NULL value comes back as NaN through parseFieldValue.
        values[SqliteHandle::columnText(statement, 0)] = parseFieldValue(SqliteHandle::columnText(statement, 1));
    });
}

int DataHelper::getDailyTableFieldBinsLocal(const std::string& field, const std::vector<std::string>& symbols,
                                            int32_t tradeDate, std::unordered_map<std::string, std::string>& bins) {
    return queryDailyValues(tradeDate, field, symbols, [&bins](sqlite3_stmt* statement) {
        // The raw encoded bytes per symbol; decoding is left to the caller.
        bins[SqliteHandle::columnText(statement, 0)] = SqliteHandle::columnBlob(statement, 1);
    });
}

// For 2 fields and 3 symbols this appends 6 rows in this order: f1/s1, f1/s2, f1/s3, f2/s1, f2/s2,
// f2/s3. Rows already in `rows` are kept.
int DataHelper::getDailyFieldLocal(int32_t tradeDate, const std::vector<std::string>& fields,
                                   const std::vector<std::string>& symbols, std::vector<DailyFieldRow>& rows) {
    const std::size_t wanted = fields.size() * symbols.size();
    // Only ever grows the capacity, counting just this call's rows; it never shrinks.
    if (rows.capacity() < wanted) rows.reserve(wanted);
    for (const std::string& field : fields) {
        std::unordered_map<std::string, double> values;
        const int ret = getDailyFieldValuesLocal(tradeDate, field, symbols, values);
        // An error on the second field returns here, after the first field's rows have already
        // been appended.
        if (ret != ENO_SUCC) {
            KLOG_ERROR("get daily field fail!tradeDate=" << tradeDate << "|field=" << field
                                                         << "|symbols size=" << symbols.size() << "|ret=" << ret);
            return ret;
        }
        for (const std::string& symbol : symbols) {
            const auto found = values.find(symbol);
            // A symbol with no stored row and a stored NULL both come out as NaN.
            const double value = found == values.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
            rows.push_back(DailyFieldRow{value, field, symbol});
        }
    }
    return ENO_SUCC;
}

// Both ends are included. If the start date is after the end date, the query matches nothing and
// `values` is unchanged.
int DataHelper::getDailyFieldRangeLocal(const std::string& field, const std::string& symbol, int32_t startDate,
                                        int32_t endDate, std::map<int32_t, double>& values) {
    std::string path;
    const int checked = checkedDailyFile(field, path);
    if (checked != ENO_SUCC) return checked;
    sqlite3* connection = getDailyFieldDBHandle(path, true);
    if (connection == nullptr) return ENO_KBAR_SQLITE_OPEN_FAIL;

    SqliteStatement statement;
    int rc = SqliteHandle::prepare(connection, "SELECT date, value FROM t_FACTOR WHERE symbol=? and date>=? and date<=?",
                                   statement);
    // A file without its table yet simply yields no rows.
    if (SqliteHandle::isMissingTable(rc)) return ENO_SUCC;
    if (rc == SQLITE_OK) {
        SqliteHandle::bindText(statement.get(), 1, symbol);
        sqlite3_bind_int(statement.get(), 2, startDate);
        sqlite3_bind_int(statement.get(), 3, endDate);
        rc = SqliteHandle::stepRows(statement.get(), [&values](sqlite3_stmt* row) {
            // Keyed by the integer date, so a date already in `values` is overwritten.
            values[sqlite3_column_int(row, 0)] = parseFieldValue(SqliteHandle::columnText(row, 1));
        });
    }
    if (rc != SQLITE_DONE) return SqliteHandle::readFailed(connection, rc, path);
    return ENO_SUCC;
}

int DataHelper::getDailyFieldSymbolInLocal(int32_t tradeDate, const std::string& field,
                                           std::set<std::string>& symbols) {
    const auto start = std::chrono::steady_clock::now();
    std::string path;
    const int checked = checkedDailyFile(field, path);
    if (checked != ENO_SUCC) return checked;
    // The file check comes before the cache lookup. A missing file reports 12 even if a listing
    // for it is still cached.
    if (!sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask)) return ENO_FILE_NOT_EXSIT;

    const auto cached = dateSymbols_.find(dateSymbolKey(field, tradeDate));
    if (cached != dateSymbols_.end()) {
        symbols.insert(cached->second.begin(), cached->second.end());
        return ENO_SUCC;
    }

    // Dates are yyyymmdd numbers, so adding 20000 moves two years ahead. For example, 20240105
    // gives 20260105, and the bound is exclusive.
    const int32_t endDate = tradeDate + kListingWindow;
    sqlite3* connection = getDailyFieldDBHandle(path, true);
    if (connection == nullptr) {
        KLOG_ERROR("open database error!tradeDate=" << path);
        return ENO_KBAR_SQLITE_OPEN_FAIL;
    }
    SqliteStatement statement;
    std::vector<std::pair<int32_t, std::string>> listed;
    int rc = SqliteHandle::prepare(
        connection, "SELECT date,symbol FROM t_FACTOR WHERE date>=? and date<? order by date asc", statement);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int(statement.get(), 1, tradeDate);
        sqlite3_bind_int(statement.get(), 2, endDate);
        rc = SqliteHandle::stepRows(statement.get(), [&listed](sqlite3_stmt* row) {
            listed.emplace_back(sqlite3_column_int(row, 0), SqliteHandle::columnText(row, 1));
        });
    }
    // A listing cut short leaves no cache entry behind; a file without its table lists nothing.
    if (rc != SQLITE_DONE && !SqliteHandle::isMissingTable(rc)) return SqliteHandle::readFailed(connection, rc, path);
    statement.reset();
    // One query lists two years: every date met gets its cache entry, so a caller walking
    // forward day by day is answered from the cache.
    for (auto& entry : listed) {
        // Only rows for exactly `tradeDate` reach the caller. If that date has no rows, no cache
        // entry is made for it, and the next call queries again.
        if (entry.first == tradeDate) symbols.insert(entry.second);
        // The insert on the previous line has to run first, because this line moves the symbol out
        // of the entry.
        dateSymbols_[dateSymbolKey(field, entry.first)].insert(std::move(entry.second));
    }

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    KLOG_DEBUG("field=" << field << "|symbolsInLocal.size=" << symbols.size() << "|tradeDate=" << tradeDate
                        << "|endDate=" << endDate << "|elapse=" << static_cast<int64_t>(elapsed.count()));
    return ENO_SUCC;
}

// Queries a single symbol. A row that fails to decode throws from binToObj after the query has
// succeeded.
int DataHelper::getDailyTableFieldOneLocal(const std::string& field, const std::string& symbol, int32_t tradeDate,
                                           algo::FieldFrame& row) {
    std::unordered_map<std::string, std::string> bins;
    const int ret = getDailyTableFieldBinsLocal(field, {symbol}, tradeDate, bins);
    if (ret != ENO_SUCC) return ret;
    const auto found = bins.find(symbol);
    if (found != bins.end()) binToObj(found->second, row);
    return ENO_SUCC;
}

int DataHelper::deleteDailyFieldLocalAll(const std::vector<std::string>& fields) {
    // The kind is compared with the type that the definition lookup reports for each field.
    return deleteDailyFilesOfKind(fields, kDailyFieldKind);
}

int DataHelper::deleteDailyTableFieldLocalAll(const std::vector<std::string>& fields) {
    return deleteDailyFilesOfKind(fields, kDailyTableFieldKind);
}

// Fields are skipped, not treated as errors, when the name is not plain, the file is missing, the
// lookup is absent or fails, or the kind differs. The first failed removal stops the call with 13.
// Files removed before it stay removed, and later fields are not tried.
int DataHelper::deleteDailyFilesOfKind(const std::vector<std::string>& fields, int32_t kind) {
    // The cache is cleared up front on every call, even when nothing ends up removed.
    dateSymbols_.clear();
    for (const std::string& field : fields) {
        const std::string path = getDailyFieldDBFile(field);
        if (path.empty()) {
            KLOG_ERROR("invalid field name, not deleted!field=" << field);
            continue;
        }
        if (!sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask)) continue;
        algo::Factor factor;
        if (!fieldDefinitions_ || fieldDefinitions_(field, factor) != ENO_SUCC) {
            KLOG_ERROR("getFactor faile!dbFile=" << field);
            continue;
        }
        if (factor.type != kind) continue;
        // The cached read connection goes first: removing the file under it would leave reads
        // on the removed data while writes go to a new file.
        closeCachedConnection(path);
        // Runs only after the connection is closed. A file that is still held open would otherwise
        // keep serving reads of the removed data.
        if (sdkzif::TC_FileUtil::removePath(path, false) != 0) {
            KLOG_ERROR("delete file faile!dbFile=" << path);
            return ENO_DATA_RD_EXCEPTION;
        }
    }
    return ENO_SUCC;
}

}  // namespace ryn
