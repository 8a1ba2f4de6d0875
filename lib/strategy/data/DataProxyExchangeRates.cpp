// Exchange rates of a date range from the base data that the local store keeps.
#include <algorithm>

#include "strategy/data/DataProxy.h"

namespace ryn {

std::map<int32_t, double> DataProxy::getExchangeRate(int32_t startDate, int32_t endDate, int32_t rateType,
                                                     int32_t currencyPair) {
    std::map<int32_t, double> result;
    storeLocked([&] {
        // The rates are in ascending date order.
        const std::vector<algo::ExchangeRate>& rates = _dataHelper.getExchangeRates();
        const auto first = std::lower_bound(rates.begin(), rates.end(), startDate,
                                            [](const algo::ExchangeRate& rate, int32_t date) { return rate.date < date; });
        const auto last = std::upper_bound(rates.begin(), rates.end(), endDate,
                                           [](int32_t date, const algo::ExchangeRate& rate) { return date < rate.date; });
        // A start after the end selects nothing.
        for (auto rate = first; rate < last; ++rate) {
            if (rate->type == rateType && rate->currencyExchange == currencyPair) result[rate->date] = rate->rate;
        }
        return 0;
    });
    return result;
}

}  // namespace ryn
