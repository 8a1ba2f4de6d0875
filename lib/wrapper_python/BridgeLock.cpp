/*
 * A mutex that remembers which thread owns it, so a thread that already holds it throws instead of
 * deadlocking when it locks again.
 */
#include "wrapper_python/BridgeLock.h"

#include "common/StrategyException.h"

namespace ryn {

void BridgeLock::lock() {
    if (owner_.load() == std::this_thread::get_id()) {
        throw StrategyException("analyzers cannot be registered from inside a strategy callback");
    }
    mutex_.lock();
    owner_.store(std::this_thread::get_id());
}

void BridgeLock::unlock() {
    owner_.store(std::thread::id());
    mutex_.unlock();
}

}  // namespace ryn
