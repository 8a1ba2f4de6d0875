#pragma once
// Which server node a run uses and which of its addresses: the login's router names four nodes;
// a back-test runs on the back-test node, a live run on the real-run node when its instance id
// asks for it and on the run node otherwise. Each address has an external form, used unless it
// is empty or the configuration forces the internal network.
#include <cstdint>
#include <string>

#include "records/algo/NodeConfig.h"
#include "records/algo/UserRouter.h"

namespace ryn {

struct ServerEndpoints {
    std::string strategyHost;
    int32_t strategyPort = 0;
    std::string barEndPoint;
    std::string dataEndPoint;
};

// The router's "btNode" in a back-test, else "runRealNode" for a real run, else "runNode".
algo::NodeConfig selectServerNode(const algo::UserRouter& router, bool backTest, bool realRun);

// The node's strategy-server address and its bar and data endpoints, each chosen on its own.
ServerEndpoints chooseServerEndpoints(const algo::NodeConfig& node, bool forceIntranet);

}  // namespace ryn
