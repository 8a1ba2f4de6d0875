/*
 * Forwards each lookup and the bulk load to the single IRefData store that the constructor
 * creates. The manager keeps no state of its own, so results and return codes are the store's.
 */
#include "refdata/RefDataManager.h"

namespace ryn {

// The store is made here and held for the manager's whole life, so no forwarder needs a null
// check.
RefDataManager::RefDataManager() : _refData(std::make_shared<IRefData>()) {}

RefDataManager::~RefDataManager() = default;

int RefDataManager::getRefData(const std::string& symbol, RynRefData& out) {
    return _refData->getRefData(symbol, out);
}

int RefDataManager::getRefData(const std::string& symbol, algo::RefData& out) {
    return _refData->getRefData(symbol, out);
}

bool RefDataManager::findRefData(const std::string& symbol, algo::RefData& out) {
    return _refData->findRefData(symbol, out);
}

std::vector<algo::RefData> RefDataManager::getRefDataByMarketName(const std::string& marketName) {
    return _refData->getRefDataByMarketName(marketName);
}

void RefDataManager::setRefData(const std::vector<algo::RefData>& refDatas) {
    _refData->setRefData(refDatas);
}

}  // namespace ryn
