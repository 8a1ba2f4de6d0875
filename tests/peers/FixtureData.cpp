/*
 * Builds the shared test data set in code: a table of listings becomes reference data, and
 * together with sessions, a holiday-based calendar, ex-rights factors, field definitions, set
 * histories, flags and exchange rates it forms the base record. standard() then pairs each field
 * definition with the listings of its market and that market's trading days to fill daily values,
 * daily table rows, season records and season tables. It skips days on which a listing is not
 * listed or is suspended. Values come from dailyValue, a fixed function of field, symbol and date,
 * so tests can recompute any expected number. The base record is serialized with objToBin and
 * compressed as one LZ4 block for the host's reply, or pushed into the process stores with
 * loadStores.
 */
#include "peers/FixtureData.h"

#include <algorithm>
#include <set>

#include "common/DateUtil.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "strategy/store/CompressUtil.h"
#include "support/CalendarFixture.h"
#include "support/TableColumn.h"

namespace kolvex3test {

namespace fixture {

namespace {

// One row of the listings table; a lastTradeDate of 0 means no last trade date, which tradesOn
// reads as trading without end.
struct Listing {
    const char* symbol;
    const char* marketName;
    const char* tradeMarket;
    const char* exchange;
    const char* productName;
    int32_t listDate;
    int32_t lastTradeDate;
    double lotSize;
};

// Every listing of the data set; stockSymbols and standard() walk it in this order, so the order
// of the CS rows here is the order stockSymbols returns.
const Listing kListings[] = {
    {"600000.CS", "CS", "CS", "SSE", "", 19991110, 0, 100},
    {"000001.CS", "CS", "CS", "SZSE", "", 19910403, 0, 100},
    {"600519.CS", "CS", "CS", "SSE", "", 20010827, 0, 100},
    {"600087.CS", "CS", "CS", "SSE", "", 19970620, 20190115, 100},
    {"601360.CS", "CS", "CS", "SSE", "", 20180228, 0, 100},
    {"000300.SET", "SET", "CS", "", "", 20050408, 0, 1},
    {"MI.SET", "SET", "CF", "", "", 20100416, 0, 1},
    {"rb1901.CF", "CF", "CF", "SHFE", "RB", 20180116, 20190115, 1},
    {"rb1905.CF", "CF", "CF", "SHFE", "RB", 20180516, 20190515, 1},
    {"IF1901.CF", "CF", "CF", "CFFEX", "IF", 20181119, 20190118, 1},
    {"IF1902.CF", "CF", "CF", "CFFEX", "IF", 20181224, 20190215, 1},
    {"CU1901.CF", "CF", "CF", "SHFE", "CU", 20180116, 20190115, 1},
    {"CU1903.CF", "CF", "CF", "SHFE", "CU", 20180316, 20190315, 1},
    {"CU2001.CF", "CF", "CF", "SHFE", "CU", 20190116, 20200115, 1},
    {"RB.PRD", "PRD", "CF", "SHFE", "RB", 20090327, 0, 1},
    {"IF.PRD", "PRD", "CF", "CFFEX", "IF", 20100416, 0, 1},
    {"CU.PRD", "PRD", "CF", "SHFE", "CU", 19930301, 0, 1},
    {"RBZ0.CF", "CF", "CF", "SHFE", "RB", 20090327, 0, 1},
    {"RBZ1.CF", "CF", "CF", "SHFE", "RB", 20090327, 0, 1},
    {"IFZ0.CF", "CF", "CF", "CFFEX", "IF", 20100416, 0, 1},
    {"IFM1.CF", "CF", "CF", "CFFEX", "IF", 20100416, 0, 1},
    {"CUZ0.CF", "CF", "CF", "SHFE", "CU", 19930301, 0, 1},
};

// Currency pairs as the Python enumeration numbers them.
constexpr int32_t kUsdToCny = 201;
constexpr int32_t kHkdToCny = 301;

// Passed to calendarDays for both the CS and the CF calendar, so both markets share these
// holidays.
const std::set<int32_t> kHolidays = {20190101, 20190204, 20190205, 20190206, 20190207, 20190208};

// Every listing gets currency CNY; all other fields come straight from the table row.
algo::RefData refDataOf(const Listing& listing) {
    algo::RefData record;
    record.symbol = listing.symbol;
    record.marketName = listing.marketName;
    record.tradeMarket = listing.tradeMarket;
    record.exchange = listing.exchange;
    record.productName = listing.productName;
    record.listDate = listing.listDate;
    record.lastTradeDate = listing.lastTradeDate;
    record.lotSize = listing.lotSize;
    record.currency = "CNY";
    return record;
}

// Shenzhen is a copy of Shanghai with only the exchange changed, so both share the day schedule
// and list6; only the CFFEX session names a symbol list.
std::vector<algo::MarketOpenSession> sessions() {
    algo::MarketOpenSession shanghai;
    shanghai.marketName = "CS";
    shanghai.exchange = "SSE";
    shanghai.openDateInfo = calendar_fixture::dayMarketSchedule();
    shanghai.list6 = {1};

    algo::MarketOpenSession shenzhen = shanghai;
    shenzhen.exchange = "SZSE";

    algo::MarketOpenSession metals;
    metals.marketName = "CF";
    metals.exchange = "SHFE";
    metals.openDateInfo = calendar_fixture::nightMarketSchedule();

    algo::MarketOpenSession indexFutures;
    indexFutures.marketName = "CF";
    indexFutures.exchange = "CFFEX";
    indexFutures.symbols = {"IF.CF"};
    indexFutures.openDateInfo = calendar_fixture::dayMarketSchedule();
    return {shanghai, shenzhen, metals, indexFutures};
}

// Stock days come first, then futures days, in one list; tradingDays later separates them again by
// trade market.
std::vector<algo::TradingDay> calendar() {
    std::vector<algo::TradingDay> days = calendar_fixture::calendarDays("CS", kFirstDay, kLastDay, kHolidays);
    const std::vector<algo::TradingDay> futures = calendar_fixture::calendarDays("CF", kFirstDay, kLastDay, kHolidays);
    days.insert(days.end(), futures.begin(), futures.end());
    return days;
}

int64_t localMidnightMs(int32_t date) { return ryn::DateUtil::dateStrToMs(std::to_string(date)); }

// Ex-rights records carry the date converted to milliseconds through localMidnightMs, not the
// yyyymmdd number.
algo::ExFactor exFactor(const std::string& symbol, int32_t date, double factor) {
    algo::ExFactor record;
    record.symbol = symbol;
    record.exTime = localMidnightMs(date);
    record.adjustFactor = factor;
    return record;
}

std::vector<algo::FieldInfo> topHolderColumns() {
    return {tableColumn(0, kStringColumn, "holder"), tableColumn(1, kDoubleColumn, "ratio"),
            tableColumn(2, kIntColumn, "rank")};
}

std::vector<algo::FieldInfo> dividendColumns() {
    return {tableColumn(0, kDoubleColumn, "cash"), tableColumn(1, kIntColumn, "exDate")};
}

// The JSON text of a table description with those columns.
std::string tableDescription(const std::vector<algo::FieldInfo>& columns) {
    // The separator goes only before the second and later columns, so two columns give [{...},
    // {...}] with no trailing comma; names are inserted as they are, without escaping.
    std::string text = "{\"fieldInfo\": [";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        text += (i == 0 ? "" : ", ");
        text += "{\"index\": " + std::to_string(columns[i].index) + ", \"type\": " + std::to_string(columns[i].type) +
                ", \"name\": \"" + columns[i].name + "\"}";
    }
    return text + "], \"tableInfo\": [], \"syncSql\": \"\", \"loadSql\": \"\", \"storage\": \"\"}";
}

// Every factor gets version 1 and exactly one market; standard() reads that market through
// markets.front().
algo::Factor factorOf(const std::string& name, int32_t kind, const std::string& market,
                      const std::string& description = "") {
    algo::Factor factor;
    factor.name = name;
    factor.type = kind;
    factor.markets = {market};
    factor.fieldDesc = description;
    factor.version = 1;
    return factor;
}

// Only the two table kinds get a column description; the others keep an empty fieldDesc.
std::vector<algo::Factor> factors() {
    return {factorOf("pe", kDailyFieldKind, "CS"),
            factorOf("turnover_rate", kDailyFieldKind, "CS"),
            factorOf("open_interest", kDailyFieldKind, "CF"),
            factorOf("net_profit", kSeasonFieldKind, "CS"),
            factorOf("revenue", kSeasonFieldKind, "CS"),
            factorOf("top_holders", kDailyTableFieldKind, "CS", tableDescription(topHolderColumns())),
            factorOf("dividend", kSeasonTableFieldKind, "CS", tableDescription(dividendColumns()))};
}

// Each date maps to the membership changes of that date only, true for joining and false for
// leaving; for example, 000300.SET has four joins on 20181203 and one leave, of 600087.CS, on
// 20190116.
algo::ConstIndexInfo setHistory(const std::string& code, const std::map<int32_t, std::map<std::string, bool>>& changes) {
    algo::ConstIndexInfo info;
    info.symbol = code;
    for (const auto& [date, members] : changes) {
        info.tradeDateInfos[date].symbols = members;
    }
    return info;
}

algo::DataConstIndexInfo sets() {
    algo::DataConstIndexInfo all;
    all.indexInfos.push_back(setHistory(
        "000300.SET", {{20181203, {{"600000.CS", true}, {"000001.CS", true}, {"600519.CS", true}, {"600087.CS", true}}},
                       {20190116, {{"600087.CS", false}}}}));
    all.indexInfos.push_back(setHistory(
        "MI.SET",
        {{20181203, {{"RBZ0.CF", true}, {"RBZ1.CF", true}, {"IFZ0.CF", true}, {"IFM1.CF", true}, {"CUZ0.CF", true}}}}));
    return all;
}

algo::ExchangeRate exchangeRate(int32_t date, int32_t pair, double rate) {
    algo::ExchangeRate record;
    record.date = date;
    // The rate type is 1 for every record.
    record.type = 1;
    record.currencyExchange = pair;
    record.rate = rate;
    return record;
}

algo::DataBase baseData() {
    algo::DataBase base;
    base.marketSessions = sessions();
    base.tradingDays = calendar();
    for (const Listing& listing : kListings) {
        base.refDatas.push_back(refDataOf(listing));
    }
    base.exFactors = {exFactor("600000.CS", 20190115, 1.1), exFactor("000001.CS", 20181212, 1.05)};
    base.factors = factors();
    base.constIndex = sets();
    base.versions = {{"BAR", kBarVersion}};
    // 600087.CS is flagged from kFirstDay on, with no later change.
    base.stFlags = {{"600087.CS", {{kFirstDay, true}}}};
    // Every stock starts unsuspended at kFirstDay, so tradesOn finds a flag for every CS date from
    // then on; the lines below add the changes.
    for (const std::string& symbol : stockSymbols()) {
        base.suspendFlags[symbol] = {{kFirstDay, false}};
    }
    // 000001.CS is suspended from 20190110 until the flag turns false on 20190114, so it misses
    // 20190110 and 20190111.
    base.suspendFlags["000001.CS"][20190110] = true;
    base.suspendFlags["000001.CS"][20190114] = false;
    base.suspendFlags["600087.CS"][20190116] = true;
    base.exchangeRates = {exchangeRate(20181203, kUsdToCny, 6.8852), exchangeRate(20190102, kUsdToCny, 6.8632),
                          exchangeRate(20190102, kHkdToCny, 0.8768), exchangeRate(20190201, kUsdToCny, 6.7025)};
    return base;
}

// The listing must be listed and not past its last trade date; then the latest suspend flag at or
// before the date decides. For 000001.CS on 20190111, upper_bound finds 20190114, the entry before
// it is 20190110 = true, so it does not trade. A date before the first flag, or a symbol with no
// flags, counts as trading.
bool tradesOn(const algo::DataBase& base, const Listing& listing, int32_t date) {
    if (date < listing.listDate || (listing.lastTradeDate != 0 && date > listing.lastTradeDate)) return false;
    const auto flags = base.suspendFlags.find(listing.symbol);
    if (flags == base.suspendFlags.end()) return true;
    const auto after = flags->second.upper_bound(date);
    return after == flags->second.begin() || !std::prev(after)->second;
}

// Each cell helper fills one value of one kind and leaves the other value lists empty.
algo::FieldValue cell(double value) {
    algo::FieldValue result;
    result.doubleValues = {value};
    return result;
}

algo::FieldValue intCell(int32_t value) {
    algo::FieldValue result;
    result.intValues = {value};
    return result;
}

algo::FieldValue textCell(const std::string& value) {
    algo::FieldValue result;
    result.stringValues = {value};
    return result;
}

// Rank is always 1 and the ratio reuses dailyValue of top_holders, so a test can recompute the
// row.
algo::FieldFrame topHolderRow(const std::string& symbol, int32_t date) {
    algo::FieldFrame row;
    row.tradeDate = date;
    row.values = {textCell("holder of " + symbol), cell(dailyValue("top_holders", symbol, date)), intCell(1)};
    return row;
}

algo::SymbolData reported(double value, int32_t reportDate) {
    algo::SymbolData data;
    data.value = value;
    data.reportDate = reportDate;
    return data;
}

// With b = dailyValue(field, symbol, 20180930) * 1000, the 20181030 entry reports b for 20180930.
// The 20190125 entry restates that report as b + 1 and adds 1.5 * b for 20181231.
algo::SymbolField seasonRecord(const std::string& field, const std::string& symbol) {
    const double base = dailyValue(field, symbol, 20180930) * 1000.0;
    algo::SymbolFieldValue autumn;
    autumn.tradeDate = 20181030;
    autumn.data = {reported(base, 20180930)};
    algo::SymbolFieldValue winter;
    winter.tradeDate = 20190125;
    winter.data = {reported(base + 1.0, 20180930), reported(base * 1.5, 20181231)};
    algo::SymbolField record;
    record.updateTime = kSeasonUpdateTime;
    record.values = {autumn, winter};
    return record;
}

// One row dated 20181220, with cash from dailyValue of dividend at that date and exDate 20181228,
// described by the same columns as the field definition.
algo::TableField dividendTable(const std::string& symbol) {
    algo::FieldFrame row;
    row.tradeDate = 20181220;
    row.values = {cell(dailyValue("dividend", symbol, 20181220)), intCell(20181228)};
    algo::TableField table;
    table.updateTime = kSeasonUpdateTime;
    table.fieldInfo = dividendColumns();
    table.frames = {row};
    return table;
}

}  // namespace

// The seed folds the characters of "field/symbol" modulo 1000, giving 0.0 to 99.9 after dividing
// by 10. The date adds its last four digits over 100, so 20190115 adds 1.15. The result does not
// depend on whether any data exists for that day.
double dailyValue(const std::string& field, const std::string& symbol, int32_t date) {
    int64_t seed = 0;
    for (const char c : field + "/" + symbol) {
        seed = (seed * 31 + static_cast<unsigned char>(c)) % 1000;
    }
    return static_cast<double>(seed) / 10.0 + static_cast<double>(date % 10000) / 100.0;
}

// Filters on market name, so the SET and PRD rows and the futures are left out.
std::vector<std::string> stockSymbols() {
    std::vector<std::string> symbols;
    for (const Listing& listing : kListings) {
        if (std::string(listing.marketName) == "CS") symbols.push_back(listing.symbol);
    }
    return symbols;
}

}  // namespace fixture

