#pragma once
// The parts of the process-wide configuration that the engine's bar tests change (the static
// configuration, the back-test parameters, the data directory and the daily close time), saved
// when made and put back by restore(), so that the next test of the binary starts from what
// this one found.
#include <cstdint>
#include <memory>
#include <string>

#include "records/algo/BackTestParam.h"
#include "records/algo/StrategyStaticConf.h"
#include "strategy/config/StaticConfigManager.h"

namespace kolvex3test {

class SavedRunConfiguration {
public:
    SavedRunConfiguration()
        : _config(ryn::StaticConfigManager::getInstance()),
          _staticConf(_config->getStaticConf()),
          _btParam(_config->getBtParam()),
          _dataDir(_config->dataDir),
          _dailyCloseTime(_config->dailyCloseTime) {}

    const algo::StrategyStaticConf& staticConf() const { return _staticConf; }

    void restore() const {
        _config->setStaticConf(_staticConf);
        _config->setBtParam(_btParam);
        _config->dataDir = _dataDir;
        _config->dailyCloseTime = _dailyCloseTime;
    }

private:
    const std::shared_ptr<ryn::StaticConfigManager> _config;
    const algo::StrategyStaticConf _staticConf;
    const algo::BackTestParam _btParam;
    const std::string _dataDir;
    const int64_t _dailyCloseTime;
};

}  // namespace kolvex3test
