// Field value queries of the data-host client against the stand-in data host: daily values
// fetched once and then read from the local store, season values from the cache, the count and
// range queries across the New Year holiday and a suspension, report periods, the misuse texts,
// and symbols that would change a statement if they were pasted into it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "support/DataProxyFieldsFixture.h"

namespace kolvex3test::data_proxy_field_queries {
namespace {

// The trade date used by most cases; the count test below shows that 20190101 is skipped, so this
// is the first trading day after that holiday.
constexpr int32_t kDay = 20190102;

// Expected season value taken straight from the fixture data: `entry` picks one of the symbol's
// dated entries (0 is the autumn entry, 1 the winter one in these tests) and `report` picks a
// report inside it. Each step uses `at`, so a wrong index throws `std::out_of_range` instead of
// yielding a default.
double seasonValue(const std::string& field, const std::string& symbol, std::size_t entry, std::size_t report) {
    return FixtureData::standard().seasonFields.at(field).at(symbol).values.at(entry).data.at(report).value;
}

// Reduces any map keyed by date to its ordered key set, so the tests can compare which days came
// back without comparing the values.
template <typename Map>
std::set<int32_t> keysOf(const Map& values) {
    std::set<int32_t> keys;
    for (const auto& entry : values) keys.insert(entry.first);
    return keys;
}

// An empty subclass that gives these tests their own name; every bit of setup comes from
// `DataProxyFieldsFixture`.
class DataProxyFieldQueries : public DataProxyFieldsFixture {};

TEST_F(DataProxyFieldQueries, OneDayFetchesDailyValuesOnceAndReadsSeasonValuesFromTheCache) {
    const std::vector<std::string> symbols = {"600000.CS", "000001.CS"};
    ryn::SymbolFieldValues values;
    // One daily field and one season field for two symbols. The request count below shows that
    // both symbols' daily values travel in a single daily request, and that the season value does
    // not add one.
    _proxy->getFieldsOneDay(symbols, {"pe", "net_profit"}, kDay, values);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 1);
    for (const std::string& symbol : symbols) {
        // `operator[]` inserts a default entry when a symbol or field is missing, so a missing
        // result shows up as a value mismatch rather than a crash.
        EXPECT_DOUBLE_EQ(values[symbol]["pe"], fixture::dailyValue("pe", symbol, kDay)) << symbol;
        // The autumn entry (2018-10-30) is the latest on or before the day.
        EXPECT_DOUBLE_EQ(values[symbol]["net_profit"], seasonValue("net_profit", symbol, 0, 0)) << symbol;
    }

    // A fresh output map for the same query must come out equal, and the request count must not
    // move, which proves the answer came from the local store.
    ryn::SymbolFieldValues again;
    _proxy->getFieldsOneDay(symbols, {"pe", "net_profit"}, kDay, again);
    EXPECT_EQ(again, values);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 1);  // served from the store
}

TEST_F(DataProxyFieldQueries, OutsideTheDataInterfaceNothingIsFetched) {
    // With the data-interface mode off, the proxy only reads the local store, and nothing has been
    // fetched into it for this day.
    _owner.setDataInterfaceMode(false);
    ryn::SymbolFieldValues values;
    // The preparation has not filled the store: there is no file to read.
    try {
        _proxy->getFieldsOneDay({"600000.CS"}, {"pe"}, kDay, values);
        // `FAIL()` returns from the test body, so it is reached only when the call did not throw.
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "get daily field value fail!");
    }
    // A count of zero proves the failed read did not fall back to asking the data host.
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 0);
}

