#pragma once
// The values that a configuration text sets (see the key table of
// StaticConfigManager::parseConfigJson), apart from the run parameters. The document keeps them as
// its public members; a parse fills a copy and stores it whole once the entire text has been read.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace ryn {

struct ConfigurationValues {
    // The smallest wait limit of synchronous data requests, in milliseconds.
    static constexpr int32_t MIN_TIME_OUT_MS = 15000;

    // Stores the id and derives the run kind from its last two characters ("BI" back-test, "SR"
    // live on the real-run node). The id must have at least two characters.
    void setInstanceId(const std::string& id);

    std::string instanceId;         // "instance_id"; also the strategy id of requests
    bool backTest = true;           // the instance id ends with "BI" (a fresh document: true)
    bool realRun = false;           // the instance id ends with "SR": use the real-run node
    std::string logLevel;           // "loglevel", upper-cased
    std::string logDir;             // <configuration directory>/logs/
    bool console = false;           // "console", handed to the log set-up
    std::string host;               // "host": login server
    int32_t port = 0;               // "port"
    std::string barHost;            // "bar_host": overrides the node's bar endpoint when set
    int32_t barPort = 0;            // "bar_port"
    std::string dataHost;           // "data_host": overrides the node's data endpoint when set
    int32_t dataPort = 0;           // "data_port"
    std::string dataDir;            // <configuration directory>/data/: root of the local caches
    std::string confDir;            // the configuration directory as given
    std::string user;               // "user"
    std::string passwd;             // "passwd": never shown in the clear
    std::string token;              // "token": never shown in the clear
    std::string passwordSalt = "kormest";  // "password_salt": appended in the login digest
    std::unordered_map<std::string, std::string> strategies;  // "strategies": name -> strategy
    bool forceBeforeMarketOpen = false;  // "force_before_market_open"
    bool forceIntranet = false;          // "force_intranet": use the node's internal addresses
    int32_t timeOut = MIN_TIME_OUT_MS;   // "time_out", ms, never below MIN_TIME_OUT_MS
    std::string dailyCloseTimeText;      // "force_daily_close_time" as written
    int64_t dailyCloseTime = 0;          // its seconds after midnight; 0: use the session's
    int32_t socketRetryInterval = 3000;  // "socket_retry_interval", ms; only positive values
    int32_t fetchDataRetryCount = 60;    // "fetch_data_retry_count"; only positive values
    int32_t reconnectEveryTries = 5;     // fixed: failed fetches between forced reconnects
};

}  // namespace ryn
