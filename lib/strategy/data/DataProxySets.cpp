// The members of symbol sets and continuous-contract sets at a date, replayed from the dated
// changes that came with the base data.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "strategy/data/DataProxy.h"

namespace ryn {

void DataProxy::getTradingCodes(const std::vector<std::string>& codes, int32_t tradeDate,
                                std::map<std::string, std::vector<std::string>>& result, bool includeAll) {
    // Turning the list into a set means a code listed twice is looked up once, and codes are
    // visited in sorted order.
    getTradingCodes(std::set<std::string>(codes.begin(), codes.end()), tradeDate, result, includeAll);
}

void DataProxy::getTradingCodes(const std::set<std::string>& codes, int32_t tradeDate,
                                std::map<std::string, std::vector<std::string>>& result, bool includeAll) {
    for (const std::string& code : codes) {
        // The lock is taken once per code and released between codes, so other fetches can run
        // between two lookups.
        std::lock_guard<std::mutex> lock(_fetchMutex);
        const auto found = _codeMap.find(code);
        if (found == _codeMap.end()) {
            // An unknown code throws, but sets already filled into result for earlier codes stay
            // there.
            throw StrategyException("continuous contract or constituent stocks not exist: '" + code + "'");
        }
        std::set<std::string> members;
        for (const auto& [date, changes] : found->second.tradeDateInfos) {
            // A tradeDate of zero replays every dated change; otherwise replay stops at the first
            // entry dated after tradeDate.
            if (tradeDate != 0 && date > tradeDate) break;
            for (const auto& [member, joins] : changes.symbols) {
                if (member.empty()) continue;
                // With includeAll every member named up to the date is kept and exits are ignored;
                // otherwise the latest change wins, so a member that joined and later left is
                // absent.
                if (includeAll || joins) {
                    members.insert(member);
                } else {
                    members.erase(member);
                }
            }
        }
        // A set left with no members adds no entry at all, not an empty vector; members come out
        // in sorted order.
        if (!members.empty()) result[code] = std::vector<std::string>(members.begin(), members.end());
    }
}

}  // namespace ryn
