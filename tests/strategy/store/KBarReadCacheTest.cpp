// The K-bar store's read cache only saves work: every history read answers what a read of the
// files with an empty cache would answer at that moment, or fails, whatever came before it: end
// times going forward and back, smaller counts after larger ones, saves of older and newer days,
// dropped and spoiled groups, failed fetches, trims and a changed oldest day. Shapes that once
// answered short with success, then random sequences of all of these. Runs with TZ=CST-8 on the
// small stock calendar of the calendar fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ENO.h"
#include "common/FirstDataDate.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/CalendarFixture.h"
#include "support/KBarBlobs.h"
#include "support/ScopedLogLevel.h"
#include "support/ScratchDirectory.h"

namespace kolvex3test::kbar_read_cache {
namespace {

using calendar_fixture::localMs;
using kbar_blobs::blobList;
using kbar_blobs::groupBlob;
using ryn::KBarSqliteProxy;

const std::string kSymbol = "600000.CS";
const std::string kOtherSymbol = "B.CS";
constexpr int kFetchFailed = 9999;
constexpr int kFetchRefused = 5;

// What a history read answered: its code and, on success, the closes of its bars.
struct Answer {
    int code = ryn::ENO_SUCC;
    std::vector<double> closes;
    bool operator==(const Answer& other) const { return code == other.code && closes == other.closes; }
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    out << "code " << answer.code << ", " << answer.closes.size() << " bars:";
    for (const double close : answer.closes) out << ' ' << close;
    return out;
}

// `unreadableDay`: the date of the stored group that ended the walk unread, else 0.
Answer readHistory(KBarSqliteProxy& store, int64_t endTime, uint32_t count, int32_t& unreadableDay) {
    algo::KBarList out;
    Answer answer;
    answer.code = store.loadReverse(calendar_fixture::stock(), 2, 1, endTime, count, out, unreadableDay);
    if (answer.code == ryn::ENO_SUCC) {
        for (const algo::KBar& bar : out.data) answer.closes.push_back(bar.close);
    }
    return answer;
}

Answer readHistory(KBarSqliteProxy& store, int64_t endTime, uint32_t count) {
    int32_t unreadableDay = 0;
    return readHistory(store, endTime, count, unreadableDay);
}

// The symbol's minute bars of a day at the given minutes after midnight; each close tells the
// day, the version of the day's bars and the minute.
std::vector<algo::KBar> dayBars(int32_t date, int version, const std::vector<int>& minutes) {
    std::vector<algo::KBar> bars;
    for (const int minute : minutes) {
        const double close = (date % 10000) * 100000.0 + version * 1000.0 + minute;
        bars.push_back(kbar_blobs::bar(kSymbol, date, localMs(date, minute / 60, minute % 60), 60, close));
    }
    return bars;
}

const std::vector<int> kThreeBars = {10 * 60, 11 * 60, 14 * 60};

// A store under test beside what it must answer: its directory, a copy of that directory that
// every save also reaches but no spoiling does (what the bar host delivered), and the state a
// fresh store needs to read as it would (the oldest day, the failed fetches noted, the live bars
// merged into the current day's bars when the store serves a live run).
class CachedHistory {
public:
    explicit CachedHistory(bool historyOnly = true)
        : historyOnly_(historyOnly),
          store_(std::make_unique<KBarSqliteProxy>()),
          soundWriter_(std::make_unique<KBarSqliteProxy>()) {
        store_->init(files_.path(), historyOnly_);
        soundWriter_->init(sound_.path(), true);
        filesPath_ = files_.path();
        soundPath_ = sound_.path();
    }

    KBarSqliteProxy& store() { return *store_; }
    const std::string& directory() const { return filesPath_; }

