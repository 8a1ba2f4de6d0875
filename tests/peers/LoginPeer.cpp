/*
 * Stands in for the login server on top of an event peer: a login request of id 123 is answered
 * with id 124, carrying a user router whose nodes point at local ports. The router sits behind a
 * mutex because the reply's filler runs on the peer's thread while tests replace the router from
 * their own. The setters swap the request's script between the router reply, a reply with a
 * failing result code and no reply at all, and the last one installed wins. The event peer keeps
 * the requests it receives, and they are decoded on demand.
 */
#include "peers/LoginPeer.h"

#include <chrono>
#include <future>
#include <memory>

namespace kolvex3test {

namespace {

constexpr int32_t kLoginReqId = 123;
constexpr int32_t kLoginRspId = 124;

// Internal and external hosts, ports and endpoints get the same values, so both addresses lead to
// the same loopback peers.
algo::NodeConfig node(const std::string& id, uint16_t strategyPort, const std::string& barEndPoint,
                      const std::string& dataEndPoint) {
    algo::NodeConfig made;
    made.id = id;
    made.name = id;
    made.host = "127.0.0.1";
    made.port = strategyPort;
    made.exHost = "127.0.0.1";
    made.exPort = strategyPort;
    made.barEndPoint = barEndPoint;
    made.dataEndPoint = dataEndPoint;
    made.exBarEndPoint = barEndPoint;
    made.exDataEndPoint = dataEndPoint;
    return made;
}

}  // namespace

// Starts with all ports 0 until setEndpoints names the real ones.
LoginPeer::LoginPeer() : _router(routerFor(0, 0, 0)) { installScript(); }

algo::UserRouter LoginPeer::routerFor(uint16_t strategyPort, uint16_t barPort, uint16_t dataPort) {
    const std::string barEndPoint = "127.0.0.1:" + std::to_string(barPort);
    const std::string dataEndPoint = "127.0.0.1:" + std::to_string(dataPort);
    algo::UserRouter router;
    router.user.id = kUserId;
    router.user.name = "tester";
    router.user.password = kReplyPassword;
    router.user.token = kReplyToken;
    router.user.maxFocusCount = kMaxFocusCount;
    router.user.maxFactorCount = kMaxFactorCount;
    router.btNode = node("bt", strategyPort, barEndPoint, dataEndPoint);
    router.runNode = node("run", strategyPort, barEndPoint, dataEndPoint);
    router.webNode = node("web", strategyPort, barEndPoint, dataEndPoint);
    router.runRealNode = node("real", strategyPort, barEndPoint, dataEndPoint);
    return router;
}

void LoginPeer::setEndpoints(uint16_t strategyPort, uint16_t barPort, uint16_t dataPort) {
    setRouter(routerFor(strategyPort, barPort, dataPort));
}

void LoginPeer::setRouter(const algo::UserRouter& router) {
    std::lock_guard<std::mutex> lock(_mutex);
    _router = router;
}

// The filler reads _router each time a reply is built, so a later setRouter reaches the next reply
// without reinstalling the script.
void LoginPeer::installScript() {
    _events.script(kLoginReqId, EventPeer::Script::reply(kLoginRspId).filling([this](const ryn::EventPtr&,
                                                                                       const ryn::EventPtr& response) {
        std::lock_guard<std::mutex> lock(_mutex);
        response->setObject(_router);
    }));
}

void LoginPeer::setRefuse(bool refuse) {
    LoopbackPeer& transport = _events.transport();
    if (refuse) {
        transport.refuseConnections();
    } else {
        transport.acceptConnections();
    }
    // The change runs on the peer's thread; a marker posted behind it tells when it is done.
    auto done = std::make_shared<std::promise<void>>();
    // The promise is shared with the callback, so it still exists if the 30-second wait gives up
    // before the marker runs.
    transport.after(std::chrono::milliseconds(0), [done] { done->set_value(); });
    done->get_future().wait_for(std::chrono::seconds(30));
}

// Any nonzero code replaces the script with a reply that carries the code and no router; 0
// restores the router reply.
void LoginPeer::setResultCode(int32_t code) {
    if (code == 0) {
        installScript();
    } else {
        _events.script(kLoginReqId, EventPeer::Script::reply(kLoginRspId).withResult(code, "refused"));
    }
}

// Turning silence off installs the router reply, which also drops any result code set before.
void LoginPeer::setSilent(bool silent) {
    if (silent) {
        _events.script(kLoginReqId, EventPeer::Script::neverReply());
    } else {
        installScript();
    }
}

// Decodes every received login request in arrival order; other ids are skipped.
std::vector<algo::UserRouterReq> LoginPeer::loginRequests() const {
    std::vector<algo::UserRouterReq> requests;
    for (const ryn::EventPtr& event : _events.receivedEvents()) {
        if (event->getEventId() == kLoginReqId) requests.push_back(event->getObject<algo::UserRouterReq>());
    }
    return requests;
}

}  // namespace kolvex3test
