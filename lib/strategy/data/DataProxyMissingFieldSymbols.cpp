// The symbols of a trade date that the local store still lacks for a daily field and that are
// worth asking the data host for: the field must cover the symbol's market, and the symbol must
// be listed that day (a symbol set always counts).
#include <set>
#include <sstream>

#include "common/ENO.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SymbolDayChecks.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

// The data host serves this symbol from its listing day on, whatever its reference data says.
constexpr const char* kLateListedSymbol = "601360.CS";
constexpr int32_t kLateListedSince = 20180228;

}  // namespace

std::vector<std::string> DataProxy::getSymbolsFieldNotInLocal(const std::vector<std::string>& symbols,
                                                              int32_t tradeDate, const std::string& field,
                                                              bool checkTradingDay) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    std::set<std::string> stored;
    const int read = storeLocked([&] { return _dataHelper.getDailyFieldSymbolInLocal(tradeDate, field, stored); });
    if (read == ENO_FILE_NOT_EXSIT) {
        KLOG_INFO("field file is not exsit!need to get all!tradeDate=" << tradeDate << "|field=" << field);
    } else if (read != 0) {
        KLOG_ERROR("getSymbolsFieldsInLocal failed! tradeDate=" << tradeDate << "|field=" << field << "|ret=" << read);
        return {};
    }

    std::vector<std::string> needed;
    int32_t skipped = 0;
    for (const std::string& symbol : symbols) {
        if (stored.count(symbol) != 0) continue;
        bool wanted = false;
        if (checkTradingDay) {
            wanted = isFieldSupportSymbol(symbol, field) && !SymbolDayChecks::isNotTradingDay(symbol, tradeDate) &&
                     (SymbolDayChecks::isListed(symbol, tradeDate) || isSymbolSet(symbol));
        } else if (symbol == kLateListedSymbol) {
            wanted = tradeDate >= kLateListedSince;
        } else {
            wanted = isFieldSupportSymbol(symbol, field) &&
                     (SymbolDayChecks::isListed(symbol, tradeDate) || isSymbolSet(symbol));
        }
        if (wanted) {
            needed.push_back(symbol);
        } else {
            ++skipped;
        }
    }

    std::ostringstream names;
    for (const std::string& symbol : needed) names << symbol << " ";
    KLOG_DEBUG("no local field!nolocal symbols=" << names.str() << "|poolsize=" << symbols.size()
                                                 << "|suspend count=" << skipped << "|tradeDate=" << tradeDate
                                                 << "|field=" << field
                                                 << "|elapse =" << sdkzif::TC_TimeUtil::nowMs() - startMs);
    return needed;
}

}  // namespace ryn
