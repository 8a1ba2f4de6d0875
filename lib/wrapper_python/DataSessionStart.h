#pragma once
// The start of a stand-alone data session: log in, choose the data-host and bar-host endpoints of
// the back-test node, connect both clients in back-test mode and bring the local stores up to
// date, so that the data queries of DataApiBase work without a running strategy.
#include <cstdint>
#include <string>
#include <vector>

namespace ryn {
namespace data {

struct SessionRequest {
    std::string dataDirectory;
    std::string user;
    std::string password;
    std::string loginHost;
    int32_t loginPort = 0;
    std::string dataEndpoint;  // empty: the node's
    std::vector<std::string> symbolSets;
    std::vector<std::string> symbols;
    std::vector<std::string> fieldNames;
    std::string token;
    bool intranet = false;
};

// Does nothing while a session is started. Throws StrategyException for a data directory that
// cannot be made ("create data directory failed!dir=<directory> :<the system's reason>"), before
// anything starts; and, after releasing what was started, for a refused login
// ("login failed!user=<user>"), too many fields for the user, or a failing rebuild of the stores.
void initialize(const SessionRequest& request);
// Releases the session's services (once) and ends the session.
void release();
bool isSessionStarted();

}  // namespace data
}  // namespace ryn
