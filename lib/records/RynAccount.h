#pragma once
// A trading account (Python class "Account"); mirrors algo::Account. PnL has no Python
// property but is copied with the rest.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynAccount {
    std::string id;
    std::string market;
    std::string currency;
    double PnL = 0.0;
    double urLastPnL = 0.0;
    double allTimePnL = 0.0;
    double cashDeposited = 0.0;
    double cashAvailable = 0.0;
    double unitValue = 0.0;
    double margin = 0.0;
    double bonus = 0.0;
    double marketValue = 0.0;
    double totAssets = 0.0;
    double totalCommission = 0.0;
};

}  // namespace ryn