    // Saves the symbol's bars of the day through the store, as a fetch stores them.
    void save(int32_t date, const std::vector<algo::KBar>& bars) {
        const algo::KBarList list = blobList({{kSymbol, groupBlob(kSymbol, 60, bars)}});
        ASSERT_EQ(ryn::ENO_SUCC, store_->saveBarList(date, 2, 1, list, false));
        ASSERT_EQ(ryn::ENO_SUCC, soundWriter_->saveBarList(date, 2, 1, list, false));
        delivered_[date] = bars;
        indexed_.insert(date);
        spoiled_.erase(date);
        unfetched_.erase(date);
    }
    void save(int32_t date) { save(date, dayBars(date, ++version_, kThreeBars)); }

    // Another symbol's bars of the day: the day's file exists without a row of the symbol.
    void saveOtherSymbol(int32_t date) {
        const algo::KBarList list = blobList({{kOtherSymbol, groupBlob(kOtherSymbol, 60, {})}});
        ASSERT_EQ(ryn::ENO_SUCC, store_->saveBarList(date, 2, 1, list, false));
        ASSERT_EQ(ryn::ENO_SUCC, soundWriter_->saveBarList(date, 2, 1, list, false));
    }

    // Spoils the symbol's stored row of the day behind the store's back, as a disk fault would;
    // the copy keeps the bars.
    void spoil(int32_t date, bool outOfOrder) {
        const auto bars = delivered_.find(date);
        if (bars == delivered_.end()) return;  // no row to spoil
        std::vector<algo::KBar> swapped = bars->second;
        if (swapped.size() >= 2) std::swap(swapped.front(), swapped.back());
        const std::string data =
            outOfOrder && swapped.size() >= 2 ? groupBlob(kSymbol, 60, swapped) : "not an lz4 block";
        kbar_blobs::RawDatabase db(store_->getDatabasePath(date));
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_prepare_v2(db.handle(), "UPDATE BAR SET data=? WHERE symbol=?", -1, &statement, nullptr));
        sqlite3_bind_blob(statement, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, kSymbol.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(SQLITE_DONE, sqlite3_step(statement));
        sqlite3_finalize(statement);
        spoiled_.insert(date);
    }

    // A reader of the day's groups found the symbol's group unreadable (a day query does this).
    void drop(int32_t date) {
        store_->dropUnreadable(date, 2, 1, kSymbol);
        indexed_.erase(date);
    }

    void noteUnfetched(int32_t date, int code) {
        store_->noteUnfetched(date, 2, 1, {kSymbol}, code);
        // A day the store holds the symbol's row of is not marked.
        if (indexed_.count(date) == 0) unfetched_[date] = code;
    }

    void noteFetched(int32_t date) {
        store_->noteFetched(date, 2, 1, {kSymbol});
        unfetched_.erase(date);
    }

    // What the bar-host client does after a read: the day whose group the last read met
    // unreadable is fetched again; the host serves it (a save, or no group that day) or the
    // fetch fails (the day is then noted unfetched).
    void refetchUnreadable(bool hostServes) {
        const int32_t date = lastUnreadableDay_;
        lastUnreadableDay_ = 0;
        if (date == 0) return;
        indexed_.erase(date);
        const auto bars = delivered_.find(date);
        if (!hostServes) {
            noteUnfetched(date, kFetchRefused);
        } else if (bars != delivered_.end()) {
            save(date, std::vector<algo::KBar>(bars->second));
        } else {
            noteFetched(date);
        }
    }

    // A live bar of the symbol merged into the current day's bars.
    void liveBar(int32_t date, int minuteOfDay, bool isFinal) {
        const algo::KBar bar = dayBars(date, ++version_, {minuteOfDay}).front();
        store_->updateCurrentDayBar(bar, isFinal);
        liveBars_.emplace_back(bar, isFinal);
    }

    void clearLiveBars() {
        store_->clearPending(0);
        liveBars_.clear();
    }

    void setOldestDay(int32_t date) {
        store_->minTradeDate = date;
        oldestDay_ = date;
    }

