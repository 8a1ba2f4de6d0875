/*
 * Picks a run's server node, then chooses the external or internal form of each of its addresses
 * on its own.
 */
#include "strategy/engine/ServerNodeChoice.h"

namespace ryn {

namespace {

// Returns a reference to one of its arguments, which the caller copies at once.
const std::string& externalUnlessForced(const std::string& external, const std::string& internal,
                                        bool forceIntranet) {
    return !external.empty() && !forceIntranet ? external : internal;
}

}  // namespace

algo::NodeConfig selectServerNode(const algo::UserRouter& router, bool backTest, bool realRun) {
    if (backTest) return router.btNode;
    return realRun ? router.runRealNode : router.runNode;
}

ServerEndpoints chooseServerEndpoints(const algo::NodeConfig& node, bool forceIntranet) {
    ServerEndpoints endpoints;
    // Host and port follow the same exHost test, so an external host is never paired with an
    // internal port.
    const bool external = !node.exHost.empty() && !forceIntranet;
    endpoints.strategyHost = external ? node.exHost : node.host;
    endpoints.strategyPort = external ? node.exPort : node.port;
    endpoints.barEndPoint = externalUnlessForced(node.exBarEndPoint, node.barEndPoint, forceIntranet);
    endpoints.dataEndPoint = externalUnlessForced(node.exDataEndPoint, node.dataEndPoint, forceIntranet);
    return endpoints;
}

}  // namespace ryn
