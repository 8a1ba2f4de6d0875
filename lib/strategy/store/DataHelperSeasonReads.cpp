// Reads of the season store. Each read opens its own connection and closes it before returning;
// the field name and the symbols are bound parameters.
#include "common/ENO.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/DataHelper.h"
#include "strategy/store/SqlSymbolChunks.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

int DataHelper::getSeasonFieldLocal(const std::string& field, const std::vector<std::string>& symbols,
                                    std::map<std::string, algo::SymbolFieldBin>& rows) {
    if (!sdkzif::TC_FileUtil::exists(seasonFile_, sdkzif::TC_FileUtil::kRegularFileMask)) return ENO_FILE_NOT_EXSIT;
    SqliteConnection connection;
    const int rc = SqliteHandle::open(seasonFile_, connection);
    if (rc != SQLITE_OK) {
        KLOG_ERROR("open database error!tradeDate=" << seasonFile_ << "|rc=" << rc);
        return ENO_KBAR_SQLITE_OPEN_FAIL;
    }
    // Waits for a writer's lock like every other connection of the stores, so that a read
    // meeting a write does not end early with part of the rows.
    sqlite3_busy_timeout(connection.get(), SqliteHandle::kBusyTimeoutMs);

    // Collected apart and handed out only when every chunk was read to its end.
    std::map<std::string, algo::SymbolFieldBin> found;
    for (const std::vector<std::string>& chunk : SqlSymbolChunks::split(symbols)) {
        const std::string sql = "SELECT symbol, field, data,updatetime FROM " + seasonTableName_ +
                                " where field=? AND symbol IN (" + SqlSymbolChunks::placeholders(chunk.size()) + ")";
        SqliteStatement statement;
        int rc = SqliteHandle::prepare(connection.get(), sql, statement);
        // A file without its table yet simply yields no rows.
        if (SqliteHandle::isMissingTable(rc)) continue;
        if (rc == SQLITE_OK) {
            SqliteHandle::bindText(statement.get(), 1, field);
            SqlSymbolChunks::bind(statement.get(), 2, chunk);
            rc = SqliteHandle::stepRows(statement.get(), [&found](sqlite3_stmt* stored) {
                algo::SymbolFieldBin row;
                row.symbol = SqliteHandle::columnText(stored, 0);
                row.field = SqliteHandle::columnText(stored, 1);
                row.data = SqliteHandle::columnBlob(stored, 2);
                row.updateTime = sqlite3_column_int64(stored, 3);
                found[row.symbol] = std::move(row);
            });
        }
        if (rc != SQLITE_DONE) return SqliteHandle::readFailed(connection.get(), rc, seasonFile_);
    }
    for (auto& entry : found) rows[entry.first] = std::move(entry.second);
    return ENO_SUCC;
}

int DataHelper::getSeasonTableFieldLocal(const std::string& field, const std::vector<std::string>& symbols,
                                         std::map<std::string, algo::TableField>& records) {
    std::map<std::string, algo::SymbolFieldBin> rows;
    const int ret = getSeasonFieldLocal(field, symbols, rows);
    if (ret != ENO_SUCC) return ret;
    for (const auto& entry : rows) binToObj(entry.second.data, records[entry.first]);
    return ENO_SUCC;
}

algo::SymbolField DataHelper::binToSymbolField(const algo::SymbolFieldBin& row) {
    algo::SymbolField record;
    binToObj(row.data, record);
    return record;
}

}  // namespace ryn
