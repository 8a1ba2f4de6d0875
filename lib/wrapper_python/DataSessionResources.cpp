#include "wrapper_python/DataSessionResources.h"

#include "common/GlobalEnv.h"
#include "strategy/data/DataManager.h"
#include "util/TC_TimeProvider.h"

namespace ryn {
namespace data {

void ResManager::arm() { _released.store(false); }

void ResManager::terminate() {
    if (_released.exchange(true)) {
        return;
    }
    DataManager::resetInstance();
    GlobalEnv::getInstance()->stopLog();
    sdkzif::TC_TimeProvider::getInstance()->terminate();
}

// The module's exit hook has normally released the session already; what is still running is
// stopped here, and a service that is gone by now is not an error at exit.
ResManager::~ResManager() {
    try {
        terminate();
    } catch (...) {
    }
}

}  // namespace data
}  // namespace ryn
