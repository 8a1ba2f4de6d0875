// The daily fetches of the data-host client against the stand-in data host (3454 -> 3455 and
// 3456 -> 3457): what arrives is stored, failures store nothing and return their code, a table
// reply's missing symbols get empty rows and a row that does not decode leaves the whole reply
// unstored; then the choice of the symbols a date still lacks.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/StrategyException.h"
#include "records/algo/DailyFieldReq.h"
#include "support/DataProxyFixture.h"

namespace kolvex3test {
namespace {

const std::vector<std::string> kStocks = {"600000.CS", "000001.CS", "600519.CS"};
constexpr int32_t kDay = 20190102;

class DataProxyDailyFetch : public DataProxyFixture {
protected:
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
    }

    std::unordered_map<std::string, double> storedValues(const std::string& field, int32_t day) {
        std::unordered_map<std::string, double> values;
        _proxy->getDataHelper().getDailyFieldValuesLocal(day, field, fixture::stockSymbols(), values);
        return values;
    }

    std::set<std::string> storedSymbols(const std::string& field, int32_t day) {
        std::set<std::string> symbols;
        _proxy->getDataHelper().getDailyFieldSymbolInLocal(day, field, symbols);
        return symbols;
    }

    algo::FieldFrame storedRow(const std::string& symbol) {
        algo::FieldFrame row;
        _proxy->getDataHelper().getDailyTableFieldOneLocal("top_holders", symbol, kDay, row);
        return row;
    }
};

TEST_F(DataProxyDailyFetch, DailyValuesAreAskedForOnceAndStored) {
    ASSERT_EQ(_proxy->fetchDailyField(kStocks, kDay, "pe"), 0);
    ASSERT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 1);
    const ryn::EventPtr request = _peer.requests(DataHostPeer::DAILY_FIELD_REQ).at(0);
    const auto& asked = request->getObject<algo::DailyFieldReq>();
    EXPECT_EQ(asked.tradeDate, kDay);
    EXPECT_EQ(asked.field, "pe");
    EXPECT_EQ(asked.symbols, kStocks);

    const auto values = storedValues("pe", kDay);
    ASSERT_EQ(values.size(), kStocks.size());
    for (const std::string& symbol : kStocks) {
        EXPECT_DOUBLE_EQ(values.at(symbol), fixture::dailyValue("pe", symbol, kDay)) << symbol;
    }
}

TEST_F(DataProxyDailyFetch, FailedAnswersReturnTheirCodeAndStoreNothing) {
    struct Case {
        const char* what;
        DataHostPeer::Knob knob;
        int expected;
    };
    const Case cases[] = {
        {"not ready", DataHostPeer::Knob::result(8, "not ready"), 8},
        {"no data", DataHostPeer::Knob::result(15, "no data"), 15},
        {"other code", DataHostPeer::Knob::result(3, "failed"), 3},
        {"empty payload", DataHostPeer::Knob::emptyPayload(), 0},
        {"undecodable payload", DataHostPeer::Knob::undecodablePayload(), 11},
    };
    for (const Case& each : cases) {
        for (const int32_t requestId : {DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::DAILY_TABLE_FIELD_REQ}) {
            _peer.setKnob(requestId, each.knob);
        }
        EXPECT_EQ(_proxy->fetchDailyField(kStocks, kDay, "pe"), each.expected) << each.what;
        EXPECT_EQ(_proxy->fetchDailyTableField(kStocks, kDay, "top_holders"), each.expected) << each.what;
        EXPECT_TRUE(storedSymbols("pe", kDay).empty()) << each.what;
        EXPECT_TRUE(storedSymbols("top_holders", kDay).empty()) << each.what;
    }
}

// The failure line ends with the field: whatever the decoder has to say goes on a line of its own.
TEST_F(DataProxyDailyFetch, UndecodablePayloadLogsTheFailureLineAsItStands) {
    for (const auto& [field, requestId] : {std::pair{"pe", DataHostPeer::DAILY_FIELD_REQ},
                                           std::pair{"top_holders", DataHostPeer::DAILY_TABLE_FIELD_REQ}}) {
        SCOPED_TRACE(field);
        _peer.setKnob(requestId, DataHostPeer::Knob::undecodablePayload());
        testing::internal::CaptureStdout();
        EXPECT_EQ(field == std::string("pe") ? _proxy->fetchDailyField(kStocks, kDay, field)
                                             : _proxy->fetchDailyTableField(kStocks, kDay, field),
                  11);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("]|uncompressAndBinToObj daily field failed!symbol size=3|tradeDate=20190102|field=" +
                              std::string(field) + "\n"),
                  std::string::npos)
            << output;
    }
}

TEST_F(DataProxyDailyFetch, SymbolsWithoutValueAtTheDataHostAreNotStored) {
    // 000001.CS is suspended on 2019-01-10: the data host has no value for it that day.
    ASSERT_EQ(_proxy->fetchDailyField(kStocks, 20190110, "pe"), 0);
    EXPECT_EQ(storedSymbols("pe", 20190110), (std::set<std::string>{"600000.CS", "600519.CS"}));
}

