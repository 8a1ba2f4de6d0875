// Readers on several threads while the calendar and the reference data are rebuilt: each read
// sees one whole calendar (or one whole reference set), never a mix. Meant for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "support/CalendarFixture.h"

namespace {

using ryn::MarketSessionManager;

const int32_t kRebuilds = 40;
const int32_t kReaders = 4;
// The writer goes on until the readers together made this many reads (or the time runs out), so
// that reads and rebuilds surely overlap.
const int32_t kMinReads = 400;
const std::chrono::seconds kMaxRunTime(20);

// Rebuilds with `rebuild(generation)` at least `minimum` times and until `reads` reached kMinReads.
template <typename Rebuild>
void rebuildWhileReading(int32_t minimum, const std::atomic<int32_t>& reads, Rebuild rebuild) {
    const auto deadline = std::chrono::steady_clock::now() + kMaxRunTime;
    for (int32_t generation = 1;
         (generation <= minimum || reads.load() < kMinReads) && std::chrono::steady_clock::now() < deadline;
         ++generation) {
        rebuild(generation);
    }
}

// Reads with `readIsConsistent()` on kReaders threads while this thread rebuilds (see
// rebuildWhileReading); every read must have been consistent, and there must have been enough.
template <typename Read, typename Rebuild>
void expectWholeReadsWhileRebuilding(int32_t minimumRebuilds, Read readIsConsistent, Rebuild rebuild) {
    std::atomic<bool> stop{false};
    std::atomic<int32_t> failures{0};
    std::atomic<int32_t> reads{0};
    std::vector<std::thread> readers;
    for (int32_t r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (!readIsConsistent()) failures.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    rebuildWhileReading(minimumRebuilds, reads, rebuild);
    stop.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GE(reads.load(), kMinReads);
}

// The fixture calendar, or the same with the stock session opening at 10:00 instead of 09:30.
std::vector<algo::MarketOpenSession> sessionsOfGeneration(int32_t generation) {
    std::vector<algo::MarketOpenSession> sessions = calendar_fixture::sessions();
    if (generation % 2 == 1) {
        algo::OpenDateInfo& info = sessions.front().openDateInfo;
        info.openSecond = 36000;
        info.timeSlots[0].closeSecond = 36000;
        info.timeSlots[1].startSecond = 36000;
    }
    return sessions;
}

std::vector<algo::RefData> refDatasOfGeneration(int32_t generation) {
    std::vector<algo::RefData> refDatas;
    for (int32_t i = 0; i < 50; ++i) {
        algo::RefData refData = calendar_fixture::refData("6000" + std::to_string(10 + i) + ".CS", "CS", "SSE");
        refData.name = std::to_string(generation);
        refDatas.push_back(refData);
    }
    return refDatas;
}

TEST(CalendarConcurrency, ReadersSeeWholeCalendars) {
    MarketSessionManager* calendar = MarketSessionManager::getInstance();
    const std::vector<algo::TradingDay> days = calendar_fixture::tradingDays();
    calendar->setData(sessionsOfGeneration(0), days);
    const algo::RefData stock = calendar_fixture::stock();
    expectWholeReadsWhileRebuilding(
        kRebuilds,
        [&] {
            const int64_t open = calendar->getMarketOpenTimeSec("CS");
            algo::OpenDateInfo info;
            calendar->getOpenDateInfo(info, stock, "20190108");
            std::vector<int32_t> range;
            calendar->getTradingDay("CS", 20190102, 20190131, range);
            const size_t stops = calendar->getBarTimeStops(20190108, stock, 60).size();
            return (open == 34200 || open == 36000) && info.openSecond == info.timeSlots[1].startSecond &&
                   range.size() == 22 && (stops == 240 || stops == 210) && calendar->isTradingDay(20190108, "CF");
        },
        [&](int32_t generation) { calendar->setData(sessionsOfGeneration(generation), days); });
}

TEST(CalendarConcurrency, ReadersSeeWholeReferenceSets) {
    ryn::RefDataManager* manager = ryn::RefDataManager::getInstance();
    manager->setRefData(refDatasOfGeneration(0));
    expectWholeReadsWhileRebuilding(
        kRebuilds * 5,
        [&] {
            const std::vector<algo::RefData> records = manager->getRefDataByMarketName("CS");
            bool consistent = records.size() == 50;
            for (const algo::RefData& record : records) consistent = consistent && record.name == records[0].name;
            ryn::RynRefData value;
            return consistent && manager->getRefData("600010.CS", value) == 0;
        },
        [&](int32_t generation) { manager->setRefData(refDatasOfGeneration(generation)); });
}

}  // namespace
