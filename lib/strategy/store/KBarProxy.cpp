// The base behaviour of the K-bar store interface and the read cache's retention per span.
#include "strategy/store/KBarProxy.h"

#include "common/ENO.h"
#include "strategy/store/KBarKey.h"

namespace ryn {

bool KBarProxy::init(const std::string& cacheDir, bool historyOnlyFlag) {
    historyOnly = historyOnlyFlag;
    return setCacheDir(cacheDir);
}

int KBarProxy::updateCurrentDayBar(const algo::KBar& /*bar*/, bool /*isFinal*/) { return ENO_DO_NOT_SUPPORT; }

int KBarProxy::saveBarList(int64_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                           const algo::KBarList& /*list*/, bool /*onlyToCache*/) {
    return ENO_DO_NOT_SUPPORT;
}

void KBarProxy::clearPending(int32_t /*tradeDate*/) {}

int KBarProxy::loadReverse(const algo::RefData& /*refData*/, int32_t /*barType*/, int32_t /*interval*/,
                           int64_t /*endTime*/, uint32_t /*count*/, algo::KBarList& /*out*/,
                           int32_t& /*unreadableDay*/) {
    return ENO_DO_NOT_SUPPORT;
}

int KBarProxy::loadTradeDayBarSet(int32_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                                  const std::vector<std::string>& /*symbols*/, algo::KBarList& /*out*/) {
    return ENO_DO_NOT_SUPPORT;
}

int KBarProxy::getSymbols(int64_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                          std::set<std::string>& /*out*/) {
    return ENO_DO_NOT_SUPPORT;
}

void KBarProxy::noteUnfetched(int32_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                              const std::vector<std::string>& /*symbols*/, int /*code*/) {}

void KBarProxy::noteFetched(int32_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                            const std::vector<std::string>& /*symbols*/) {}

void KBarProxy::dropUnreadable(int32_t /*tradeDate*/, int32_t /*barType*/, int32_t /*interval*/,
                               const std::string& /*symbol*/) {}

int KBarProxy::getCacheDays(int32_t barType, int32_t interval) const {
    const auto found = cacheDays.find(KBarSpan::seconds(barType, interval));
    if (found != cacheDays.end()) return found->second;
    return barType == KBarSpan::kDailyBarType ? kDefaultDailyCacheDays : kDefaultCacheDays;
}

}  // namespace ryn
