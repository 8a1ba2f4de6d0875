#pragma once
// The one small data set that every test peer, test and benchmark shares: what the data host
// delivers (base data, daily, table and season fields) and what the process stores hold once
// the base data is loaded. Dates are yyyymmdd; time stamps are local milliseconds, so tests run
// with TZ=CST-8 as CTest sets it. Build it with FixtureData::standard() and change what a test
// needs before handing it to a peer.
//
// Markets and calendar (December 2018 to February 2019, weekdays trade except the holidays):
//   "CS"  stocks, exchanges SSE and SZSE: 09:30-11:30 and 13:00-15:00; suspensions kept as flags.
//   "CF"  futures: SHFE 21:00-02:30 (the evening before) and 09:00-15:00; CFFEX (item IF.CF)
//         09:30-11:30 and 13:00-15:00.
//   Holidays of both markets: 2019-01-01 and the Spring festival 2019-02-04 .. 2019-02-08.
//
// Reference data (symbol: market, listed .. last trade date; notes):
//   600000.CS  SSE   1999-11-10 ..           ex-rights 2019-01-15 (factor 1.1)
//   000001.CS  SZSE  1991-04-03 ..           ex-rights 2018-12-12 (factor 1.05); suspended
//                                            2019-01-10 and 2019-01-11
//   600519.CS  SSE   2001-08-27 ..           no table-field rows at the data host
//   600087.CS  SSE   1997-06-20 .. 20190115  special treatment throughout; delisted, suspended
//                                            from 2019-01-16
//   601360.CS  SSE   2018-02-28 ..
//   000300.SET market "SET" (trade market CS): the index set; members from 2018-12-03:
//              600000.CS, 000001.CS, 600519.CS, 600087.CS; 600087.CS leaves on 2019-01-16
//   MI.SET     market "SET" (trade market CF): the continuous contracts RBZ0.CF, RBZ1.CF,
//              IFZ0.CF, IFM1.CF, CUZ0.CF (members from 2018-12-03)
//   rb1901.CF 2018-01-16..20190115, rb1905.CF 2018-05-16..20190515 (product RB, SHFE)
//   IF1901.CF 2018-11-19..20190118, IF1902.CF 2018-12-24..20190215 (product IF, CFFEX)
//   CU1901.CF 2018-01-16..20190115, CU1903.CF 2018-03-16..20190315,
//   CU2001.CF 2019-01-16..20200115 (product CU, SHFE)
//   RB.PRD, IF.PRD, CU.PRD     products (market name "PRD")
//   RBZ0.CF, RBZ1.CF, IFZ0.CF, IFM1.CF, CUZ0.CF  continuous contracts
//
// Field definitions (version 1 each): daily (kind 5) "pe" and "turnover_rate" for CS,
// "open_interest" for CF; season (kind 4) "net_profit" and "revenue" for CS; daily table (kind 11)
// "top_holders" for CS (columns holder: string, ratio: double, rank: int); season table
// (kind 10) "dividend" for CS (columns cash: double, exDate: int).
//
// Field values at the data host:
//   daily fields: every trading day, every symbol of the field's market listed and not suspended
//     that day: dailyValue(field, symbol, date);
//   top_holders: the same days and symbols except 600519.CS: one row (holder, ratio, rank 1);
//   net_profit / revenue: every CS stock, entries dated 2018-10-30 (report 2018-09-30) and
//     2019-01-25 (reports 2018-09-30 restated and 2018-12-31), update time kSeasonUpdateTime;
//   dividend: every CS stock, one row dated 2018-12-20 (cash, exDate 20181228), update time
//     kSeasonUpdateTime.
// Versions {"BAR": "v1"}; base version text kBaseVersion. Exchange rates (rate type 1):
// currency pair 201 (USD/CNY) on 2018-12-03, 2019-01-02, 2019-02-01; pair 301 (HKD/CNY) on
// 2019-01-02 (the numbers of the pairs in the Python enumeration).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/algo/DataBase.h"
#include "records/algo/DataBaseRspBin.h"
#include "records/algo/FieldFrame.h"
#include "records/algo/SymbolField.h"
#include "records/algo/TableField.h"
#include "strategy/store/ObjToBin.h"

namespace kolvex3test {

namespace fixture {

constexpr int32_t kFirstDay = 20181201;
constexpr int32_t kLastDay = 20190228;
constexpr const char* kBaseVersion = "base-v1";
constexpr const char* kBarVersion = "v1";
constexpr int64_t kSeasonUpdateTime = 1548400000000;  // 2019-01-25 15:06:40 UTC+8

constexpr int32_t kSeasonFieldKind = 4;
constexpr int32_t kDailyFieldKind = 5;
constexpr int32_t kSeasonTableFieldKind = 10;
constexpr int32_t kDailyTableFieldKind = 11;

// Columns of the table fields (FieldInfo types).
constexpr int32_t kIntColumn = 1;
constexpr int32_t kDoubleColumn = 2;
constexpr int32_t kStringColumn = 3;

// The value of a daily field of a symbol at a date, whether the data host has it or not.
double dailyValue(const std::string& field, const std::string& symbol, int32_t date);

// The stock symbols of the "CS" market, in the order of the header comment.
std::vector<std::string> stockSymbols();

}  // namespace fixture

struct FixtureData {
    std::string baseVersion;
    algo::DataBase base;
    // field -> trade date -> symbol -> value (daily fields)
    std::map<std::string, std::map<int32_t, std::map<std::string, double>>> dailyValues;
    // field -> trade date -> symbol -> row (daily table fields)
    std::map<std::string, std::map<int32_t, std::map<std::string, algo::FieldFrame>>> dailyTableRows;
    // field -> symbol -> record (season fields, season table fields)
    std::map<std::string, std::map<std::string, algo::SymbolField>> seasonFields;
    std::map<std::string, std::map<std::string, algo::TableField>> seasonTables;

    // The data set of the header comment.
    static FixtureData standard();

    // The base data as the data host sends it: the record's fields (no enclosing head), that
    // encoding as one LZ4 block, and the 3451 payload record (version and block).
    std::string encodedBase() const;
    std::string compressedBase() const;
    algo::DataBaseRspBin baseRspBin() const;

    // Loads the calendar, the ex-rights store and the reference data of the process from the
    // base data, as a base-data rebuild would (field definitions and sets are not loaded).
    void loadStores() const;

    // The same data set whose base data leaves out the symbol's reference data (a code that a
    // set once held and that the reference data no longer knows).
    FixtureData withoutRefData(const std::string& symbol) const;

    // The trading days of a market in the base data, ascending.
    std::vector<int32_t> tradingDays(const std::string& market) const;
    // The definition of a field; a default record when there is none.
    algo::Factor factor(const std::string& name) const;
};

// The record's fields without an enclosing head, compressed as one LZ4 block; an empty encoding
// gives an empty text (the data host sends no block for nothing).
std::string compressBytes(const std::string& bytes);

template <typename Record>
std::string compressRecord(const Record& record) {
    return compressBytes(ryn::objToBin(record));
}

}  // namespace kolvex3test
