#include "strategy/engine/VwapProfileBuilder.h"

#include <sstream>

#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/StrategyException.h"
#include "records/algo/KBarGroup.h"
#include "records/algo/KBarList.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/store/KBarGroupCheck.h"
#include "util/TC_Logger.h"

namespace ryn {

VwapProfileBuilder::VwapProfileBuilder(const std::string& barDataPath, bool backTest, const AlgoParam& param,
                                       int32_t tradeDate)
    : param_(param), slotBars_(slotBarsOf(param.time_span)), tradeDate_(tradeDate),
      tradeDateText_(std::to_string(tradeDate)) {
    reader_.init(barDataPath, backTest);
}

void VwapProfileBuilder::addMarket(const std::string& market, const std::vector<std::string>& symbols,
                                   VolumeProfiles& profiles) {
    const std::vector<int32_t> days = previousTradeDays(market);
    std::ostringstream dayTexts;
    for (const int32_t day : days) dayTexts << day << " ";
    KLOG_INFO("calc algr data!curTradeDate=" << tradeDate_ << "|preTradingDays=" << dayTexts.str());
    for (const int32_t day : days) addDay(day, symbols, profiles);
}

std::vector<int32_t> VwapProfileBuilder::previousTradeDays(const std::string& market) const {
    std::vector<int32_t> days;
    if (MarketSessionManager::getInstance()->getPrevTradingDay(market, tradeDate_, param_.avg_count, days) != 0) {
        days.clear();
    }
    return days;
}

void VwapProfileBuilder::addDay(int32_t day, const std::vector<std::string>& symbols, VolumeProfiles& profiles) {
    algo::KBarList stored;
    const int ret = reader_.loadTradeDayBarSet(day, slotBars_.barType, slotBars_.interval, symbols, stored);
    if (ret == ENO_FILE_NOT_EXSIT) {
        KLOG_INFO("read data from local no file!! tradeDate=" << day << "|barType=" << slotBars_.barType
                                                              << "|interval=" << slotBars_.interval << "|ret=" << ret);
        return;
    }
    if (ret != ENO_SUCC) {
        KLOG_ERROR("loadTradeDayBarSet failed! tradeDate=" << day << "|barType=" << slotBars_.barType
                                                           << "|interval=" << slotBars_.interval << "|ret=" << ret);
        throw StrategyException("The algr calc volume failed!read bar data fail!");
    }
    for (size_t index = 0; index < stored.binBuf.size() && index < stored.binBufKey.size(); ++index) {
        const std::string& symbol = stored.binBufKey[index];
        addGroup(day, symbol, stored.binBuf[index], profiles);
    }
}

void VwapProfileBuilder::addGroup(int32_t day, const std::string& symbol, const std::string& blob,
                                  VolumeProfiles& profiles) const {
    // Read as every other reader of a stored group reads it: whole, its bars in increasing
    // timeStop. A group read in part would give a short day, a doubled bar twice its volume.
    algo::KBarGroup group;
    int code = ENO_SUCC;
    const std::string fault = KBarGroupCheck::readGroup(blob, group, code);
    if (!fault.empty()) {
        KLOG_ERROR("kbar proxy uncompree failed!symbol=" << symbol << "|tradeDate=" << day << "|barType="
                                                         << slotBars_.barType << "|interval=" << slotBars_.interval);
        KLOG_ERROR("kbar group unreadable!symbol=" << symbol << "|tradeDate=" << day << "|" << fault);
        // Skipped as a missing day is: the profile reads the cache alone and fetches nothing.
        return;
    }
    for (const algo::KBar& bar : group.bars) addBar(symbol, bar, profiles);
}

// The slot is the bar's time of day on the trade date; end_time and the time of day are both
// six digits, so comparing the texts compares the times. A symbol gets a profile with its first
// entering bar.
void VwapProfileBuilder::addBar(const std::string& symbol, const algo::KBar& bar, VolumeProfiles& profiles) const {
    const std::string timeOfDay = DateUtil::msToTimeStr(bar.timeStop);
    if (param_.end_time.compare(timeOfDay) < 0) return;
    const int64_t slotTime = DateUtil::stampToMs(tradeDateText_ + "-" + timeOfDay + "-000");
    TimeVolume& slot = profiles[symbol][slotTime];
    slot.timeStop = slotTime;
    slot.addBar(bar.volume);
}

}  // namespace ryn