// For each field, only listings whose market name equals the field's single market take part, so
// SET and PRD rows never get values. Season kinds get one record per listing regardless of dates.
// Daily kinds get an entry for each trading day of the market on which tradesOn holds, and
// top_holders skips 600519.CS.
FixtureData FixtureData::standard() {
    FixtureData data;
    data.baseVersion = fixture::kBaseVersion;
    data.base = fixture::baseData();
    for (const algo::Factor& factor : data.base.factors) {
        const std::string market = factor.markets.front();
        for (const fixture::Listing& listing : fixture::kListings) {
            if (listing.marketName != market) continue;
            if (factor.type == fixture::kSeasonFieldKind) {
                data.seasonFields[factor.name][listing.symbol] = fixture::seasonRecord(factor.name, listing.symbol);
            } else if (factor.type == fixture::kSeasonTableFieldKind) {
                data.seasonTables[factor.name][listing.symbol] = fixture::dividendTable(listing.symbol);
            }
            // Season kinds also enter this loop but match neither branch.
            for (const int32_t date : data.tradingDays(market)) {
                if (!fixture::tradesOn(data.base, listing, date)) continue;
                if (factor.type == fixture::kDailyFieldKind) {
                    data.dailyValues[factor.name][date][listing.symbol] =
                        fixture::dailyValue(factor.name, listing.symbol, date);
                } else if (factor.type == fixture::kDailyTableFieldKind && std::string(listing.symbol) != "600519.CS") {
                    data.dailyTableRows[factor.name][date][listing.symbol] =
                        fixture::topHolderRow(listing.symbol, date);
                }
            }
        }
    }
    return data;
}