    // The store is pointed at a new, empty directory.
    void switchDirectory() {
        fresh_ = std::make_unique<ScratchDirectory>("kbar-read-cache-next");
        store_->setCacheDir(fresh_->path());
        soundWriter_ = std::make_unique<KBarSqliteProxy>();
        soundWriter_->init(fresh_->path(), true);
        soundPath_ = fresh_->path();
        filesPath_ = fresh_->path();
        delivered_.clear();
        indexed_.clear();
        spoiled_.clear();
        unfetched_.clear();
    }

    // Reads through the store and holds the answer to what the files answer read with an empty
    // cache: the same answer; where a spoiled row fails that read, the store may still answer from
    // what it holds, but only with the bars of the copy (the bars delivered).
    Answer read(int64_t endTime, uint32_t count) {
        const Answer cached = readHistory(*store_, endTime, count, lastUnreadableDay_);
        const Answer cold = coldRead(filesPath_, endTime, count);
        if (spoiled_.empty() || cold.code == ryn::ENO_SUCC) {
            EXPECT_EQ(cold, cached) << "read ending " << endTime << " of " << count;
        } else if (cached.code == ryn::ENO_SUCC) {
            EXPECT_EQ(coldRead(soundPath_, endTime, count), cached) << "read ending " << endTime << " of " << count;
        }
        return cached;
    }

private:
    // A read of the directory by a store with an empty cache, the same oldest day and the same
    // failed fetches noted.
    Answer coldRead(const std::string& path, int64_t endTime, uint32_t count) const {
        KBarSqliteProxy fresh;
        fresh.init(path, historyOnly_);
        fresh.minTradeDate = oldestDay_;
        for (const auto& day : unfetched_) fresh.noteUnfetched(day.first, 2, 1, {kSymbol}, day.second);
        for (const auto& live : liveBars_) fresh.updateCurrentDayBar(live.first, live.second);
        return readHistory(fresh, endTime, count);
    }