TEST_F(DataProxyFieldQueries, CountOfDaysEndsWithTheTradeDateAndSkipsTheHoliday) {
    ryn::DateFieldValues values;
    // The window walks back over trading days from the trade date: 20190103 and 20190102, then
    // 20181231 because 20190101 is skipped. That makes three dates and one daily request per date.
    _proxy->getFieldsCountDays("600000.CS", {"pe", "net_profit"}, 20190103, 3, values);
    EXPECT_EQ(keysOf(values), (std::set<int32_t>{20181231, 20190102, 20190103}));
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 3);  // one per day
    for (const auto& [day, fields] : values) {
        EXPECT_DOUBLE_EQ(fields.at("pe"), fixture::dailyValue("pe", "600000.CS", day)) << day;
        // All three days take the autumn entry, because the winter entry only comes into force on
        // 20190125 (see the range case below).
        EXPECT_DOUBLE_EQ(fields.at("net_profit"), seasonValue("net_profit", "600000.CS", 0, 0)) << day;
    }
    // A holiday as the trade date: the days before it.
    ryn::DateFieldValues beforeHoliday;
    // The trade date is itself a holiday, so the two trading days before it are returned. Only
    // 20181228 is new, which moves the request count from 3 to 4.
    _proxy->getFieldsCountDays("600000.CS", {"pe"}, 20190101, 2, beforeHoliday);
    EXPECT_EQ(keysOf(beforeHoliday), (std::set<int32_t>{20181228, 20181231}));
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 4);  // 2018-12-31 is stored already
}

TEST_F(DataProxyFieldQueries, RangeReportsEveryTradingDayWithNaNWhileSuspended) {
    ryn::DateFieldValues values;
    // Dates missing from the expected key set are not trading days in the fixture calendar. The
    // range itself includes both ends.
    _proxy->getFieldsRangeDays("000001.CS", {"pe", "revenue"}, 20181228, 20190114, values);
    EXPECT_EQ(keysOf(values), (std::set<int32_t>{20181228, 20181231, 20190102, 20190103, 20190104, 20190107,
                                                 20190108, 20190109, 20190110, 20190111, 20190114}));
    for (const auto& [day, fields] : values) {
        // The suspended days 20190110 and 20190111 still appear as keys, with a NaN daily value,
        // while their season value is still filled in.
        const bool suspended = day == 20190110 || day == 20190111;
        EXPECT_EQ(std::isnan(fields.at("pe")), suspended) << day;
        if (!suspended) {
            EXPECT_DOUBLE_EQ(fields.at("pe"), fixture::dailyValue("pe", "000001.CS", day)) << day;
        }
        EXPECT_DOUBLE_EQ(fields.at("revenue"), seasonValue("revenue", "000001.CS", 0, 0)) << day;
    }
    // Season values follow the entry in force on each day.
    ryn::DateFieldValues late;
    // This two-day range straddles the start of the winter entry. 20190124 still reads entry 0
    // report 0, and 20190125 switches to entry 1 report 1.
    _proxy->getFieldsRangeDays("600000.CS", {"net_profit"}, 20190124, 20190125, late);
    EXPECT_DOUBLE_EQ(late[20190124]["net_profit"], seasonValue("net_profit", "600000.CS", 0, 0));
    EXPECT_DOUBLE_EQ(late[20190125]["net_profit"], seasonValue("net_profit", "600000.CS", 1, 1));
}

