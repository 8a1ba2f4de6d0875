// The K-bar store's files and writes: one SQLite file per trade date, every save one
// transaction with one prepared REPLACE re-bound per row; a failing row or commit rolls the whole
// batch back.
#include <chrono>
#include <vector>

#include "codec/TteException.h"
#include "common/ENO.h"
#include "common/TimeUnits.h"
#include "records/algo/Quote.h"
#include "strategy/store/CSVFormat.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarCheckedSpans.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "strategy/store/QuoteListBin.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/platform/PathJoin.h"

namespace ryn {

namespace {

// The type column holds the span in seconds, not the bar type, so each row is keyed by symbol and
// span. IF NOT EXISTS lets every write open run this script on a file that already has the table.
const char* const kCreateBarTable =
    "CREATE TABLE IF NOT EXISTS BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY (symbol,type));"
    "CREATE INDEX IF NOT EXISTS idx_symbol ON BAR ( symbol COLLATE NOCASE );"
    "CREATE INDEX IF NOT EXISTS idx_type ON BAR ( type COLLATE NOCASE );";

// REPLACE removes any row with the same (symbol, type) key before inserting, so saving a symbol's
// group twice for one day and span keeps only the latest blob.
const char* const kReplaceBar = "REPLACE INTO BAR (symbol, type, data) VALUES(?,?,?)";

// The steady clock cannot step back the way the wall clock can, so the logged elapse is never
// negative.
int64_t elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

KBarSqliteProxy::KBarSqliteProxy() = default;

KBarSqliteProxy::~KBarSqliteProxy() = default;

// Every in-memory map describes files under the former directory, so all three are emptied
// together; the call always reports true.
bool KBarSqliteProxy::setCacheDir(const std::string& cacheDir) {
    cacheDir_ = cacheDir;
    savedSymbols_.clear();
    unfetchedDays_.clear();  // days of the former directory
    readCache_.clear();  // what the former directory's files held
    return true;
}

// The trade date's low 32 bits form the low word and the span forms the high word. For a span of
// 60 the key is 60 * 2^32 + date, so the same date under spans 60 and 300 gives two distinct keys.
uint64_t KBarSqliteProxy::savedSymbolsKey(int64_t tradeDate, int64_t span) {
    return (static_cast<uint64_t>(tradeDate) & 0xffffffffULL) | (static_cast<uint64_t>(span) << 32);
}

// The file for a date is named by the date's decimal text and sits in a subdirectory named by that
// text's first four characters. The subdirectory is created here even on the read path, so reading
// a missing day can still leave that directory behind.
std::string KBarSqliteProxy::getDatabasePath(int32_t tradeDate) {
    const std::string text = std::to_string(tradeDate);
    const std::string directory = sdkzif::joinPath(cacheDir_, text.substr(0, 4));
    if (!sdkzif::TC_FileUtil::exists(directory, sdkzif::TC_FileUtil::kDirectoryMask)) {
        sdkzif::TC_FileUtil::makeDirs(directory);
    }
    return sdkzif::joinPath(directory, text);
}

// With create false, a missing file returns ENO_FILE_NOT_EXSIT without being opened; with create
// true, sqlite3_open makes the file. Every open then applies the store settings and runs both
// schema scripts, so a file of any age has the BAR and checked-span tables before it is written.
// Any failure returns an empty connection with err set.
SqliteConnection KBarSqliteProxy::getWriteDatabase(int32_t tradeDate, int& err, bool create) {
    const std::string path = getDatabasePath(tradeDate);
    if (!create && !sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask)) {
        err = ENO_FILE_NOT_EXSIT;
        return SqliteConnection();
    }
    SqliteConnection connection;
    const int rc = SqliteHandle::open(path, connection);
    if (rc != SQLITE_OK) {
        err = ENO_KBAR_SQLITE_OPEN_FAIL;
        KLOG_ERROR("create database error!tradeDate=" << tradeDate);
        KLOG_ERROR("bar database file=" << path << "|rc=" << rc << "|" << sqlite3_errstr(rc));
        return SqliteConnection();
    }
    // The busy time-out is set before the schema statements, so they wait on another connection's
    // lock instead of failing at once.
    SqliteHandle::applyStoreSettings(connection.get());
    std::string message;
    // sqlite3_open does not read the file's contents, so a file that is not a database first fails
    // on this statement.
    if (SqliteHandle::exec(connection.get(), kCreateBarTable, message) != SQLITE_OK ||
        SqliteHandle::exec(connection.get(), KBarCheckedSpans::kCreateStatements, message) != SQLITE_OK) {
        KLOG_ERROR("getWriteDatabase sqlite3_exec sql error:" << message);
        // The file's path, so that a user can remove a file that is not a database.
        KLOG_ERROR("bar database file=" << path);
        err = ENO_KBAR_SQLITE_RUN_FAIL;
        return SqliteConnection();
    }
    return connection;
}

// Reads never create a file or run the schema. A missing day gives ENO_FILE_NOT_EXSIT, and an
// existing file is opened without the create flag.
SqliteConnection KBarSqliteProxy::getReadDatabase(int32_t tradeDate, int& err) {
    const std::string path = getDatabasePath(tradeDate);
    if (!sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kRegularFileMask)) {
        err = ENO_FILE_NOT_EXSIT;
        return SqliteConnection();
    }
    SqliteConnection connection;
    const int rc = SqliteHandle::openForReading(path, connection);
    if (rc != SQLITE_OK) {
        err = ENO_KBAR_SQLITE_OPEN_FAIL;
        KLOG_ERROR("open database error!tradeDate=" << tradeDate << "|path=" << path << "|rc=" << rc);
        return SqliteConnection();
    }
    return connection;
}

