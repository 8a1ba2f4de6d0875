// Symbol checks against the reference data, the field-market test, and the expansion of an
// appointed contract code into the contracts it names at a date.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"

namespace ryn {

namespace {

const std::set<std::string> kContinuousCodes = {"Z0", "Z1", "M0", "M1", "M3", "M6"};
const std::set<std::string> kDeliveryMonthCodes = {"Y1", "Y2", "Y3", "Y4", "Y5", "Y6",
                                                   "Y7", "Y8", "Y9", "Y10", "Y11", "Y12"};
constexpr const char* kContinuousSet = "MI.SET";
constexpr std::size_t kProductSuffixLength = 4;  // ".PRD"

// Only a return of 0 counts as found.
bool lookUp(const std::string& symbol, algo::RefData& record) {
    return RefDataManager::getInstance()->getRefData(symbol, record) == 0;
}

}  // namespace

algo::RefData DataProxy::checkSymbol(const std::string& symbol) const {
    algo::RefData record;
    if (!lookUp(symbol, record)) throw StrategyException("symbol not exist: '" + symbol + "'");
    return record;
}

// Stops with the exception of the first unknown symbol.
void DataProxy::checkSymbols(const std::set<std::string>& symbols) const {
    for (const std::string& symbol : symbols) checkSymbol(symbol);
}

algo::RefData DataProxy::checkSymbolValid(const std::string& symbol) const {
    algo::RefData record;
    // A known symbol whose lot size is zero or negative is rejected like an unknown one.
    if (!lookUp(symbol, record) || !(record.lotSize > 0)) throw StrategyException("Invalid Symbol: '" + symbol + "'");
    return record;
}

bool DataProxy::isFieldSupportSymbol(const std::string& symbol, const std::string& field) const {
    // An unknown symbol throws here instead of giving false.
    return FactorManager::getInstance()->isFieldSupportMarket(checkSymbol(symbol).marketName, field);
}

bool DataProxy::isSymbolSet(const std::string& symbol) {
    static const std::string suffix = ".SET";
    // A case-sensitive suffix test: "ABC.SET" and ".SET" itself both match, "abc.set" does not.
    return symbol.size() >= suffix.size() && symbol.compare(symbol.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> DataProxy::getAppointedSymbols(const std::string& code, int32_t date) {
    std::vector<std::string> contracts;
    // Continuous codes resolve through the members of the continuous set at the date, with exits
    // applied (includeAll false).
    if (kContinuousCodes.count(code) != 0) {
        std::map<std::string, std::vector<std::string>> sets;
        getTradingCodes(std::set<std::string>{kContinuousSet}, date, sets, false);
        for (const auto& [set, members] : sets) {
            for (const std::string& member : members) {
                // A substring match anywhere in the member name, not only at its end.
                if (member.find(code) != std::string::npos) contracts.push_back(member);
            }
        }
        return contracts;
    }
    // Any code that is neither continuous nor a delivery month throws.
    if (kDeliveryMonthCodes.count(code) == 0) {
        throw StrategyException("appointed contract set not exist: '" + code + "'");
    }
    // The month is padded to two digits: "Y3" gives "03", "Y12" gives "12".
    std::string month = code.substr(1);
    if (month.size() == 1) month = "0" + month;
    // The two-digit year of a yyyymmdd date: 20240115 gives 24.
    const int32_t year = (date / 10000) % 100;
    for (const algo::RefData& product : getProducts()) {
        // Product symbols no longer than the four-character suffix are skipped; "ABC.PRD" yields
        // the code "ABC".
        if (product.symbol.size() <= kProductSuffixLength) continue;
        const std::string productCode = product.symbol.substr(0, product.symbol.size() - kProductSuffixLength);
        algo::RefData contract;
        const std::string thisYear = productCode + std::to_string(year) + month + ".CF";
        // For product "ABC", date 20240115 and "Y3", this tries "ABC2403.CF" and takes it while
        // its last trade date is not yet past.
        if (lookUp(thisYear, contract) && contract.lastTradeDate >= date) {
            contracts.push_back(thisYear);
            continue;
        }
        const std::string nextYear = productCode + std::to_string(year + 1) + month + ".CF";
        // Otherwise the next year's "ABC2503.CF" is taken, but only if it is already listed at the
        // date and not past its last trade date.
        if (lookUp(nextYear, contract) && contract.lastTradeDate >= date && contract.listDate <= date) {
            contracts.push_back(nextYear);
        }
    }
    return contracts;
}

}  // namespace ryn
