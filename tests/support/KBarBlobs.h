#pragma once
// Bars and bar-group blobs for the K-bar store's tests, and a look at its files through a
// connection of their own.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/algo/KBar.h"
#include "records/algo/KBarGroup.h"
#include "records/algo/KBarList.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarProxy.h"

namespace kbar_blobs {

inline algo::KBar bar(const std::string& symbol, int32_t tradeDate, int64_t timeStop, int64_t span, double close) {
    algo::KBar record;
    record.symbol = symbol;
    record.tradeDate = tradeDate;
    record.timeStop = timeStop;
    record.timeSpan = span;
    record.open = close - 0.5;
    record.high = close + 1.0;
    record.low = close - 1.0;
    record.close = close;
    record.volume = 100;
    return record;
}

inline std::string groupBlob(const std::string& symbol, int64_t span, const std::vector<algo::KBar>& bars) {
    algo::KBarGroup group;
    group.symbol = symbol;
    group.timeSpan = span;
    group.bars = bars;
    std::string blob;
    if (!ryn::KBarProxy::transToBin(ryn::KBarProxy::toBarGroupBin(group), blob)) throw std::runtime_error("transToBin");
    return blob;
}

inline std::string lz4(const std::string& text) {
    std::string block;
    if (!ryn::CompressUtil::lz4Compress(text.data(), text.size(), block)) throw std::runtime_error("lz4Compress");
    return block;
}

// A bar list of bin type 3 with the given (symbol, blob) pairs.
inline algo::KBarList blobList(const std::vector<std::pair<std::string, std::string>>& blobs) {
    algo::KBarList list;
    list.binType = 3;
    for (const auto& entry : blobs) {
        list.binBufKey.push_back(entry.first);
        list.binBuf.push_back(entry.second);
    }
    return list;
}

// Opens a file of the store with a connection of the test's own.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open " + path);
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs SQL; returns SQLite's result.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // Every row of a query, its columns as byte strings (NULL as "<null>").
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_));
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                    row.push_back("<null>");
                    continue;
                }
                const void* data = sqlite3_column_blob(statement, column);
                const int size = sqlite3_column_bytes(statement, column);
                row.push_back(size > 0 ? std::string(static_cast<const char*>(data), size) : std::string());
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// Replaces the data of a stored row as a fault outside SQLite would (a disk fault, a copy cut
// short): the triggers that drop its span's mark on a change have no say, so the file keeps the
// marks it had.
inline void spoilOutsideSqlite(const std::string& path, const std::string& symbol, int64_t type,
                               const std::string& data) {
    RawDatabase db(path);
    if (db.exec("BEGIN; CREATE TEMP TABLE kept_marks AS SELECT type FROM CHECKED_SPAN;") != SQLITE_OK) {
        throw std::runtime_error(std::string("keep marks: ") + sqlite3_errmsg(db.handle()));
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.handle(), "UPDATE BAR SET data=?1 WHERE symbol=?2 AND type=?3", -1, &statement, nullptr);
    sqlite3_bind_blob(statement, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, symbol.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 3, type);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE || sqlite3_changes(db.handle()) != 1) throw std::runtime_error("no such row: " + symbol);
    if (db.exec("INSERT OR REPLACE INTO CHECKED_SPAN SELECT type FROM kept_marks; DROP TABLE kept_marks; COMMIT;") !=
        SQLITE_OK) {
        throw std::runtime_error(std::string("restore marks: ") + sqlite3_errmsg(db.handle()));
    }
}

}  // namespace kbar_blobs