    const bool historyOnly_;
    int32_t lastUnreadableDay_ = 0;
    ScopedLogLevel quiet_{"NONE"};  // spoiled rows and failed fetches log an ERROR line per read
    ScratchDirectory files_{"kbar-read-cache"};
    ScratchDirectory sound_{"kbar-read-cache-sound"};
    std::unique_ptr<ScratchDirectory> fresh_;
    std::unique_ptr<KBarSqliteProxy> store_;
    std::unique_ptr<KBarSqliteProxy> soundWriter_;
    std::string filesPath_;
    std::string soundPath_;
    int32_t oldestDay_ = ryn::kFirstDataDate;
    int version_ = 0;  // of the bars saved and merged
    std::map<int32_t, std::vector<algo::KBar>> delivered_;  // the symbol's bars last saved per day
    std::set<int32_t> indexed_;                             // days in the store's index of stored symbols
    std::set<int32_t> spoiled_;
    std::map<int32_t, int> unfetched_;  // the failed fetches the store has noted
    std::vector<std::pair<algo::KBar, bool>> liveBars_;  // merged since the last clearing, in order
};

class KBarReadCache : public ::testing::Test {
protected:
    static void SetUpTestSuite() { calendar_fixture::loadCalendar(); }
};

// ---- shapes that answered short with success ----

struct Step {
    enum Kind { kSave, kSpoil, kDrop, kUnfetched, kOldestDay, kSwitchDirectory, kLiveBar, kRead } kind;
    int32_t date = 0;
    int minuteOfDay = 0;
    uint32_t count = 0;
    // For a read: the bars and code the files give.
    std::size_t bars = 0;
    int code = ryn::ENO_SUCC;
};

Step save(int32_t date) { return {Step::kSave, date}; }
Step act(Step::Kind kind, int32_t date = 0) { return {kind, date}; }
Step liveBar(int32_t date, int hour, int minute) { return {Step::kLiveBar, date, hour * 60 + minute}; }
Step read(int32_t date, int hour, int minute, uint32_t count, std::size_t bars, int code = ryn::ENO_SUCC) {
    return {Step::kRead, date, hour * 60 + minute, count, bars, code};
}

void run(CachedHistory& history, const Step& step) {
    switch (step.kind) {
        case Step::kSave:
            history.save(step.date);
            break;
        case Step::kSpoil:
            history.spoil(step.date, false);
            break;
        case Step::kDrop:
            history.drop(step.date);
            break;
        case Step::kUnfetched:
            history.noteUnfetched(step.date, kFetchFailed);
            break;
        case Step::kOldestDay:
            history.setOldestDay(step.date);
            break;
        case Step::kSwitchDirectory:
            history.switchDirectory();
            break;
        case Step::kLiveBar:
            history.liveBar(step.date, step.minuteOfDay, true);
            break;
        case Step::kRead: {
            const Answer answer = history.read(localMs(step.date, step.minuteOfDay / 60, step.minuteOfDay % 60),
                                               step.count);
            EXPECT_EQ(step.code, answer.code);
            if (step.code == ryn::ENO_SUCC) {
                EXPECT_EQ(step.bars, answer.closes.size());
            }
            break;
        }
    }
}

// Days of three bars (10:00, 11:00, 14:00). Each case failed before on the read marked "was".
TEST_F(KBarReadCache, EachReadAnswersAsTheFilesDo) {
    const struct {
        const char* shape;
        std::vector<Step> steps;
        bool historyOnly = true;
    } cases[] = {
        {"a save of an older day between reads (a day query outside the prepared days)",
         {save(20190103), save(20190104), save(20190107), read(20190104, 14, 30, 4, 4),
          save(20181228), read(20190107, 10, 30, 4, 4), read(20190107, 11, 30, 4, 4) /* was 2 */,
          read(20190107, 14, 30, 4, 4) /* was 3 */}},
        {"a walk that failed, then a smaller read",
         {save(20190103), save(20190104), save(20190107), act(Step::kUnfetched, 20190102),
          read(20190104, 14, 30, 9, 0, kFetchFailed), read(20190107, 10, 30, 2, 2),
          read(20190107, 10, 30, 2, 2) /* was 1 */}},
        {"a spoiled older group whose re-fetch finds nothing, then reads",
         {save(20190102), save(20190103), save(20190104), save(20190107), act(Step::kSpoil, 20190102),
          read(20190104, 14, 30, 9, 0, ryn::ENO_DATA_UNCOMPRESS_FAIL), read(20190107, 10, 30, 4, 4),
          read(20190107, 11, 30, 4, 4) /* was 2 */}},
        {"a dropped older group, then reads",
         {save(20190102), save(20190103), save(20190104), save(20190107), read(20190104, 14, 30, 9, 9),
          act(Step::kDrop, 20190102), read(20190107, 10, 30, 4, 4), read(20190107, 11, 30, 4, 4) /* was 2 */}},
        {"end times going back",
         {save(20190103), save(20190104), read(20190104, 14, 30, 3, 3), read(20190104, 10, 30, 3, 3) /* was 1 */,
          read(20190104, 11, 30, 3, 3) /* was 2 */}},
        {"smaller counts after larger ones across days, an older day saved in between: the conclusion outlives "
         "the day of the save",
         {save(20190103), save(20190104), save(20190107), save(20190108), save(20190109),
          read(20190107, 14, 30, 9, 9), save(20190102), read(20190108, 10, 30, 2, 2),
          read(20190108, 11, 30, 2, 2), read(20190108, 10, 30, 2, 2) /* was 1 */, read(20190109, 10, 30, 9, 9),
          read(20190109, 11, 30, 9, 9) /* was 5 */}},
        {"a failed fetch of the end time's day, read first before its first bar",
         {save(20190103), save(20190104), act(Step::kUnfetched, 20190107), read(20190107, 9, 0, 3, 3),
          read(20190107, 10, 30, 3, 0, kFetchFailed) /* was 3 bars with success */}},
        {"a walk to the oldest day, then an older oldest day",
         {save(20190102), save(20190103), act(Step::kOldestDay, 20190103), read(20190103, 14, 30, 100, 3),
          act(Step::kOldestDay, 20181201), read(20190103, 14, 30, 100, 6) /* was 3 */}},
        {"a walk to the oldest day, then an older day saved",
         {save(20190103), read(20190103, 14, 30, 100, 3), save(20181228),
          read(20190103, 14, 30, 100, 6), read(20190103, 14, 30, 5, 5)}},
        {"another directory",
         {save(20190103), read(20190103, 14, 30, 3, 3), act(Step::kSwitchDirectory),
          read(20190103, 14, 30, 3, 0) /* was 3 */}},
        {"a live run: a walk to the oldest day, then live bars of an older day",
         {save(20190103), read(20190104, 14, 30, 100, 3), liveBar(20181228, 10, 0),
          read(20190104, 14, 30, 100, 4) /* was 3 */},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        CachedHistory history(c.historyOnly);
        for (const Step& step : c.steps) run(history, step);
    }
}

// A walk that reached the oldest day records that nothing older is stored and stops there the
// next time, whatever its count and end time, without opening the older days' files again.
TEST_F(KBarReadCache, AWalkToTheOldestDayIsNotRepeated) {
    CachedHistory history;
    history.save(20190103);
    history.save(20190104);
    history.store().cacheDays[60] = 0;  // status-only dates are trimmed away
    EXPECT_EQ(6u, history.read(localMs(20190104, 14, 30), 100).closes.size());
    // A file made behind the store's back below the oldest stored day is not looked for.
    KBarSqliteProxy other;
    other.init(history.directory(), true);
    ASSERT_EQ(ryn::ENO_SUCC,
              other.saveBarList(20190102, 2, 1,
                                blobList({{kSymbol, groupBlob(kSymbol, 60, dayBars(20190102, 1, kThreeBars))}}),
                                false));
    EXPECT_EQ(6u, readHistory(history.store(), localMs(20190104, 14, 30), 100).closes.size());
    EXPECT_EQ(4u, readHistory(history.store(), localMs(20190104, 10, 30), 50).closes.size());
}

// ---- random sequences ----

// Sequences run by default (bounded for CI); KOLVEX3_RANDOMIZED_SEQUENCES asks for more and
// KOLVEX3_RANDOMIZED_SEED starts from another seed.
constexpr unsigned long kDefaultSequences = 30;
constexpr int kOperationsPerSequence = 80;

unsigned long fromEnvironment(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

const std::vector<int32_t> kDays = {20181226, 20181227, 20181228, 20181231, 20190102, 20190103, 20190104,
                                    20190107, 20190108, 20190109, 20190110, 20190111, 20190114};
const std::vector<int> kEndMinutes = {9 * 60, 9 * 60 + 45, 10 * 60, 10 * 60 + 30, 11 * 60, 11 * 60 + 30,
                                      13 * 60 + 30, 14 * 60, 14 * 60 + 30, 15 * 60};
const std::vector<int> kBarMinutes = {9 * 60 + 45, 10 * 60, 11 * 60, 14 * 60};
const std::vector<uint32_t> kCounts = {0, 1, 2, 3, 4, 6, 9, 14, 30};
const std::vector<int32_t> kOldestDays = {ryn::kFirstDataDate, 20181227, 20190103};

class RandomSequence {
public:
    // A store of a live run (historyOnly false) also takes live bars into its current day's bars.
    RandomSequence(uint32_t seed, bool historyOnly) : random_(seed), history_(historyOnly), live_(!historyOnly) {}

    void run(int operations) {
        for (int index = 0; index < operations && !::testing::Test::HasFailure(); ++index) step();
    }
    std::string log() const { return log_.str(); }

private:
    template <typename Value>
    const Value& pick(const std::vector<Value>& values) {
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random_)];
    }
    bool chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(random_) <= percent; }