TEST_F(DataProxyFieldQueries, ReportPeriodPicksItsReportFromTheLatestEntries) {
    const std::string stock = "600000.CS";
    struct Case {
        int32_t day;
        const char* report;
        double value;
        int32_t reportDate;
    };
    // NaN marks "no value"; because NaN never compares equal, the loop checks it with `isnan`
    // instead of `EXPECT_DOUBLE_EQ`.
    const double none = std::nan("");
    // Each case gives a day, a report text (empty means the latest report), the expected value and
    // the expected report date (-1 when nothing applies). At kDay the autumn entry holds only the
    // 20180930 report, so "2018Q4" has no value. On 20190201 the winter entry gives 20181231 for
    // the latest report and a restated 2018Q3 value. Before 20181030 there is no entry at all.
    const Case cases[] = {
        {kDay, "", seasonValue("net_profit", stock, 0, 0), 20180930},
        {20190201, "", seasonValue("net_profit", stock, 1, 1), 20181231},
        // Restated in the winter entry.
        {20190201, "2018Q3", seasonValue("net_profit", stock, 1, 0), 20180930},
        {kDay, "2018Q3", seasonValue("net_profit", stock, 0, 0), 20180930},
        // Not reported yet: the latest entry's last report is older.
        {kDay, "2018Q4", none, -1},
        // Before the first entry.
        {20181029, "", none, -1},
    };
    for (const Case& each : cases) {
        ryn::SeasonFieldValues values;
        _proxy->getFieldsOneSeason({stock}, {"net_profit"}, each.day, each.report, values);
        // Each season result is a pair of the value and the date of the report it came from.
        const auto& [value, reportDate] = values[stock]["net_profit"];
        EXPECT_EQ(reportDate, each.reportDate) << each.day << " " << each.report;
        if (std::isnan(each.value)) {
            EXPECT_TRUE(std::isnan(value)) << each.day << " " << each.report;
        } else {
            EXPECT_DOUBLE_EQ(value, each.value) << each.day << " " << each.report;
        }
    }
}

TEST_F(DataProxyFieldQueries, MisuseThrowsItsText) {
    ryn::SymbolFieldValues oneDay;
    ryn::DateFieldValues days;
    ryn::SeasonFieldValues season;
    const std::vector<std::string> stock = {"600000.CS"};
    // The map is keyed by the expected message, so the cases run in key order, and each lambda
    // writes into the shared outputs by reference. The pairs pin the order of the checks. A zero
    // tradeDate is reported before the unknown field. A zero count is reported before a zero
    // tradeDate. In the last case the non-season field is found even though a valid season field
    // comes first.
    const std::map<std::string, std::function<void()>> cases = {
        {"tradeDate expected!", [&] { _proxy->getFieldsOneDay(stock, {"not_required"}, 0, oneDay); }},
        {"field not_required is not required or unknown!",
         [&] { _proxy->getFieldsOneDay(stock, {"not_required"}, kDay, oneDay); }},
        {"count should be greater than 0", [&] { _proxy->getFieldsCountDays(stock[0], {"pe"}, 0, 0, days); }},
        {"tradeDate should not be 0", [&] { _proxy->getFieldsCountDays(stock[0], {"pe"}, 0, 1, days); }},
        {"symbol not exist: 'NOPE.CS'", [&] { _proxy->getFieldsCountDays("NOPE.CS", {"pe"}, kDay, 1, days); }},
        {"startDate/endDate expected!", [&] { _proxy->getFieldsRangeDays(stock[0], {"pe"}, 0, kDay, days); }},
        {"startDate should be earlier than endDate !",
         [&] { _proxy->getFieldsRangeDays(stock[0], {"pe"}, kDay, 20181231, days); }},
        {"tradeDate should not be 0!", [&] { _proxy->getFieldsOneSeason(stock, {"net_profit"}, 0, "", season); }},
        {"invalid report argument!", [&] { _proxy->getFieldsOneSeason(stock, {"net_profit"}, kDay, "18Q1", season); }},
        {"field name pe is not season field!",
         [&] { _proxy->getFieldsOneSeason(stock, {"net_profit", "pe"}, kDay, "", season); }},
    };
    for (const auto& [text, call] : cases) {
        try {
            call();
            // `ADD_FAILURE` records the miss but lets the remaining cases run, unlike `FAIL`.
            ADD_FAILURE() << "no exception for: " << text;
        } catch (const ryn::StrategyException& error) {
            // The text is compared as a `std::string`, so it must match exactly, punctuation
            // included.
            EXPECT_EQ(std::string(error.what()), text);
        }
    }
}

