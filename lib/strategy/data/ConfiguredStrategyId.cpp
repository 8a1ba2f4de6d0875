/*
 * Reads the id from a copy of the configuration singleton's static configuration.
 */
#include "strategy/data/ConfiguredStrategyId.h"

#include "strategy/config/StaticConfigManager.h"

namespace ryn {

std::string configuredStrategyId() { return StaticConfigManager::getInstance()->getStaticConf().id; }

}  // namespace ryn
