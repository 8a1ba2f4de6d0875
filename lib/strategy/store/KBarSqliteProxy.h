#pragma once
// The K-bar store: the bars the bar host delivered, kept on disk per trade date so that history
// questions are answered locally.
//
// On disk: one SQLite file per trade date, <cache dir>/<yyyy>/<yyyymmdd>, with one table
//   BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY (symbol,type))
// where type is the bar span in seconds and data the blob as received (an LZ4 block of an
// algo::KBarGroupBin), or for ticks the received text turned into an encoded list of quotes.
// Beside it, the spans whose stored groups were all checked (KBarCheckedSpans).
//
// In memory: a read cache of decoded groups per bar key (readCache), the current day's bars fed
// by live updates (currentDayBars, under the store mutex), the symbols known to be stored per
// trade date and span (savedSymbols), and the days of a series whose fetch failed (unfetchedDays).
//
// Only currentDayBars has a lock: the other operations must not run at the same time on one
// store (the owner calls them from one thread at a time). Every operation opens its own
// connection and closes it before returning. Symbols reach SQL only as bound parameters.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/algo/KBarGroup.h"
#include "records/algo/KBarGroupBin.h"
#include "strategy/store/CurrentDayBar.h"
#include "strategy/store/KBarCacheEntry.h"
#include "strategy/store/KBarProxy.h"
#include "strategy/store/SqliteHandle.h"

namespace ryn {

class KBarSqliteProxy : public KBarProxy {
public:
    // Results of loadCurrentDayBar besides 0.
    static constexpr int kNoCurrentDayEntry = 20000;
    static constexpr int kCurrentDayOfOtherDate = 20001;

    KBarSqliteProxy();
    ~KBarSqliteProxy() override;

    // Uses the directory from now on and forgets what it knew of the former one's files (the
    // saved-symbol index, the read cache, the noted days); true.
    bool setCacheDir(const std::string& cacheDir) override;

    // ---- writes ----

    // Stores the list's blobs (binType 3 only; 9 otherwise). With onlyToCache, bars other than
    // ticks go to the current day's bars instead of the disk.
    int saveBarList(int64_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                    bool onlyToCache) override;
    virtual int saveBarGroup(int64_t tradeDate, const algo::KBarGroup& group);
    virtual int saveBarGroupBin(int64_t tradeDate, const algo::KBarGroupBin& groupBin);
    virtual int saveBarGroupOriBin(int64_t tradeDate, const std::string& symbol, int32_t barType, int32_t interval,
                                   const std::string& blob);
    // All blobs of the list in one transaction: 0, 11 (counts differ, a tick blob does not
    // uncompress: nothing is stored), 204, 205 (a row or the commit fails; nothing of the batch
    // is stored). A bar group that does not uncompress, decode or come in increasing timeStop is
    // left out with an ERROR line while the others are stored; the result is then 11.
    virtual int saveBarGroupOriBinBat(int64_t tradeDate, int32_t barType, int32_t interval,
                                      const algo::KBarList& list);
    // Merges the list's groups into the current day's bars; no file is touched.
    int saveBarListToTradeDayCache(int64_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list);

    // The trade date's connection with the table made, or null with `err` set: 12 when `create`
    // is false and the file is missing, 204 when it cannot be opened, 205 when the table cannot be
    // made (a file that is not a database). The year directory is made in any case.
    SqliteConnection getWriteDatabase(int32_t tradeDate, int& err, bool create);
    // The trade date's file opened for a read, or null with `err` set: 12 when it is missing,
    // 204 when it cannot be opened. A read opens no file as a writer: a file without the table
    // reads as one without rows.
    SqliteConnection getReadDatabase(int32_t tradeDate, int& err);
    // <cache dir>/<first four digits>/<trade date>; makes the year directory when missing.
    std::string getDatabasePath(int32_t tradeDate);

    // ---- reads ----

    using KBarProxy::loadReverse;
    int loadReverse(const algo::RefData& refData, int32_t barType, int32_t interval, int64_t endTime,
                    uint32_t count, algo::KBarList& out, int32_t& unreadableDay) override;
    int loadTradeDayBarSet(int32_t tradeDate, int32_t barType, int32_t interval,
                           const std::vector<std::string>& symbols, algo::KBarList& out) override;
    // A stored group that does not read (see KBarGroupCheck) is left out with an ERROR line: it
    // counts as missing, so that the next preparation fetches it again and overwrites it. The
    // groups of a span are decoded for this only until it is marked checked (KBarCheckedSpans):
    // a save of checked groups keeps a span marked, a listing that found every group sound marks it.
    int getSymbols(int64_t tradeDate, int32_t barType, int32_t interval, std::set<std::string>& out) override;
    // Symbols stored for the day (the sound ones of a partly refused reply) are not marked.
    void noteUnfetched(int32_t tradeDate, int32_t barType, int32_t interval, const std::vector<std::string>& symbols,
                       int code) override;
    void noteFetched(int32_t tradeDate, int32_t barType, int32_t interval,
                     const std::vector<std::string>& symbols) override;
    void dropUnreadable(int32_t tradeDate, int32_t barType, int32_t interval, const std::string& symbol) override;

    // ---- the current day's bars ----

    int updateCurrentDayBar(const algo::KBar& bar, bool isFinal) override;
    // Drops every key's current-day bars.
    void clearPending(int32_t tradeDate) override;
    // Merges one bar into its key's current-day bars (see the .cpp for the rules).
    void refreshCurrentDayBar(const algo::KBar& bar, bool isFinal);
    // Appends to `collected`, newest first, the key's current-day bars of that trade date up to
    // the end time until it holds `count`: 0, kNoCurrentDayEntry or kCurrentDayOfOtherDate.
    int loadCurrentDayBar(const algo::RefData& refData, int32_t tradeDate, int32_t barType, int32_t interval,
                          int64_t endTime, uint32_t count, std::vector<algo::KBar>& collected);

