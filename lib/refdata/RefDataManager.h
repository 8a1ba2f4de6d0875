#pragma once
// The process-wide reference-data store through which every caller looks up a symbol's static
// properties. Created on first use and never destroyed: the back-test preparation thread and the
// data clients may still read it while the process exits.
#include <memory>
#include <string>
#include <vector>

#include "refdata/IRefData.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class RefDataManager
    : public sdkzif::TC_Singleton<RefDataManager, sdkzif::CreateUsingNew, sdkzif::NeverDestroyLifetime> {
public:
    // Forwarders to the store (IRefData); there is deliberately none for updateRefData.
    int getRefData(const std::string& symbol, RynRefData& out);
    int getRefData(const std::string& symbol, algo::RefData& out);
    bool findRefData(const std::string& symbol, algo::RefData& out);
    std::vector<algo::RefData> getRefDataByMarketName(const std::string& marketName);
    void setRefData(const std::vector<algo::RefData>& refDatas);

private:
    friend class sdkzif::CreateUsingNew<RefDataManager>;
    RefDataManager();
    ~RefDataManager() override;

    std::shared_ptr<IRefData> _refData;
};

}  // namespace ryn