    void step() {
        const int roll = std::uniform_int_distribution<int>(1, 100)(random_);
        const int32_t day = pick(kDays);
        if (live_ && chance(8)) {
            liveStep(day);
        } else if (roll <= 45) {
            const int minute = pick(kEndMinutes);
            const uint32_t count = pick(kCounts);
            const Answer answer = history_.read(localMs(day, minute / 60, minute % 60), count);
            const bool hostServes = chance(50);
            log_ << "read " << day << ' ' << minute / 60 << ':' << minute % 60 << " of " << count << " -> " << answer
                 << "; re-fetch " << (hostServes ? "served" : "refused") << '\n';
            history_.refetchUnreadable(hostServes);
        } else if (roll <= 60) {
            std::vector<int> minutes;
            for (const int minute : kBarMinutes) {
                if (chance(60)) minutes.push_back(minute);
            }
            log_ << "save " << day << " with " << minutes.size() << " bars\n";
            history_.save(day, dayBars(day, ++version_, minutes));
        } else if (roll <= 64) {
            log_ << "save another symbol " << day << '\n';
            history_.saveOtherSymbol(day);
        } else if (roll <= 71) {
            const bool outOfOrder = chance(50);
            log_ << "spoil " << day << (outOfOrder ? " (bars out of order)" : " (not lz4)") << '\n';
            history_.spoil(day, outOfOrder);
        } else if (roll <= 76) {
            log_ << "drop " << day << '\n';
            history_.drop(day);
        } else if (roll <= 83) {
            const int code = chance(50) ? kFetchFailed : kFetchRefused;
            log_ << "unfetched " << day << " code " << code << '\n';
            history_.noteUnfetched(day, code);
        } else if (roll <= 87) {
            log_ << "fetched " << day << '\n';
            history_.noteFetched(day);
        } else if (roll <= 95) {
            if (chance(50)) {
                log_ << "trim\n";
                history_.store().trimCache(ryn::getKBarKey(kSymbol, 60), 2, 1);
            } else {
                const int32_t days = pick(std::vector<int32_t>{0, 1, 2, 4});
                log_ << "keep " << days << " days\n";
                history_.store().cacheDays[60] = days;
            }
        } else {
            const int32_t oldest = pick(kOldestDays);
            log_ << "oldest day " << oldest << '\n';
            history_.setOldestDay(oldest);
        }
    }