    // ---- the read cache ----

    // The cached group of the key and date, or an empty group. `found`, `status` are set when the
    // date has a status (status -1 when the key has no entry).
    const algo::KBarGroup& getDataFromCache(const std::string& key, int32_t tradeDate, bool& found, int& status);
    // Keeps at most getCacheDays + 1 groups for the key, dropping the oldest dates first.
    void trimCache(const std::string& key, int32_t barType, int32_t interval);

private:
    // Index key of savedSymbols: trade date in the low 32 bits, span in the high 32 bits.
    static uint64_t savedSymbolsKey(int64_t tradeDate, int64_t span);

    // The stored data of blob i of a batch (ticks re-encoded), or 11 with `errorLine` set.
    int rowData(int32_t barType, const std::string& blob, std::string& data) const;
    // The fault's code (see KBarGroupCheck), with an ERROR line naming the symbol and day, when a
    // bar group's blob is unsound: such a group is left out of the batch. 0 for a sound one.
    static int refuseUnsoundGroup(int64_t tradeDate, int32_t barType, int32_t interval, const std::string& symbol,
                                  const std::string& blob);
    // After a save: the saved symbols are known to be stored (and no longer unfetched), and the
    // read cache forgets what it recorded for that date, so that the next read sees the new rows.
    void noteSaved(int32_t tradeDate, int64_t span, const std::set<std::string>& symbols);
    // The key's day is no longer unfetched.
    void dropUnfetchedMark(const std::string& key, int32_t tradeDate);
    // Drops from the key's cache entry every fact about the files that a save, a dropped group or a
    // failed fetch of `tradeDate` can change.
    void forgetDate(const std::string& key, int32_t tradeDate);
    // The code noted for the failed fetch of the key's day; 0 when none is noted.
    int unfetchedMark(const std::string& key, int32_t tradeDate) const;
    // The code of the failed fetch of the key's day, logged, when one is noted and the day has a
    // bar stop at or before the end time (else no bar of it would be read); 0 otherwise.
    int unfetchedCode(const std::string& key, const algo::RefData& refData, int32_t tradeDate, int64_t span,
                      int64_t endTime) const;

    // Takes bars of `group` newest first with timeStop <= endTime until `collected` holds count.
    static void takeBars(const algo::KBarGroup& group, int64_t endTime, uint32_t count,
                         std::vector<algo::KBar>& collected);
    // Appends the bars collected newest first to out's data, oldest first.
    static void appendOldestFirst(std::vector<algo::KBar>& collected, algo::KBarList& out);
    // Takes the key's bars of one date from the read cache, or from its file through the cache;
    // `emptyInFiles` tells that the files hold nothing of the key that date. 0 or the error that
    // ends the history read (`unreadableDay` set as loadDateIntoCache sets it).
    int takeStoredBars(const algo::RefData& refData, const std::string& key, int32_t date, int32_t barType,
                       int32_t interval, int64_t endTime, uint32_t count, std::vector<algo::KBar>& collected,
                       bool& emptyInFiles, int32_t& unreadableDay);
    // Reads one date of one key from its file into the read cache: `status` the date's recorded
    // status (-1 when nothing was recorded), `group` the loaded group or an empty one. 0 or the
    // error that ends the history read. A stored group that does not read is dropped
    // (dropUnreadable) and ends the read with 11, its date in `unreadableDay`.
    int loadDateIntoCache(const algo::RefData& refData, const std::string& key, int32_t date, int32_t barType,
                          int32_t interval, int64_t endTime, int& status, const algo::KBarGroup*& group,
                          int32_t& unreadableDay);
    // The date older than which the files are known to hold nothing of the key that a walk
    // would reach (see KBarCacheEntry); 0 when unknown.
    int32_t emptyFilesBelow(const std::string& key) const;
    // Records what a walk that reached the oldest day it may read without failing learned: the
    // files hold nothing of the key older than `emptyBelow`.
    void noteNothingOlder(const std::string& key, int32_t emptyBelow);
    // True when the key's current day's bars are of a trade date older than `date`.
    bool holdsCurrentDayBarsBefore(const std::string& key, int32_t date);
    // The span's stored symbols (its rows trusted); SQLITE_DONE or the result that cut it short.
    static int listStoredSymbols(sqlite3* connection, int64_t span, std::set<std::string>& stored);
    // The span's symbols whose groups read, each group checked; the span is marked when all are
    // sound. SQLITE_DONE or the result that cut the listing short.
    static int listSoundSymbols(sqlite3* connection, int32_t date, int64_t span, std::set<std::string>& stored);
    // Decodes a stored group blob whose bars must come in increasing timeStop; false with one
    // ERROR line that names what is wrong (does not uncompress, does not decode, out of order).
    static bool readStoredGroup(const std::string& key, int32_t date, int32_t barType, int32_t interval,
                                const std::string& blob, algo::KBarGroup& group);

    std::string cacheDir_;
    std::unordered_map<std::string, KBarCacheEntry> readCache_;
    const algo::KBarGroup emptyGroup_;
    std::mutex currentDayMutex_;
    std::map<std::string, CurrentDayBar> currentDayBars_;
    std::unordered_map<uint64_t, std::set<std::string>> savedSymbols_;
    // Per bar key, the days whose fetch failed, with the fetch's code; a save of the day, or a
    // sound reply that was asked for the key's symbol, drops it.
    std::unordered_map<std::string, std::map<int32_t, int32_t>> unfetchedDays_;
};

}  // namespace ryn
