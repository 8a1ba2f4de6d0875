// Algorithmic (VWAP) orders: a target position reached over the trading day in slices, each
// slice the next time slot's share of the typical volume still to come. The profile of typical
// volumes is built once per match trade date from the previous days in the local bar cache; the
// slices are cut at every bar of the order's symbol. Everything runs on the interpreter's thread.
#include <sstream>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "common/DoubleCompare.h"
#include "common/StrategyException.h"
#include "records/TradingEnums.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/AlgoParamRules.h"
#include "strategy/engine/AlgoTexts.h"
#include "strategy/engine/StrategyProxy.h"
#include "strategy/engine/VwapProfileBuilder.h"
#include "strategy/engine/VwapSlice.h"
#include "util/TC_Logger.h"

namespace ryn {

void StrategyProxy::targetPositionAlgo(const std::string&, const std::string& algorithm, const std::string& symbol,
                                       double qty, int32_t side) {
    if (algorithm != "vwap") {
        const char* text = "The algr only support vwap algorithm!";
        KLOG_ERROR(text);
        throw StrategyException(text);
    }
    if (isAlgoOn()) {
        setAlgoOrder(Clock::getInstance()->getNowMs(), symbol, qty, side);
        return;
    }
    targetPosition(symbol, qty, 0, side, TIF_IMMEDIATE_OR_CANCEL, "", "", 0);
}

void StrategyProxy::setAlgoOrder(int64_t beginTimeMs, const std::string& symbol, double targetQty, int32_t side) {
    requireFinite("qty", targetQty);
    requireFocusedOrHeld(symbol);
    AlgoOrder order;
    order.symbol = symbol;
    order.beginTime = beginTimeMs;
    order.targetQty = targetQty;
    order.side = side;
    _algoOrders[symbol] = order;
    KLOG_INFO("set algr order:" << algoOrderText(order) << "|total size=" << _algoOrders.size());
}

void StrategyProxy::setAlgoParam(const std::string&, bool on, int32_t timeSpan, int32_t avgCount,
                                 const std::string& endTime) {
    AlgoParam requested;
    requested.on = on;
    requested.time_span = timeSpan;
    requested.avg_count = avgCount;
    requested.end_time = endTime;
    const AlgoParam checked =
        checkedAlgoParam(requested, isBackTest(), DataManager::getMatchBarInterval(), analyzerCount());
    StaticConfigManager::getInstance()->setAlgoParam(checked);
    KLOG_INFO("set algo param!" << algoParamText(checked));
    if (!checked.on) return;
    // The data preparation then keeps avg_count days of the slot bars in the local cache.
    const AlgoSlotBars slotBars = slotBarsOf(checked.time_span);
    DataManager::getInstance()->addBarInterval(slotBars.barType, slotBars.interval, checked.avg_count);
}

size_t StrategyProxy::analyzerCount() const {
    std::lock_guard<std::mutex> lock(_groupMutex);
    return _groupModes.size();
}

void StrategyProxy::calcAlgoData(int32_t tradeDate) {
    if (!isAlgoOn()) return;
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    std::map<std::string, std::vector<std::string>> symbolsByMarket;
    for (const std::string& symbol : dataManager->getAllFocusAndPositionSymbols()) {
        symbolsByMarket[dataManager->checkSymbol(symbol).tradeMarket].push_back(symbol);
    }
    const std::shared_ptr<StaticConfigManager> config = StaticConfigManager::getInstance();
    VwapProfileBuilder builder(config->getBarDataPath(), isBackTest(), config->getAlgoParam(), tradeDate);
    for (const auto& [market, symbols] : symbolsByMarket) {
        builder.addMarket(market, symbols, _symbols2TimeVolume);
    }
    logVolumeProfiles();
}

void StrategyProxy::logVolumeProfiles() const {
    KLOG_INFO("_symbols2TimeVolume size=" << _symbols2TimeVolume.size());
    for (const auto& [symbol, profile] : _symbols2TimeVolume) {
        for (const auto& entry : profile) {
            KLOG_INFO(symbol << "|" << timeVolumeText(entry.second));
        }
    }
}

void StrategyProxy::checkAlgoOrder(const algo::KBar& bar) {
    if (!isAlgoOn()) return;
    const auto order = _algoOrders.find(bar.symbol);
    if (order == _algoOrders.end()) return;
    const auto profile = _symbols2TimeVolume.find(bar.symbol);
    if (profile == _symbols2TimeVolume.end()) {
        KLOG_ERROR("no time volume found! symbol=" << bar.symbol);
        return;
    }
    sendAlgoSlice(order->second, profile->second);
}

// Every check starts from the current position, so a slice that was not (or only partly)
// filled is made up by the next ones, and the last slot takes the whole difference.
void StrategyProxy::sendAlgoSlice(AlgoOrder& order, const VolumeProfile& profile) {
    const int64_t now = Clock::getInstance()->getNowMs();
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    const double curQty = dataManager->getSymbolPosition(order.symbol, order.side).posQty;
    order.diffQty = order.targetQty - curQty;
    if (isZero(order.diffQty)) return;
    KLOG_INFO("last algr not match !ao=" << algoOrderText(order) << "|currentPosition qty=" << curQty);
    order.lastOrderTime = 0;
    order.lastOrderQty = 0;
    const RemainingSlots remaining = remainingSlotsAfter(profile, now);
    if (!remaining.any || isZero(remaining.totalVolume)) {
        KLOG_INFO("time section end!" << DateUtil::msToStamp(now) << "|totalVolume=" << remaining.totalVolume);
        return;
    }
    const double rate = remaining.firstVolume / remaining.totalVolume;
    const double needQty = sliceQty(dataManager->checkSymbol(order.symbol).tradeMarket, order.diffQty, rate);
    const double orderQty = needQty + curQty;
    std::ostringstream remark;
    remark << "algorithm order!symbol=" << order.symbol << "|curQty=" << curQty << "|total targetQty="
           << order.targetQty << "|diffQty=" << order.diffQty << "|rate=" << rate << "|needQty=" << needQty
           << "|orderQty=" << orderQty;
    KLOG_INFO(remark.str());
    order.lastOrderTime = now;
    order.lastOrderQty = needQty;
    order.lastPosQty = curQty;
    targetPosition(order.symbol, orderQty, 0, order.side, TIF_IMMEDIATE_OR_CANCEL, remark.str(), "", 0);
}

}  // namespace ryn
