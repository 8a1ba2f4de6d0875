// The node a run uses and the addresses it takes from it.
#include "strategy/engine/ServerNodeChoice.h"

#include <gtest/gtest.h>

namespace kolvex3test {
namespace {

// Internal host, port and endpoints are fixed, so the cases differ only in their external values.
algo::NodeConfig node(const std::string& id, const std::string& exHost, const std::string& exBar,
                      const std::string& exData) {
    algo::NodeConfig made;
    made.id = id;
    made.host = "10.0.0.1";
    made.port = 1001;
    made.exHost = exHost;
    made.exPort = 2002;
    made.barEndPoint = "10.0.0.2:3003";
    made.dataEndPoint = "10.0.0.3:4004";
    made.exBarEndPoint = exBar;
    made.exDataEndPoint = exData;
    return made;
}

// A back-test takes btNode whatever the third argument is. Otherwise true picks runRealNode and
// false picks runNode, and webNode is picked in no case here.
TEST(ServerNodeChoice, TheRunKindPicksTheNode) {
    algo::UserRouter router;
    router.btNode.id = "bt";
    router.runNode.id = "run";
    router.runRealNode.id = "real";
    router.webNode.id = "web";
    EXPECT_EQ(ryn::selectServerNode(router, true, true).id, "bt");
    EXPECT_EQ(ryn::selectServerNode(router, true, false).id, "bt");
    EXPECT_EQ(ryn::selectServerNode(router, false, true).id, "real");
    EXPECT_EQ(ryn::selectServerNode(router, false, false).id, "run");
}

// Forcing internal takes every internal value even when external ones exist. Otherwise each
// address falls back on its own: with no external host, the internal host and port are used while
// an external bar endpoint still is. In every case the port follows the host it belongs to, 2002
// with the external host and 1001 with the internal one.
TEST(ServerNodeChoice, EachAddressIsExternalUnlessEmptyOrForcedInternal) {
    struct Case {
        algo::NodeConfig node;
        bool forceIntranet;
        std::string host;
        int32_t port;
        std::string bar;
        std::string data;
    };
    const Case cases[] = {
        {node("external", "1.2.3.4", "1.2.3.5:1", "1.2.3.6:2"), false, "1.2.3.4", 2002, "1.2.3.5:1", "1.2.3.6:2"},
        {node("forced", "1.2.3.4", "1.2.3.5:1", "1.2.3.6:2"), true, "10.0.0.1", 1001, "10.0.0.2:3003",
         "10.0.0.3:4004"},
        {node("no external host", "", "1.2.3.5:1", ""), false, "10.0.0.1", 1001, "1.2.3.5:1", "10.0.0.3:4004"},
        {node("no external endpoints", "1.2.3.4", "", ""), false, "1.2.3.4", 2002, "10.0.0.2:3003",
         "10.0.0.3:4004"},
    };
    for (const Case& each : cases) {
        const ryn::ServerEndpoints chosen = ryn::chooseServerEndpoints(each.node, each.forceIntranet);
        EXPECT_EQ(chosen.strategyHost, each.host) << each.node.id;
        EXPECT_EQ(chosen.strategyPort, each.port) << each.node.id;
        EXPECT_EQ(chosen.barEndPoint, each.bar) << each.node.id;
        EXPECT_EQ(chosen.dataEndPoint, each.data) << each.node.id;
    }
}

}  // namespace
}  // namespace kolvex3test
