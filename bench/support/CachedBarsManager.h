#pragma once
// A data manager in a live run's configuration whose bar-host client reads a K-bar cache that
// already holds every day a benchmark asks for: its bar host, a stand-in, is never asked. The
// process's data manager is reset when the object goes.
#include <memory>
#include <string>

#include "peers/EventPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"

namespace kolvex3bench {

class CachedBarsManager {
public:
    explicit CachedBarsManager(const std::string& cacheDir) {
        auto config = ryn::StaticConfigManager::getInstance();
        config->backTest = false;
        config->user = "bench";
        ryn::DataManager::resetInstance();
        manager_ = ryn::DataManager::getInstance();
        manager_->getSignalProxy().initSignalProxy("bench", "127.0.0.1", barHost_.port(), cacheDir);
    }
    ~CachedBarsManager() {
        manager_.reset();
        ryn::DataManager::resetInstance();
    }
    CachedBarsManager(const CachedBarsManager&) = delete;
    CachedBarsManager& operator=(const CachedBarsManager&) = delete;

    ryn::DataManager& manager() { return *manager_; }

private:
    kolvex3test::EventPeer barHost_;
    std::shared_ptr<ryn::DataManager> manager_;
};

}  // namespace kolvex3bench
