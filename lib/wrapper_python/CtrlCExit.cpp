#include "wrapper_python/CtrlCExit.h"

#include <atomic>

#include "strategy/data/DataManager.h"
#include "util/platform/InterruptWatcher.h"
#include "wrapper_python/EngineAccess.h"

namespace API2Py {
namespace {

// Set by the first Ctrl-C of a run.
std::atomic<bool> ctrlCSeen{false};

// Made once and never destroyed: its thread may still be running while statics are destroyed
// at process exit.
sdkzif::platform::InterruptWatcher& watcher() {
    static sdkzif::platform::InterruptWatcher* const shared = new sdkzif::platform::InterruptWatcher();
    return *shared;
}

void onCtrlC() {
    if (!ctrlCSeen.exchange(true)) {
        engine()->exitStrategy(CTRL_C_EXIT_CODE, false);
        return;
    }
    // The person does not want to wait for the exit path's data calls: they end now, and the
    // run with them.
    ryn::DataManager::getInstance()->stopClientsForExit();
}

}  // namespace

void armCtrlCExit() {
    ctrlCSeen.store(false);
    watcher().arm(&onCtrlC);
}

void disarmCtrlCExit() {
    watcher().disarm();
    ctrlCSeen.store(false);
}

}  // namespace API2Py