// Rows of non-tick bar types are stored exactly as received. Tick blobs arrive as lz4-compressed
// CSV text and are stored as the quote-list binary, so readers get decoded quotes. An empty tick
// blob stays empty and stands for a day without ticks.
int KBarSqliteProxy::rowData(int32_t barType, const std::string& blob, std::string& data) const {
    if (barType != KBarSpan::kTickBarType) {
        data = blob;
        return ENO_SUCC;
    }
    data.clear();
    if (blob.empty()) return ENO_SUCC;
    std::string text;
    if (!CompressUtil::lz4Uncompress(blob.data(), blob.size(), text)) return ENO_DATA_UNCOMPRESS_FAIL;
    std::vector<algo::Quote> quotes;
    CSVFormat::loadString(text, quotes);  // the lines it accepted count
    data = objToBin(quotes);
    return ENO_SUCC;
}

// The pairs are checked first, then the day's file is opened or created and the write lock is
// taken. The code then notes whether the span held only checked groups, writes each sound group
// through one prepared REPLACE, re-marks the span and commits. The in-memory maps are updated only
// after the commit succeeds. Unsound groups are skipped and the batch still commits without them.
// A decode or SQL failure rolls back every row of the batch and returns before noteSaved runs.
int KBarSqliteProxy::saveBarGroupOriBinBat(int64_t tradeDate, int32_t barType, int32_t interval,
                                           const algo::KBarList& list) {
    // binBuf[i] is saved under binBufKey[i]. If the lengths differ, rows would go under the wrong
    // names, so nothing is written.
    if (list.binBuf.size() != list.binBufKey.size()) {
        KLOG_ERROR("save bargroup binBuf not match!binBuf size=" << list.binBuf.size()
                                                                << "|binBufKey size=" << list.binBufKey.size());
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    const auto start = std::chrono::steady_clock::now();
    // This span in seconds is stored in the type column and also keys savedSymbols_ and the
    // read-cache keys.
    const int64_t span = KBarSpan::seconds(barType, interval);
    const int32_t date = static_cast<int32_t>(tradeDate);

    int err = ENO_FAIL;
    SqliteConnection connection = getWriteDatabase(date, err, true);
    if (!connection) {
        KLOG_ERROR("getWriteDatabase failed!tradeDate=" << tradeDate);
        return err;
    }
    sqlite3* db = connection.get();
    std::string message;
    // The write lock is taken first: what the span held is looked at under the lock that stores
    // the batch, so that no other writer's row slips in between and is taken for a checked one.
    if (SqliteHandle::exec(db, "begin immediate;", message) != SQLITE_OK) {
        KLOG_ERROR("saveBars sql error:" << message);
        return ENO_KBAR_SQLITE_RUN_FAIL;
    }
    // This is evaluated under the lock and before any row is written, so it sees the span as it
    // stood before this batch. Tick spans never count as checked.
    const bool keepsChecked =
        barType != KBarSpan::kTickBarType && KBarCheckedSpans::holdsOnlyChecked(db, span);
    SqliteStatement statement;
    SqliteHandle::prepare(db, kReplaceBar, statement);  // a failed prepare fails the first row

    // A set notes a symbol repeated within the batch only once. Its later row replaces the earlier
    // one through REPLACE.
    std::set<std::string> saved;
    // Each refusal overwrites the last, so only the final refused group's code is returned.
    int refused = ENO_SUCC;  // the code of a refused group
    std::string data;
    for (std::size_t i = 0; i < list.binBuf.size(); ++i) {
        const std::string& symbol = list.binBufKey[i];
        if (const int fault = refuseUnsoundGroup(tradeDate, barType, interval, symbol, list.binBuf[i])) {
            refused = fault;
            continue;
        }
        if (rowData(barType, list.binBuf[i], data) != ENO_SUCC) {
            // The rollback also undoes rows this batch already wrote, so apart from refused groups
            // the batch is stored whole or not at all.
            statement.reset();
            sqlite3_exec(db, "rollback;", nullptr, nullptr, nullptr);
            KLOG_ERROR("lz4Uncompress failed |symbol=" << symbol << "|tradeDate" << tradeDate
                                                       << "|bin.size=" << list.binBuf[i].size());
            return ENO_DATA_UNCOMPRESS_FAIL;
        }
        sqlite3_stmt* row = statement.get();
        // Resetting returns the one compiled statement to its start, so the next step inserts a
        // new row with the bindings set below.
        sqlite3_reset(row);
        int rc = SqliteHandle::bindText(row, 1, symbol);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(row, 2, span);
        if (rc == SQLITE_OK) rc = SqliteHandle::bindBlob(row, 3, data);
        // The symbol is noted before the step, but a failing step returns before noteSaved, so
        // this set is then discarded.
        saved.insert(symbol);
        if (rc == SQLITE_OK) rc = sqlite3_step(row);
        // A failed bind leaves rc at a code other than SQLITE_DONE, so this single check covers
        // both bind and step errors.
        if (rc != SQLITE_DONE) {
            KLOG_ERROR("saveBars sql error:" << sqlite3_errmsg(db));
            statement.reset();
            sqlite3_exec(db, "rollback;", nullptr, nullptr, nullptr);
            return ENO_KBAR_SQLITE_RUN_FAIL;
        }
    }
    statement.reset();
    // Every group of the batch was checked above: a span that held only checked ones still does
    // (ticks are decoded as they are stored, a listing never checks them).
    if (keepsChecked && KBarCheckedSpans::mark(db, span) != SQLITE_OK) {
        KLOG_ERROR("saveBars sql error:" << sqlite3_errmsg(db));
        sqlite3_exec(db, "rollback;", nullptr, nullptr, nullptr);
        return ENO_KBAR_SQLITE_RUN_FAIL;
    }
    if (SqliteHandle::exec(db, "commit;", message) != SQLITE_OK) {
        // A commit that does not go through (another connection's lock held past the busy
        // time-out) stores nothing: it must not be reported as saved.
        KLOG_ERROR("saveBars commit error:" << message << "|tradeDate=" << tradeDate);
        // A failed commit can leave the transaction open; this rollback ends it, and its own
        // result is ignored because the error is already being returned.
        sqlite3_exec(db, "rollback;", nullptr, nullptr, nullptr);
        return ENO_KBAR_SQLITE_RUN_FAIL;
    }
    connection.reset();

    // Refused symbols are not in saved, so their unfetched marks and cached reads stay as they
    // were.
    noteSaved(date, span, saved);
    KLOG_DEBUG("save bars to sqlite type=" << span << "|tradeDate=" << tradeDate << "|size=" << list.binBufKey.size()
                                           << "|elapse=" << elapsedMs(start));
    // The refused groups are missing from the store, so a later preparation fetches them again.
    return refused;
}

// blobFault returns an empty text for a sound group; otherwise its text is logged and the code it
// set is returned.
int KBarSqliteProxy::refuseUnsoundGroup(int64_t tradeDate, int32_t barType, int32_t interval,
                                        const std::string& symbol, const std::string& blob) {
    if (barType == KBarSpan::kTickBarType) return ENO_SUCC;  // ticks are decoded as they are stored
    int code = ENO_SUCC;
    const std::string fault = KBarGroupCheck::blobFault(blob, code);
    if (fault.empty()) return ENO_SUCC;
    KLOG_ERROR("kbar group refused!symbol=" << symbol << "|tradeDate=" << tradeDate << "|barType=" << barType
                                            << "|interval=" << interval << "|" << fault);
    return code;
}

// For each saved symbol, the symbol is recorded under (date, span) and the key's unfetched mark
// for that date is dropped. The key's cached read of that date is also forgotten, so the next read
// sees the new row.
void KBarSqliteProxy::noteSaved(int32_t tradeDate, int64_t span, const std::set<std::string>& symbols) {
    std::set<std::string>& known = savedSymbols_[savedSymbolsKey(tradeDate, span)];
    for (const std::string& symbol : symbols) {
        known.insert(symbol);
        const std::string key = getKBarKey(symbol, span);
        dropUnfetchedMark(key, tradeDate);
        forgetDate(key, tradeDate);
    }
}

// When a key's last marked day goes, the key itself is erased, so the map never keeps an empty set
// of days.
void KBarSqliteProxy::dropUnfetchedMark(const std::string& key, int32_t tradeDate) {
    const auto unfetched = unfetchedDays_.find(key);
    if (unfetched == unfetchedDays_.end()) return;
    unfetched->second.erase(tradeDate);
    if (unfetched->second.empty()) unfetchedDays_.erase(unfetched);
}

void KBarSqliteProxy::noteFetched(int32_t tradeDate, int32_t barType, int32_t interval,
                                  const std::vector<std::string>& symbols) {
    // The span is derived the same way as on save, so these keys match those written by noteSaved.
    const int64_t span = KBarSpan::seconds(barType, interval);
    // A marked day never reached the read cache (its reads failed): only the mark goes.
    for (const std::string& symbol : symbols) dropUnfetchedMark(getKBarKey(symbol, span), tradeDate);
}

// A success code records nothing. Symbols this object saved for the day and span are skipped,
// because their rows exist whatever the fetch reported. Every other symbol gets the code under its
// key and date, and a later code for the same day overwrites it.
void KBarSqliteProxy::noteUnfetched(int32_t tradeDate, int32_t barType, int32_t interval,
                                   const std::vector<std::string>& symbols, int code) {
    if (code == ENO_SUCC) return;
    const int64_t span = KBarSpan::seconds(barType, interval);
    const auto stored = savedSymbols_.find(savedSymbolsKey(tradeDate, span));
    for (const std::string& symbol : symbols) {
        if (stored != savedSymbols_.end() && stored->second.count(symbol) != 0) continue;
        const std::string key = getKBarKey(symbol, span);
        unfetchedDays_[key][tradeDate] = code;
        // A read that found the day without the key's row before now learns why.
        forgetDate(key, tradeDate);
    }
}

// Only the given day's status and groups are dropped from the key's entry; a key without an entry
// is left untouched.
void KBarSqliteProxy::forgetDate(const std::string& key, int32_t tradeDate) {
    const auto cached = readCache_.find(key);
    if (cached == readCache_.end()) return;
    KBarCacheEntry& entry = cached->second;
    entry.status.erase(tradeDate);
    entry.groups.erase(tradeDate);
    // "Nothing older than emptyBelow" no longer holds once an older date changes: forgotten
    // until a walk to the oldest day finds it again.
    if (entry.emptyBelow != 0 && tradeDate < entry.emptyBelow) {
        entry.emptyBelow = 0;
        entry.emptyFloor = 0;
    }
}

// A list with neither blobs nor data is a success with nothing written. onlyToCache sends non-tick
// bars to the current-day cache instead of the file. Ticks ignore onlyToCache and are always
// written to the file.
int KBarSqliteProxy::saveBarList(int64_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                                 bool onlyToCache) {
    if (list.binBuf.empty() && list.data.empty()) return ENO_SUCC;
    if (onlyToCache && barType != KBarSpan::kTickBarType) {
        return saveBarListToTradeDayCache(tradeDate, barType, interval, list);
    }
    if (list.binType != KBarSpan::kBinGroupCompress) {
        KLOG_ERROR("unknown!tradeDate=" << tradeDate << "|binType=" << list.binType << "|barType=" << barType
                                        << "|interval=" << interval);
        return ENO_DO_NOT_SUPPORT;
    }
    const int ret = saveBarGroupOriBinBat(tradeDate, barType, interval, list);
    if (ret != ENO_SUCC) {
        KLOG_ERROR("save bargroupbin failed!tradeDate=" << tradeDate << "|barType=" << barType
                                                        << "|interval=" << interval << "|ret=" << ret);
    }
    return ret;
}

// Each group is decoded and its bars are fed, marked final, to refreshCurrentDayBar. The first
// group that fails stops the loop with ENO_DATA_UNCOMPRESS_FAIL, and bars from earlier groups stay
// applied.
int KBarSqliteProxy::saveBarListToTradeDayCache(int64_t tradeDate, int32_t barType, int32_t interval,
                                                const algo::KBarList& list) {
    if (list.binType != KBarSpan::kBinGroupCompress) {
        KLOG_ERROR("unknown!tradeDate=" << tradeDate << "|binType=" << list.binType << "|barType=" << barType
                                        << "|interval=" << interval);
        return ENO_DO_NOT_SUPPORT;
    }
    if (list.binBufKey.size() != list.binBuf.size()) {
        KLOG_ERROR("save bargroup binBuf not match!binBuf size=" << list.binBuf.size()
                                                                << "|binBufKey size=" << list.binBufKey.size());
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    for (std::size_t i = 0; i < list.binBuf.size(); ++i) {
        algo::KBarGroup group;
        // binToBarGroup can report failure by returning false or by throwing TteException; both
        // give the same code.
        try {
            if (!binToBarGroup(list.binBuf[i], group)) {
                KLOG_ERROR("kbar proxy uncompree failed!symbol=" << list.binBufKey[i] << "|currentTradeDate="
                                                                 << tradeDate << "|barType=" << barType
                                                                 << "|interval=" << interval);
                return ENO_DATA_UNCOMPRESS_FAIL;
            }
        } catch (const sdkzif::TteException& e) {
            KLOG_ERROR("kbar group does not decode!symbol=" << list.binBufKey[i] << "|currentTradeDate=" << tradeDate
                                                            << "|barType=" << barType << "|interval=" << interval
                                                            << "|error=" << e.what());
            return ENO_DATA_UNCOMPRESS_FAIL;
        }
        for (const algo::KBar& bar : group.bars) refreshCurrentDayBar(bar, true);
    }
    return ENO_SUCC;
}

// A single group is saved as a one-row batch, so it gets the same check, transaction and
// bookkeeping as a batch.
int KBarSqliteProxy::saveBarGroupOriBin(int64_t tradeDate, const std::string& symbol, int32_t barType,
                                        int32_t interval, const std::string& blob) {
    algo::KBarList list;
    list.binType = KBarSpan::kBinGroupCompress;
    list.binBuf.push_back(blob);
    list.binBufKey.push_back(symbol);
    return saveBarGroupOriBinBat(tradeDate, barType, interval, list);
}

int KBarSqliteProxy::saveBarGroupBin(int64_t tradeDate, const algo::KBarGroupBin& groupBin) {
    std::string blob;
    if (!transToBin(groupBin, blob)) return ENO_DATA_COMPRESS_FAIL;
    // The span rounds down to whole minutes below a day and to whole days from a day on.
    const int64_t span = groupBin.timsSpan;
    // For example, a span of 300 is saved as minute bars of interval 5 and a span of 90 as
    // interval 1, while two days' worth of seconds is saved as daily bars of interval 2.
    if (span < kSecondsPerDay) {
        return saveBarGroupOriBin(tradeDate, groupBin.symbol, KBarSpan::kMinuteBarType, static_cast<int32_t>(span / 60),
                                  blob);
    }
    return saveBarGroupOriBin(tradeDate, groupBin.symbol, KBarSpan::kDailyBarType,
                              static_cast<int32_t>(span / kSecondsPerDay), blob);
}

// The group is encoded to its bin form first and then takes the same path as saveBarGroupBin.
int KBarSqliteProxy::saveBarGroup(int64_t tradeDate, const algo::KBarGroup& group) {
    return saveBarGroupBin(tradeDate, toBarGroupBin(group));
}

}  // namespace ryn
