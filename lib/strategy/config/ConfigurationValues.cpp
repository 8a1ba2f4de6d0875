/*
 * Stores the id and sets both run flags from its final two characters; an id ending otherwise
 * clears both.
 */
#include "strategy/config/ConfigurationValues.h"

namespace ryn {

void ConfigurationValues::setInstanceId(const std::string& id) {
    instanceId = id;
    const std::string suffix = instanceId.size() >= 2 ? instanceId.substr(instanceId.size() - 2) : instanceId;
    backTest = suffix == "BI";
    realRun = suffix == "SR";
}

}  // namespace ryn
