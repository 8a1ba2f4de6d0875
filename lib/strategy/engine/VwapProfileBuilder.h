#pragma once
// Builds the volume profiles of a trade date from the local K-bar cache: for each symbol, the
// average bar volume per time of day over the previous trade days, each slot placed on the
// trade date. Only the cache is read (no network), through one reader that lives as long as the
// builder.
#include <cstdint>
#include <string>
#include <vector>

#include "records/AlgoParam.h"
#include "records/algo/KBar.h"
#include "strategy/engine/AlgoParamRules.h"
#include "strategy/engine/TimeVolume.h"
#include "strategy/store/KBarSqliteProxy.h"

namespace ryn {

class VwapProfileBuilder {
public:
    // Reads the bars of param.time_span seconds in the cache under `barDataPath`.
    VwapProfileBuilder(const std::string& barDataPath, bool backTest, const AlgoParam& param, int32_t tradeDate);

    // Adds to `profiles` the bars of the market's symbols over up to avg_count trade days of the
    // market before the trade date whose time of day is not after end_time. A day without a cache
    // file is skipped; a group that does not read (KBarGroupCheck::readGroup: not whole, or bars
    // out of order) is skipped with an ERROR line; any other read failure throws
    // StrategyException "The algr calc volume failed!read bar data fail!".
    void addMarket(const std::string& market, const std::vector<std::string>& symbols, VolumeProfiles& profiles);

private:
    std::vector<int32_t> previousTradeDays(const std::string& market) const;
    void addDay(int32_t day, const std::vector<std::string>& symbols, VolumeProfiles& profiles);
    void addGroup(int32_t day, const std::string& symbol, const std::string& blob, VolumeProfiles& profiles) const;
    void addBar(const std::string& symbol, const algo::KBar& bar, VolumeProfiles& profiles) const;

    KBarSqliteProxy reader_;
    AlgoParam param_;
    AlgoSlotBars slotBars_;
    int32_t tradeDate_;
    std::string tradeDateText_;
};

}  // namespace ryn
