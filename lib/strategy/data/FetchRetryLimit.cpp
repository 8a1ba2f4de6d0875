/*
 * Compares a count of failed attempts with the configured retry count.
 */
#include "strategy/data/FetchRetryLimit.h"

#include "strategy/config/StaticConfigManager.h"

namespace ryn {

bool fetchRetriesUsedUp(int32_t failedAttempts) {
    // With a retry count of 2, attempts 1 and 2 leave retries, and attempt 3 uses them up.
    return failedAttempts > StaticConfigManager::getInstance()->fetchDataRetryCount;
}

}  // namespace ryn
