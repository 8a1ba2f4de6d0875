#include "wrapper_python/StrategyBase.h"

#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "wrapper_python/NotBuilt.h"

namespace API2Py {

int32_t StrategyBase::init(const std::string&, const std::string&) { notBuilt("StrategyBase.init"); }

int32_t StrategyBase::initOld(const std::string&) { notBuilt("StrategyBase.initOld"); }

int32_t StrategyBase::waitForShutDown() { notBuilt("StrategyBase.waitForShutDown"); }

// Each replacement happens only where an instance exists; holders of the old ones keep them
// until they let go.
void StrategyBase::cleanState() {
    ryn::StaticConfigManager::resetInstance();
    ryn::DataManager::resetInstance();
}

void StrategyBase::doterminate(bool) { notBuilt("StrategyBase.doterminate"); }

void StrategyBase::regAnalyzerCpp(const std::string&, const std::string&, const boost::python::object&,
                                  const boost::python::object&) {
    notBuilt("StrategyBase.regAnalyzerCpp");
}

void StrategyBase::initApi(const std::string&, const boost::python::object&) { notBuilt("StrategyBase.initApi"); }

}  // namespace API2Py
