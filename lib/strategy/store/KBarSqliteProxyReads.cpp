// The K-bar store's reads: the history read walking trade dates backwards through the read
// cache and the files, one trade date's blobs for a set of symbols, and the stored symbols.
#include <algorithm>
#include <iterator>

#include "common/ENO.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/store/KBarCheckedSpans.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "strategy/store/SqlSymbolChunks.h"
#include "util/TC_Logger.h"

namespace ryn {

void KBarSqliteProxy::takeBars(const algo::KBarGroup& group, int64_t endTime, uint32_t count,
                               std::vector<algo::KBar>& collected) {
    for (auto bar = group.bars.rbegin(); bar != group.bars.rend(); ++bar) {
        if (bar->timeStop > endTime) continue;
        collected.push_back(*bar);
        if (collected.size() >= count) return;
    }
}

int KBarSqliteProxy::loadReverse(const algo::RefData& refData, int32_t barType, int32_t interval, int64_t endTime,
                                 uint32_t count, algo::KBarList& out, int32_t& unreadableDay) {
    unreadableDay = 0;
    const std::string& market = refData.tradeMarket;
    MarketSessionManager* calendar = MarketSessionManager::getInstance();
    const int32_t first = calendar->getTradeDateByTime(endTime, market);
    const std::string key = getKBarKey(refData.symbol, KBarSpan::seconds(barType, interval));
    std::vector<algo::KBar> collected;  // newest first
    collected.reserve(std::min<uint32_t>(count, 100000));

    // What earlier walks learned: the files hold nothing of the key older than this date.
    const int32_t knownEmptyBelow = emptyFilesBelow(key);
    int32_t current = first;
    // Every date this walk passed older than this one had nothing of the key in the files.
    int32_t emptyBelow = first;
    bool walkedToOldest = false;
    while (true) {
        const bool currentDayOnly =
            !historyOnly &&
            (loadCurrentDayBar(refData, current, barType, interval, endTime, count, collected) == ENO_SUCC ||
             current == first);
        bool emptyInFiles = false;
        if (!currentDayOnly) {
            const int ret = takeStoredBars(refData, key, current, barType, interval, endTime, count, collected,
                                           emptyInFiles, unreadableDay);
            if (ret != ENO_SUCC) return ret;
        }
        if (!emptyInFiles) emptyBelow = current;
        if (collected.size() >= count) break;
        // Nothing older to read in the files; but the walk would still take the current day's
        // bars of an older date.
        if (knownEmptyBelow != 0 && current <= knownEmptyBelow &&
            (historyOnly || !holdsCurrentDayBarsBefore(key, current))) {
            break;
        }
        const int32_t previous = calendar->getPrevTradingDay(market, current);
        // The calendar walks strictly backwards; anything else ends the walk.
        if (previous == 0 || previous < minTradeDate || previous >= current) {
            walkedToOldest = true;
            break;
        }
        current = previous;
    }

    appendOldestFirst(collected, out);
    if (walkedToOldest) noteNothingOlder(key, emptyBelow);
    trimCache(key, barType, interval);
    return ENO_SUCC;
}

void KBarSqliteProxy::appendOldestFirst(std::vector<algo::KBar>& collected, algo::KBarList& out) {
    // Turned around in place and moved out, so that each bar is copied once on its way out of the
    // read cache.
    std::reverse(collected.begin(), collected.end());
    if (out.data.empty()) {
        out.data = std::move(collected);
    } else {
        out.data.insert(out.data.end(), std::make_move_iterator(collected.begin()),
                        std::make_move_iterator(collected.end()));
    }
}

int KBarSqliteProxy::takeStoredBars(const algo::RefData& refData, const std::string& key, int32_t date,
                                    int32_t barType, int32_t interval, int64_t endTime, uint32_t count,
                                    std::vector<algo::KBar>& collected, bool& emptyInFiles,
                                    int32_t& unreadableDay) {
    bool found = false;
    int status = -1;
    const algo::KBarGroup* group = &getDataFromCache(key, date, found, status);
    if (!found) {
        const int ret =
            loadDateIntoCache(refData, key, date, barType, interval, endTime, status, group, unreadableDay);
        if (ret != ENO_SUCC) return ret;
    }
    if (status == ENO_SUCC) takeBars(*group, endTime, count, collected);
    emptyInFiles = status == ENO_FILE_NOT_EXSIT || status == ENO_KBAR_NOT_EXSIT;
    return ENO_SUCC;
}

int32_t KBarSqliteProxy::emptyFilesBelow(const std::string& key) const {
    const auto cached = readCache_.find(key);
    // A lower oldest day than the walk that learned it reached: older days were never looked at.
    if (cached == readCache_.end() || minTradeDate < cached->second.emptyFloor) return 0;
    return cached->second.emptyBelow;
}

void KBarSqliteProxy::noteNothingOlder(const std::string& key, int32_t emptyBelow) {
    if (emptyBelow == 0) return;  // a walk that met no trading day knows nothing of the files
    KBarCacheEntry& entry = readCache_[key];
    entry.emptyBelow = emptyBelow;
    entry.emptyFloor = minTradeDate;
}

int KBarSqliteProxy::loadDateIntoCache(const algo::RefData& refData, const std::string& key, int32_t date,
                                       int32_t barType, int32_t interval, int64_t endTime, int& status,
                                       const algo::KBarGroup*& group, int32_t& unreadableDay) {
    const std::string& symbol = refData.symbol;
    const int64_t span = KBarSpan::seconds(barType, interval);
    status = -1;
    group = &emptyGroup_;
    algo::KBarList day;
    const int ret = loadTradeDayBarSet(date, barType, interval, {symbol}, day);
    // A failed read leaves nothing behind in the cache: the next read of the date asks the
    // file again instead of trusting a conclusion drawn from part of it.
    if (ret != ENO_SUCC && ret != ENO_FILE_NOT_EXSIT) {
        KLOG_ERROR("loadTradeDayBarSet failed! currentTradeDate=" << date << "|barType=" << barType
                                                                  << "|interval=" << interval << "|ret=" << ret);
        return ret;
    }
    if (ret == ENO_FILE_NOT_EXSIT || day.binBuf.empty()) {
        // A day without the key's bars is passed over as one without trades, unless its fetch
        // failed: its bars exist, and leaving them out would be a wrong history.
        // A read that needs none of such a day's bars (they all come after its end time) passes
        // over it, but does not record it as a day without bars: a later read may need them.
        if (unfetchedMark(key, date) != ENO_SUCC) return unfetchedCode(key, refData, date, span, endTime);
        status = ret == ENO_FILE_NOT_EXSIT ? ENO_FILE_NOT_EXSIT : ENO_KBAR_NOT_EXSIT;
        readCache_[key].status[date] = status;
        return ENO_SUCC;
    }
    algo::KBarGroup loaded;
    if (!readStoredGroup(key, date, barType, interval, day.binBuf[0], loaded)) {
        dropUnreadable(date, barType, interval, symbol);
        unreadableDay = date;
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    KBarCacheEntry& entry = readCache_[key];
    status = ENO_SUCC;
    entry.status[date] = ENO_SUCC;
    algo::KBarGroup& stored = entry.groups[date];
    stored = std::move(loaded);
    group = &stored;
    return ENO_SUCC;
}

void KBarSqliteProxy::dropUnreadable(int32_t tradeDate, int32_t barType, int32_t interval,
                                     const std::string& symbol) {
    const int64_t span = KBarSpan::seconds(barType, interval);
    const auto stored = savedSymbols_.find(savedSymbolsKey(tradeDate, span));
    if (stored != savedSymbols_.end()) stored->second.erase(symbol);
    const std::string key = getKBarKey(symbol, span);
    forgetDate(key, tradeDate);
    // The span's mark (the group spoiled behind the triggers' back) goes, so that the next
    // listing of the file, in any process, checks the span's groups again.
    int err = ENO_FAIL;
    const SqliteConnection connection = getReadDatabase(tradeDate, err);
    if (connection) KBarCheckedSpans::unmark(connection.get(), span);
}

bool KBarSqliteProxy::readStoredGroup(const std::string& key, int32_t date, int32_t barType, int32_t interval,
                                      const std::string& blob, algo::KBarGroup& group) {
    // A group read in part, or with bars out of order or twice (stored before such groups were
    // refused), would give a short or a wrong history: the read fails instead.
    int code = ENO_SUCC;
    const std::string fault =
        KBarGroupCheck::readGroup(blob, group, code, KBarGroupCheck::UncompressLine::callerOnly);
    if (code == ENO_DATA_UNCOMPRESS_FAIL) {
        KLOG_ERROR("kbar proxy uncompree failed!"
                   << "|currentTradeDate=" << date << "|barType=" << barType << "|interval=" << interval);
    } else if (!fault.empty()) {
        KLOG_ERROR("kbar group unreadable!barKey=" << key << "|tradeDate=" << date << "|" << fault);
    }
    return fault.empty();
}

int KBarSqliteProxy::unfetchedMark(const std::string& key, int32_t tradeDate) const {
    const auto days = unfetchedDays_.find(key);
    if (days == unfetchedDays_.end()) return ENO_SUCC;
    const auto day = days->second.find(tradeDate);
    return day == days->second.end() ? ENO_SUCC : day->second;
}

int KBarSqliteProxy::unfetchedCode(const std::string& key, const algo::RefData& refData, int32_t tradeDate,
                                   int64_t span, int64_t endTime) const {
    const int mark = unfetchedMark(key, tradeDate);
    if (mark == ENO_SUCC) return ENO_SUCC;
    // The end time's trade date may not have begun (a read at the close belongs to the next
    // trading day): none of its bars would be read, so its fetch does not matter to this read.
    const std::vector<int64_t> stops =
        MarketSessionManager::getInstance()->getBarTimeStops(tradeDate, refData, static_cast<int32_t>(span));
    if (stops.empty() || stops.front() > endTime) return ENO_SUCC;
    KLOG_ERROR("kbar day not fetched!barKey=" << key << "|tradeDate=" << tradeDate << "|ret=" << mark);
    return mark;
}

const algo::KBarGroup& KBarSqliteProxy::getDataFromCache(const std::string& key, int32_t tradeDate, bool& found,
                                                         int& status) {
    const auto entry = readCache_.find(key);
    if (entry == readCache_.end()) {
        status = -1;
        found = false;
        return emptyGroup_;
    }
    const auto dateStatus = entry->second.status.find(tradeDate);
    if (dateStatus == entry->second.status.end()) return emptyGroup_;
    status = dateStatus->second;
    found = true;
    if (status != ENO_SUCC) return emptyGroup_;
    const auto group = entry->second.groups.find(tradeDate);
    if (group == entry->second.groups.end()) {
        KLOG_ERROR("cache data not match!barKey= " << key << "|tradeDate=" << tradeDate);
        return emptyGroup_;
    }
    return group->second;
}

void KBarSqliteProxy::trimCache(const std::string& key, int32_t barType, int32_t interval) {
    const int32_t keep = getCacheDays(barType, interval);
    const auto found = readCache_.find(key);
    if (found == readCache_.end()) return;
    KBarCacheEntry& entry = found->second;
    // Oldest dates go first, status-only ones (12, 206) included.
    while (!entry.groups.empty() && static_cast<int64_t>(entry.groups.size()) > static_cast<int64_t>(keep) + 1 &&
           !entry.status.empty()) {
        const int32_t oldest = entry.status.begin()->first;
        entry.groups.erase(oldest);
        entry.status.erase(entry.status.begin());
    }
}

int KBarSqliteProxy::loadTradeDayBarSet(int32_t tradeDate, int32_t barType, int32_t interval,
                                        const std::vector<std::string>& symbols, algo::KBarList& out) {
    out.binType = KBarSpan::kBinGroupCompress;
    int err = ENO_FAIL;
    SqliteConnection connection = getReadDatabase(tradeDate, err);
    if (!connection) return err;
    const int64_t span = KBarSpan::seconds(barType, interval);

    // Collected apart and added to `out` only when every chunk was read to its end.
    std::vector<std::string> keys;
    std::vector<std::string> blobs;
    for (const std::vector<std::string>& chunk : SqlSymbolChunks::split(symbols)) {
        const std::string sql = "SELECT symbol,type,data FROM BAR WHERE TYPE=? AND symbol IN (" +
                                SqlSymbolChunks::placeholders(chunk.size()) + ")";
        SqliteStatement statement;
        int rc = SqliteHandle::prepare(connection.get(), sql, statement);
        if (SqliteHandle::isMissingTable(rc)) break;  // a file no save has filled: no rows
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(statement.get(), 1, span);
            SqlSymbolChunks::bind(statement.get(), 2, chunk);
            rc = SqliteHandle::stepRows(statement.get(), [&keys, &blobs](sqlite3_stmt* row) {
                keys.push_back(SqliteHandle::columnText(row, 0));
                blobs.push_back(SqliteHandle::columnBlob(row, 2));
            });
        }
        if (rc != SQLITE_DONE) return SqliteHandle::readFailed(connection.get(), rc, getDatabasePath(tradeDate));
    }
    out.binBufKey.insert(out.binBufKey.end(), std::make_move_iterator(keys.begin()),
                         std::make_move_iterator(keys.end()));
    out.binBuf.insert(out.binBuf.end(), std::make_move_iterator(blobs.begin()), std::make_move_iterator(blobs.end()));
    return ENO_SUCC;
}

int KBarSqliteProxy::getSymbols(int64_t tradeDate, int32_t barType, int32_t interval, std::set<std::string>& out) {
    const int64_t span = KBarSpan::seconds(barType, interval);
    const uint64_t indexKey = savedSymbolsKey(tradeDate, span);
    const auto known = savedSymbols_.find(indexKey);
    if (known != savedSymbols_.end()) {
        out = known->second;
        return ENO_SUCC;
    }
    int err = ENO_FAIL;
    const int32_t date = static_cast<int32_t>(tradeDate);
    SqliteConnection connection = getReadDatabase(date, err);
    if (!connection) return err;
    std::set<std::string> stored;
    // Ticks are decoded as they are stored, and a marked span holds only groups checked as they
    // were stored: neither is decoded again.
    const int rc = barType == KBarSpan::kTickBarType || KBarCheckedSpans::isMarked(connection.get(), span)
                       ? listStoredSymbols(connection.get(), span, stored)
                       : listSoundSymbols(connection.get(), date, span, stored);
    // A listing cut short is neither remembered nor handed out.
    if (rc != SQLITE_DONE) return SqliteHandle::readFailed(connection.get(), rc, getDatabasePath(date));
    if (stored.empty()) return ENO_SUCC;
    const std::set<std::string>& remembered = savedSymbols_[indexKey] = std::move(stored);
    out.insert(remembered.begin(), remembered.end());
    return ENO_SUCC;
}

int KBarSqliteProxy::listStoredSymbols(sqlite3* connection, int64_t span, std::set<std::string>& stored) {
    SqliteStatement statement;
    const int rc = SqliteHandle::prepare(connection, "SELECT symbol FROM BAR WHERE TYPE=?", statement);
    if (SqliteHandle::isMissingTable(rc)) return SQLITE_DONE;  // a file no save has filled
    if (rc != SQLITE_OK) return rc;
    sqlite3_bind_int64(statement.get(), 1, span);
    // The rows come in the order of the primary key's index, which covers the select: by symbol.
    return SqliteHandle::stepRows(statement.get(), [&stored](sqlite3_stmt* row) {
        stored.emplace_hint(stored.end(), SqliteHandle::columnText(row, 0));
    });
}

int KBarSqliteProxy::listSoundSymbols(sqlite3* connection, int32_t date, int64_t span, std::set<std::string>& stored) {
    SqliteHandle::applyStoreSettings(connection);  // for the mark's write; not within a transaction
    // One transaction, so that the mark records the very rows that were checked: a writer that
    // stores a row meanwhile makes the mark fail instead of covering a row nobody checked.
    sqlite3_exec(connection, "begin;", nullptr, nullptr, nullptr);
    SqliteStatement statement;
    int rc = SqliteHandle::prepare(connection, "SELECT symbol,data FROM BAR WHERE TYPE=?", statement);
    bool allSound = true;
    if (SqliteHandle::isMissingTable(rc)) {
        rc = SQLITE_DONE;  // a file no save has filled
    } else if (rc == SQLITE_OK) {
        sqlite3_bind_int64(statement.get(), 1, span);
        rc = SqliteHandle::stepRows(statement.get(), [&](sqlite3_stmt* row) {
            std::string symbol = SqliteHandle::columnText(row, 0);
            const std::string fault = KBarGroupCheck::blobFault(SqliteHandle::columnBlob(row, 1));
            if (fault.empty()) {
                stored.insert(std::move(symbol));
                return;
            }
            allSound = false;
            KLOG_ERROR("stored kbar group unreadable, counted as missing!symbol="
                       << symbol << "|tradeDate=" << date << "|type=" << span << "|" << fault);
        });
    }
    statement.reset();
    // A failed listing keeps SQLite's message for its ERROR line; closing the connection ends
    // the transaction.
    if (rc != SQLITE_DONE) return rc;
    // Marked, the span is not checked again over the file's life. A file that cannot be written
    // (or another connection holding it) leaves it unmarked: the next listing checks it again.
    // The mark only saves later checks, so it waits for no other connection's lock.
    if (allSound && !stored.empty()) {
        sqlite3_busy_timeout(connection, 0);
        if (KBarCheckedSpans::mark(connection, span) == SQLITE_OK &&
            sqlite3_exec(connection, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return rc;
        }
    }
    sqlite3_exec(connection, "rollback;", nullptr, nullptr, nullptr);
    return rc;
}

}  // namespace ryn
