// Season fields of the data-host client against the stand-in data host: the start-up rebuild
// (local store first), updates that ask only for what changed, the failures that leave the cache
// alone, the value lookup by date, and report-period texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "records/algo/SeasonFieldReq.h"
#include "support/DataProxyFixture.h"

namespace kolvex3test {
namespace {

// The pool holds every fixture stock plus rb1905.CF, a symbol the season requests must leave out.
class DataProxySeasonFields : public DataProxyFixture {
protected:
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        _pool = fixture::stockSymbols();
        _pool.push_back("rb1905.CF");  // not a market of the season fields: never asked for
    }

    // The units (symbol -> update time) of the last season request of that id.
    std::map<std::string, int64_t> lastUnits(int32_t requestId) {
        std::map<std::string, int64_t> units;
        const std::vector<ryn::EventPtr> requests = _peer.requests(requestId);
        // Returns an empty map when no request of that id was sent.
        if (requests.empty()) return units;
        for (const algo::SeasonFieldUnit& unit : requests.back()->getObject<algo::SeasonFieldReq>().units) {
            units[unit.symbol] = unit.updateTime;
        }
        return units;
    }

    // The expected request units: each fixture stock with the same update time, and no rb1905.CF.
    std::map<std::string, int64_t> everyStockAt(int64_t updateTime) const {
        std::map<std::string, int64_t> units;
        for (const std::string& symbol : fixture::stockSymbols()) units[symbol] = updateTime;
        return units;
    }

    algo::SymbolField stored(const std::string& symbol, const std::string& field) {
        std::map<std::string, algo::SymbolFieldBin> rows;
        _proxy->getDataHelper().getSeasonFieldLocal(field, {symbol}, rows);
        // Reads the field from the local store and decodes it. A symbol that is absent yields a
        // default `SymbolField`, which is what the "nothing written" checks compare against.
        return rows.count(symbol) ? ryn::DataHelper::binToSymbolField(rows[symbol]) : algo::SymbolField();
    }

    std::vector<std::string> _pool;
};

TEST_F(DataProxySeasonFields, RebuildFromAnEmptyStoreAsksForEverySupportedSymbol) {
    ASSERT_EQ(_proxy->rebuildSeasonField("net_profit", _pool), 0);
    // With an empty store, every supported stock goes out with update time 0, and the answer fills
    // both the cache and the local store.
    EXPECT_EQ(lastUnits(DataHostPeer::SEASON_FIELD_REQ), everyStockAt(0));
    const algo::SymbolField expected = FixtureData::standard().seasonFields.at("net_profit").at("600000.CS");
    EXPECT_EQ(_proxy->getSeasonField("600000.CS", "net_profit"), expected);
    EXPECT_EQ(stored("600000.CS", "net_profit"), expected);
    EXPECT_EQ(_proxy->getSeasonField("rb1905.CF", "net_profit"), algo::SymbolField());
}

TEST_F(DataProxySeasonFields, UpdateSendsTheCachedTimesAndTakesOnlyWhatChanged) {
    ASSERT_EQ(_proxy->rebuildSeasonField("net_profit", _pool), 0);
    ASSERT_EQ(_proxy->updateSeasonField("net_profit", _pool), 0);
    // The full 64-bit update times go out, so nothing comes back.
    EXPECT_EQ(lastUnits(DataHostPeer::SEASON_FIELD_REQ), everyStockAt(fixture::kSeasonUpdateTime));

    FixtureData data = FixtureData::standard();
    algo::SymbolField& changed = data.seasonFields["net_profit"]["000001.CS"];
    changed.updateTime += 1;
    changed.values.back().data.back().value = 42.0;
    _peer.setData(data);
    ASSERT_EQ(_proxy->updateSeasonField("net_profit", _pool), 0);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_FIELD_REQ), 3);
    EXPECT_EQ(_proxy->getSeasonField("000001.CS", "net_profit"), changed);
    EXPECT_EQ(stored("000001.CS", "net_profit"), changed);
    EXPECT_EQ(_proxy->getSeasonField("600000.CS", "net_profit"),
              FixtureData::standard().seasonFields.at("net_profit").at("600000.CS"));
}