// encodedBase feeds compressedBase, which feeds baseRspBin, so a change to base shows in all
// three.
std::string FixtureData::encodedBase() const { return ryn::objToBin(base); }

std::string FixtureData::compressedBase() const { return compressBytes(encodedBase()); }

algo::DataBaseRspBin FixtureData::baseRspBin() const {
    algo::DataBaseRspBin record;
    record.version = baseVersion;
    record.buf = compressedBase();
    return record;
}

// Each store takes its slice of base; field definitions, sets, versions and exchange rates stay
// out.
void FixtureData::loadStores() const {
    ryn::MarketSessionManager::getInstance()->setData(base.marketSessions, base.tradingDays);
    ryn::ExFactorUtil::getInstance()->setData(base.exFactors, base.stFlags, base.suspendFlags);
    ryn::RefDataManager::getInstance()->setRefData(base.refDatas);
}

// Only the reference data loses the symbol; sets, flags and field values still name it.
FixtureData FixtureData::withoutRefData(const std::string& symbol) const {
    FixtureData data = *this;
    auto& records = data.base.refDatas;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const algo::RefData& record) { return record.symbol == symbol; }),
                  records.end());
    return data;
}

// A std::set drops days listed twice and sorts them. Only days with tradeFlag 1 count, and the
// date text is parsed with stoi.
std::vector<int32_t> FixtureData::tradingDays(const std::string& market) const {
    std::set<int32_t> days;
    for (const algo::TradingDay& day : base.tradingDays) {
        if (day.tradeMarket == market && day.tradeFlag == 1) days.insert(std::stoi(day.date));
    }
    return std::vector<int32_t>(days.begin(), days.end());
}

// Returns the first match by name.
algo::Factor FixtureData::factor(const std::string& name) const {
    for (const algo::Factor& factor : base.factors) {
        if (factor.name == name) return factor;
    }
    return algo::Factor();
}

// An empty input skips the compressor and gives an empty block.
std::string compressBytes(const std::string& bytes) {
    std::string block;
    if (!bytes.empty()) ryn::CompressUtil::lz4Compress(bytes.data(), bytes.size(), block);
    return block;
}

}  // namespace kolvex3test
