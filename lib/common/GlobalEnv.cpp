#include "common/GlobalEnv.h"

#include "common/StrategyException.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/TC_LoggerThreadGroup.h"
#include "util/platform/PathJoin.h"

namespace ryn {

void GlobalEnv::initLog(bool console, const std::string& directory) {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (logInitialised_) return;
    setupLog(console, directory);
    logInitialised_ = true;
}

void GlobalEnv::setupLog(bool /*console*/, const std::string& directory) {
    sdkzif::TC_LoggerThreadGroup& flushThread = sdkzif::globalLoggerThreadGroup();
    sdkzif::TC_DefaultLogger& logger = sdkzif::globalLogger();
    flushThread.start();
    // From here on lines are queued; until the roll has its path the flush thread writes them to
    // standard output.
    logger.getRoll()->attachThreadGroup(&flushThread);
    // The code comes from the failing level itself: errno after the whole walk may describe a
    // later call (a file in the way left "File exists" where "Not a directory" was the reason).
    if (const int32_t systemCode = sdkzif::TC_FileUtil::makeDirsErrorCode(directory)) {
        throw StrategyException(" mkdir failed!" + directory, systemCode);
    }
    logger.getRoll()->init(sdkzif::joinPath(directory, LOG_FILE_BASE_NAME), LOG_FILE_TIME_FORMAT, true, "_");
    logger.modFlag(sdkzif::TC_DefaultLogger::HAS_LEVEL);
}

int GlobalEnv::setLogLevel(const std::string& levelName) {
    return sdkzif::globalLogger().setLogLevel(levelName);
}

void GlobalEnv::stopLog() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    sdkzif::globalLoggerThreadGroup().stop();
    sdkzif::globalLogger().getRoll()->closeFile();
    logInitialised_ = false;
}

}  // namespace ryn
