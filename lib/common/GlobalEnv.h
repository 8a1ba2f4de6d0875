#pragma once
// The process-wide logging environment: switches logging from its start state (every line written
// at once to standard output) to its working state (lines queued and written every 100 ms by the
// flush thread into one file per day), sets the level by name, and stops the flush thread.
// The switch can be made again after a stop, so a strategy run that follows a shutdown in the
// same process logs to its own directory.
#include <mutex>
#include <string>

#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class GlobalEnv
    : public sdkzif::TC_Singleton<GlobalEnv, sdkzif::CreateUsingNew, sdkzif::DefaultLifetime> {
public:
    // Base name of the log files: <directory>/algo.strategy_YYYYMMDD.log.
    static constexpr const char* LOG_FILE_BASE_NAME = "algo.strategy";
    static constexpr const char* LOG_FILE_TIME_FORMAT = "%Y%m%d";

    // Runs setupLog unless logging is already set up (and not stopped since). When setupLog
    // raises, nothing is marked and a later call tries again.
    void initLog(bool console, const std::string& directory);

    // The set-up itself: starts the flush thread, attaches the logger's roll to it, creates
    // `directory` with its parents, points the roll at the day's file there and adds the level
    // name to the line heads. Raises ryn::StrategyException (" mkdir failed!" + directory, errno)
    // when the directory cannot be made. `console` is accepted and not used.
    static void setupLog(bool console, const std::string& directory);

    // The global logger's level by name: 0, or -1 for a name that is not a level name.
    int setLogLevel(const std::string& levelName);

    // Writes the pending lines on the calling thread and ends the flush thread. Lines logged
    // afterwards are dropped until the next initLog.
    void stopLog();

private:
    friend class sdkzif::CreateUsingNew<GlobalEnv>;
    GlobalEnv() = default;
    ~GlobalEnv() override = default;

    std::mutex lifecycleMutex_;  // initLog and stopLog may come from different threads
    bool logInitialised_ = false;
};

}  // namespace ryn