TEST_F(DataProxyDailyFetch, EveryRequestedSymbolGetsOneTableRow) {
    // 600519.CS has no row at the data host; it is asked for twice.
    ASSERT_EQ(_proxy->fetchDailyTableField({"600000.CS", "600519.CS", "600519.CS"}, kDay, "top_holders"), 0);
    EXPECT_EQ(_peer.requests(DataHostPeer::DAILY_TABLE_FIELD_REQ).at(0)->getObject<algo::DailyFieldReq>().symbols,
              (std::vector<std::string>{"600000.CS", "600519.CS", "600519.CS"}));
    EXPECT_EQ(storedRow("600000.CS"), FixtureData::standard().dailyTableRows.at("top_holders").at(kDay).at("600000.CS"));
    // A row without cells: the symbol was asked for and had nothing.
    EXPECT_TRUE(storedRow("600519.CS").values.empty());
    EXPECT_EQ(storedSymbols("top_holders", kDay), (std::set<std::string>{"600000.CS", "600519.CS"}));
}

TEST_F(DataProxyDailyFetch, TableRowThatDoesNotDecodeLeavesTheWholeAnswerUnstored) {
    // In symbol order 000001.CS comes first and decodes; the row of 600000.CS is spoilt; 600519.CS
    // has none. An empty row block is no row either.
    const std::string failure =
        "uncompressAndBinToObj FieldFrame failed!symbol size=3|tradeDate=20190102|field=top_holders\n";
    for (const auto& [what, knob] : {std::pair{"undecodable row", DataHostPeer::Knob::undecodableRow()},
                                     std::pair{"empty row", DataHostPeer::Knob::emptyRow()}}) {
        SCOPED_TRACE(what);
        _peer.setKnob(DataHostPeer::DAILY_TABLE_FIELD_REQ, knob);
        algo::DailyFieldReq request;
        request.tradeDate = kDay;
        request.field = "top_holders";
        request.symbols = kStocks;
        std::unordered_map<std::string, algo::FieldFrame> rows;
        testing::internal::CaptureStdout();
        EXPECT_EQ(_proxy->getDailyTableFieldSync(request, rows), 11);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(failure), std::string::npos);
        // The row decoded before the failure stays with the caller; nothing else is added.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.at("000001.CS"),
                  FixtureData::standard().dailyTableRows.at("top_holders").at(kDay).at("000001.CS"));
        EXPECT_TRUE(storedSymbols("top_holders", kDay).empty());
        // So every symbol is asked for again.
        EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(kStocks, kDay, "top_holders", true), kStocks);
    }
}

TEST_F(DataProxyDailyFetch, MissingSymbolsAreThoseTheStoreLacksAndTheFieldCovers) {
    const std::vector<std::string> pool = {"600519.CS", "rb1905.CF", "600000.CS", "000300.SET", "000001.CS"};
    // No file for the field yet: every stock, in the given order; the future and the set are
    // outside the field's market.
    const std::vector<std::string> stocks = {"600519.CS", "600000.CS", "000001.CS"};
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(pool, kDay, "pe", true), stocks);
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(pool, kDay, "pe", false), stocks);

    ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "pe"), 0);
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(pool, kDay, "pe", true),
              (std::vector<std::string>{"600519.CS", "000001.CS"}));
    // A holiday is no trading day: nothing to fetch with the check, the listed stocks without it.
    EXPECT_TRUE(_proxy->getSymbolsFieldNotInLocal(pool, 20190101, "pe", true).empty());
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(pool, 20190101, "pe", false), stocks);
    // Delisted after 2019-01-15.
    EXPECT_TRUE(_proxy->getSymbolsFieldNotInLocal({"600087.CS"}, 20190116, "pe", false).empty());
    EXPECT_THROW(_proxy->getSymbolsFieldNotInLocal({"NOPE.CS"}, kDay, "pe", true), ryn::StrategyException);
}

TEST_F(DataProxyDailyFetch, LateListedSymbolFollowsItsOwnDateWithoutTheTradingDayCheck) {
    // Its reference data says it lists only in March 2019; the preparation asks from 2018-02-28 on.
    std::vector<algo::RefData> references = FixtureData::standard().base.refDatas;
    for (algo::RefData& reference : references) {
        if (reference.symbol == "601360.CS") reference.listDate = 20190301;
    }
    ryn::RefDataManager::getInstance()->setRefData(references);
    const std::vector<std::string> symbol = {"601360.CS"};
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(symbol, kDay, "pe", false), symbol);
    EXPECT_EQ(_proxy->getSymbolsFieldNotInLocal(symbol, 20180228, "pe", false), symbol);
    EXPECT_TRUE(_proxy->getSymbolsFieldNotInLocal(symbol, 20180227, "pe", false).empty());
    EXPECT_TRUE(_proxy->getSymbolsFieldNotInLocal(symbol, kDay, "pe", true).empty());
}

}  // namespace
}  // namespace kolvex3test