TEST_F(DataProxyFieldQueries, SymbolsReachTheStoreOnlyAsValues) {
    // Outside the data interface the caller's symbols go to the store unchecked.
    ASSERT_EQ(_proxy->fetchDailyField({"600000.CS"}, kDay, "pe"), 0);
    _owner.setDataInterfaceMode(false);
    // These symbols carry quotes, a statement terminator with a comment marker, and a
    // 100000-character string.
    const std::vector<std::string> hostile = {"x' OR '1'='1", "600000.CS'; DROP TABLE t_FACTOR; --",
                                              "\"600000.CS\"", std::string(100000, '6')};
    std::vector<std::string> symbols = hostile;
    symbols.push_back("600000.CS");
    ryn::SymbolFieldValues values;
    _proxy->getFieldsOneDay(symbols, {"pe"}, kDay, values);
    // Every odd symbol reads as NaN, while the real symbol in the same call still gets its stored
    // value.
    for (const std::string& symbol : hostile) EXPECT_TRUE(std::isnan(values[symbol]["pe"]));
    EXPECT_DOUBLE_EQ(values["600000.CS"]["pe"], fixture::dailyValue("pe", "600000.CS", kDay));

    ryn::SymbolFieldValues after;
    // A later plain read still returns the stored value, so the odd symbols neither removed nor
    // altered the stored row.
    _proxy->getFieldsOneDay({"600000.CS"}, {"pe"}, kDay, after);
    EXPECT_DOUBLE_EQ(after["600000.CS"]["pe"], fixture::dailyValue("pe", "600000.CS", kDay));
}

TEST_F(DataProxyFieldQueries, ExchangeRatesOfARangeTypeAndPair) {
    constexpr int32_t usdToCny = 201;
    constexpr int32_t hkdToCny = 301;
    // Only dates that have a rate inside the range come back. An end date far in the future
    // returns the single later rate, a start after the end returns nothing, and type 2 has no
    // rates for this pair.
    EXPECT_EQ(_proxy->getExchangeRate(20181201, 20190131, 1, usdToCny),
              (std::map<int32_t, double>{{20181203, 6.8852}, {20190102, 6.8632}}));
    EXPECT_EQ(_proxy->getExchangeRate(20190102, 20190102, 1, hkdToCny),
              (std::map<int32_t, double>{{20190102, 0.8768}}));
    EXPECT_EQ(_proxy->getExchangeRate(20190201, 20301231, 1, usdToCny),
              (std::map<int32_t, double>{{20190201, 6.7025}}));
    EXPECT_TRUE(_proxy->getExchangeRate(20190131, 20181201, 1, usdToCny).empty());  // start after the end
    EXPECT_TRUE(_proxy->getExchangeRate(20181201, 20190131, 2, usdToCny).empty());
}

TEST_F(DataProxyFieldQueries, SetMembersAtADateOrEverNamed) {
    std::map<std::string, std::vector<std::string>> members;
    // With the flag false, the members on that date are returned. With the flag true and date 0,
    // every member ever named is returned, which adds 600087.CS. The second call overwrites the
    // same key in `members`.
    _proxy->getTradingCodes(std::vector<std::string>{"000300.SET"}, 20190116, members, false);
    EXPECT_EQ(members["000300.SET"], (std::vector<std::string>{"000001.CS", "600000.CS", "600519.CS"}));
    _proxy->getTradingCodes(std::vector<std::string>{"000300.SET"}, 0, members, true);
    EXPECT_EQ(members["000300.SET"], (std::vector<std::string>{"000001.CS", "600000.CS", "600087.CS", "600519.CS"}));
    std::map<std::string, std::vector<std::string>> early;
    _proxy->getTradingCodes(std::vector<std::string>{"000300.SET"}, 20181130, early, false);
    // No membership is in force before the set's first date, so no key is inserted and the map
    // stays empty.
    EXPECT_TRUE(early.empty());
    EXPECT_THROW(_proxy->getTradingCodes(std::vector<std::string>{"NOPE.SET"}, kDay, members, false),
                 ryn::StrategyException);
}

}  // namespace
}  // namespace kolvex3test::data_proxy_field_queries