TEST_F(DataProxySeasonFields, UpdateCachesOnlyTheGivenSymbolsOfTheAnswer) {
    // The data host answers with the records of every stock, though only 600000.CS was given.
    _peer.setKnob(DataHostPeer::SEASON_FIELD_REQ, DataHostPeer::Knob::everyRecord());
    _peer.setKnob(DataHostPeer::SEASON_TABLE_FIELD_REQ, DataHostPeer::Knob::everyRecord());
    const FixtureData data = FixtureData::standard();
    // Stdout is captured to check the log lines. They report a pool size of 1, but an update size
    // equal to every fixture symbol the host sent.
    testing::internal::CaptureStdout();
    ASSERT_EQ(_proxy->updateSeasonField("net_profit", {"600000.CS"}), 0);
    ASSERT_EQ(_proxy->updateSeasonTableField("dividend", {"600000.CS"}), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string fields = std::to_string(data.seasonFields.at("net_profit").size());
    const std::string tables = std::to_string(data.seasonTables.at("dividend").size());
    EXPECT_NE(log.find("season field update! field=net_profit|poolsize=1|update size=" + fields + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("table field update! field=dividend|poolsize=1|update size=" + tables + "\n"),
              std::string::npos);

    // Only the given symbol enters the cache. The other delivered symbols are absent from it.
    EXPECT_EQ(_proxy->getSeasonField("600000.CS", "net_profit"), data.seasonFields.at("net_profit").at("600000.CS"));
    EXPECT_EQ(_proxy->getSeasonTableField("600000.CS", "dividend"), data.seasonTables.at("dividend").at("600000.CS"));
    EXPECT_EQ(_proxy->getSeasonField("000001.CS", "net_profit"), algo::SymbolField());
    EXPECT_EQ(_proxy->getSeasonTableField("000001.CS", "dividend"), algo::TableField());
    // The local store takes everything delivered.
    EXPECT_EQ(stored("000001.CS", "net_profit"), data.seasonFields.at("net_profit").at("000001.CS"));
}

TEST_F(DataProxySeasonFields, StartUpRebuildServesTheLocalCopies) {
    ASSERT_EQ(_proxy->rebuildSeasonField("revenue", _pool), 0);
    // A second proxy on the same data path starts with an empty cache but reads the same local
    // files.
    ryn::DataProxy restarted(_owner);
    restarted.initDataProxy("user1", "127.0.0.1", _peer.port(), _data.path());
    // The host now answers with an empty payload, so the values below can only come from the local
    // copies.
    _peer.setKnob(DataHostPeer::SEASON_FIELD_REQ, DataHostPeer::Knob::emptyPayload());
    ASSERT_EQ(restarted.rebuildSeasonField("revenue", _pool), 0);
    // The rebuild loaded the local copies first, so the request carries their update times instead
    // of 0.
    EXPECT_EQ(lastUnits(DataHostPeer::SEASON_FIELD_REQ), everyStockAt(fixture::kSeasonUpdateTime));
    EXPECT_EQ(restarted.getSeasonField("600519.CS", "revenue"),
              FixtureData::standard().seasonFields.at("revenue").at("600519.CS"));
    restarted.stop();
}

TEST_F(DataProxySeasonFields, FailuresLeaveTheCacheAlone) {
    // A result code from the host is returned as it is (15). A payload that cannot be decoded
    // returns 11. In both cases neither cache gains an entry.
    const struct {
        const char* name;
        DataHostPeer::Knob knob;
        int expected;
    } cases[] = {
        {"result code", DataHostPeer::Knob::result(15, "no data"), 15},
        {"undecodable payload", DataHostPeer::Knob::undecodablePayload(), 11},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        _peer.setKnob(DataHostPeer::SEASON_FIELD_REQ, failure.knob);
        _peer.setKnob(DataHostPeer::SEASON_TABLE_FIELD_REQ, failure.knob);
        EXPECT_EQ(_proxy->rebuildSeasonField("net_profit", _pool), failure.expected);
        EXPECT_EQ(_proxy->updateSeasonField("net_profit", _pool), failure.expected);
        EXPECT_EQ(_proxy->rebuildSeasonTableField("dividend", _pool), failure.expected);
        EXPECT_EQ(_proxy->getSeasonField("600000.CS", "net_profit"), algo::SymbolField());
        EXPECT_EQ(_proxy->getSeasonTableField("600000.CS", "dividend"), algo::TableField());
    }
    // An empty payload counts as success (0), yet nothing is cached or written to the store.
    _peer.setKnob(DataHostPeer::SEASON_FIELD_REQ, DataHostPeer::Knob::emptyPayload());
    EXPECT_EQ(_proxy->rebuildSeasonField("net_profit", _pool), 0);
    EXPECT_EQ(_proxy->getSeasonField("600000.CS", "net_profit"), algo::SymbolField());
    EXPECT_EQ(stored("600000.CS", "net_profit"), algo::SymbolField()) << "nothing delivered, nothing written";
}

TEST_F(DataProxySeasonFields, TableFieldsRebuildAndUpdate) {
    ASSERT_EQ(_proxy->rebuildSeasonTableField("dividend", _pool), 0);
    EXPECT_EQ(lastUnits(DataHostPeer::SEASON_TABLE_FIELD_REQ), everyStockAt(0));
    const algo::TableField expected = FixtureData::standard().seasonTables.at("dividend").at("600000.CS");
    EXPECT_EQ(_proxy->getSeasonTableField("600000.CS", "dividend"), expected);
    ASSERT_EQ(_proxy->updateSeasonTableField("dividend", _pool), 0);
    EXPECT_EQ(lastUnits(DataHostPeer::SEASON_TABLE_FIELD_REQ), everyStockAt(fixture::kSeasonUpdateTime));

    // No supported symbol: no request at all.
    ASSERT_EQ(_proxy->rebuildSeasonTableField("dividend", {"rb1905.CF"}), 0);
    // Both earlier table calls sent a request, and the call with only rb1905.CF added none.
    EXPECT_EQ(_peer.requestCount(DataHostPeer::SEASON_TABLE_FIELD_REQ), 2);
}

TEST_F(DataProxySeasonFields, ValueOfTheLatestEntryOnOrBeforeTheDate) {
    ASSERT_EQ(_proxy->rebuildSeasonField("net_profit", _pool), 0);
    const algo::SymbolField record = _proxy->getSeasonField("600000.CS", "net_profit");
    // autumn is the last report of the first entry and winter the last report of the last entry,
    // so the expected values follow whatever the fixture holds.
    const double autumn = record.values.front().data.back().value;
    const double winter = record.values.back().data.back().value;
    const struct {
        int32_t date;
        double value;
        int32_t entryDate;
    } cases[] = {{20181029, NAN, -1}, {20181030, autumn, 20181030}, {20190124, autumn, 20181030},
                 {20190125, winter, 20190125}, {20991231, winter, 20190125}};
    for (const auto& golden : cases) {
        const auto [value, entryDate] = _proxy->getSeasonFieldValue("600000.CS", "net_profit", golden.date);
        EXPECT_EQ(entryDate, golden.entryDate) << golden.date;
        if (std::isnan(golden.value)) {
            EXPECT_TRUE(std::isnan(value)) << golden.date;
        } else {
            EXPECT_EQ(value, golden.value) << golden.date;
        }
    }
    // An unknown symbol reads as NaN rather than throwing.
    EXPECT_TRUE(std::isnan(_proxy->getSeasonFieldValue("XX.CS", "net_profit", 20190125).first));
}

TEST(ReportPeriod, TextsToDates) {
    // The date is year × 10000 + (quarter × 3) × 100 + day, with day 30 for Q2 and Q3 and 31
    // otherwise. For example, 2019Q2 gives 20190000 + 600 + 30 = 20190630. The cases also pin Q0
    // to month 00 and Q5 to month 15, and the empty text to 0.
    const std::vector<std::pair<std::string, int32_t>> dates = {
        {"2019Q1", 20190331}, {"2019Q2", 20190630}, {"2019Q3", 20190930}, {"2019Q4", 20191231},
        {"2018Q2", 20180630}, {"2019Q0", 20190031}, {"2019Q5", 20191531}, {"", 0}};
    for (const auto& [text, date] : dates) EXPECT_EQ(ryn::DataProxy::reportPeriodToDate(text), date) << text;
    // Each of these is refused: a separator, a two-digit year, a lower-case q, a missing or extra
    // quarter digit, and a non-digit in the year.
    for (const std::string text : {"2019-Q2", "19Q2", "2019q2", "2019Q", "2019Q22", "20X9Q1", "2018-Q"}) {
        EXPECT_THROW(ryn::DataProxy::reportPeriodToDate(text), ryn::StrategyException) << text;
    }
}

}  // namespace
}  // namespace kolvex3test
