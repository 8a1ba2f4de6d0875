#pragma once
// The data-host client ready for field queries: connected, the base data loaded, the stock pool
// set, every field of the data set required and sorted by kind (the season caches filled), and
// the stand-alone data interface on, so that a query fetches what the local store lacks.
#include <string>
#include <vector>

#include "support/DataProxyFixture.h"

namespace kolvex3test {

class DataProxyFieldsFixture : public DataProxyFixture {
protected:
    void SetUp() override {
        DataProxyFixture::SetUp();
        connect();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        _owner.setPoolSymbols(fixture::stockSymbols());
        _owner.setDataInterfaceMode(true);
        _proxy->setRequireFields(kAllFields);
        ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
    }

    // Every field of the data set (open_interest is not required).
    const std::vector<std::string> kAllFields = {"pe", "turnover_rate", "net_profit", "revenue", "top_holders",
                                                 "dividend"};
};

}  // namespace kolvex3test
