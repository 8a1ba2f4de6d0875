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

    for (const std::vector<std::string>& chunk : SqlSymbolChunks::split(symbols)) {
        const std::string sql = "SELECT symbol, field, data,updatetime FROM " + seasonTableName_ +
                                " where field=? AND symbol IN (" + SqlSymbolChunks::placeholders(chunk.size()) + ")";
        SqliteStatement statement;
        // A statement that does not prepare (no table yet) simply yields no rows.
        if (SqliteHandle::prepare(connection.get(), sql, statement) != SQLITE_OK) continue;
        SqliteHandle::bindText(statement.get(), 1, field);
        SqlSymbolChunks::bind(statement.get(), 2, chunk);
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            algo::SymbolFieldBin row;
            row.symbol = SqliteHandle::columnText(statement.get(), 0);
            row.field = SqliteHandle::columnText(statement.get(), 1);
            row.data = SqliteHandle::columnBlob(statement.get(), 2);
            row.updateTime = sqlite3_column_int64(statement.get(), 3);
            rows[row.symbol] = std::move(row);
        }
    }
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