    void liveStep(int32_t day) {
        if (chance(80)) {
            const int minute = pick(kBarMinutes);
            const bool isFinal = chance(50);
            log_ << "live bar " << day << ' ' << minute / 60 << ':' << minute % 60 << (isFinal ? " final" : "") << '\n';
            history_.liveBar(day, minute, isFinal);
        } else {
            log_ << "clear live bars\n";
            history_.clearLiveBars();
        }
    }

    std::mt19937 random_;
    CachedHistory history_;
    const bool live_;
    std::ostringstream log_;
    int version_ = 0;
};

TEST_F(KBarReadCache, RandomSequencesAnswerAsTheFilesDo) {
    const unsigned long sequences = fromEnvironment("KOLVEX3_RANDOMIZED_SEQUENCES", kDefaultSequences);
    const unsigned long firstSeed = fromEnvironment("KOLVEX3_RANDOMIZED_SEED", 20190103);
    for (unsigned long index = 0; index < sequences && !HasFailure(); ++index) {
        const uint32_t seed = static_cast<uint32_t>(firstSeed + index);
        // Every other sequence is one of a live run.
        RandomSequence sequence(seed, seed % 2 == 0);
        sequence.run(kOperationsPerSequence);
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << (seed % 2 == 0 ? " (history only)" : " (live)")
                          << " (KOLVEX3_RANDOMIZED_SEED=" << seed
                          << " KOLVEX3_RANDOMIZED_SEQUENCES=1 repeats it); its operations:\n"
                          << sequence.log();
        }
    }
}

}  // namespace
}  // namespace kolvex3test::kbar_read_cache
