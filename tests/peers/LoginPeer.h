#pragma once
// A stand-in login service on loopback. It answers the login request (123) with the user router
// (124): a user record (id, focus and field limits, and a password and token of its own that
// the client must never log) and the four server nodes, whose strategy-server address and bar and
// data endpoints point at the other peers. It records every login request.
//
// Knobs: refuse (the listener closes, connects are refused), a result code for the reply (the
// router then stays empty), and silence (requests are recorded, never answered).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "peers/EventPeer.h"
#include "records/algo/UserRouter.h"
#include "records/algo/UserRouterReq.h"

namespace kolvex3test {

class LoginPeer {
public:
    static constexpr const char* kUserId = "user-1001";
    static constexpr int32_t kMaxFocusCount = 50;
    static constexpr int32_t kMaxFactorCount = 20;
    // Secrets of the user record in the reply; a log line must hold neither.
    static constexpr const char* kReplyPassword = "peer-password-secret";
    static constexpr const char* kReplyToken = "peer-token-secret";

    LoginPeer();

    uint16_t port() const { return _events.port(); }
    EventPeer& events() { return _events; }

    // The router of the reply: every node's host is 127.0.0.1, its port the strategy server's,
    // its (external) bar and data endpoints "127.0.0.1:<port>" of the bar and data hosts.
    static algo::UserRouter routerFor(uint16_t strategyPort, uint16_t barPort, uint16_t dataPort);
    void setEndpoints(uint16_t strategyPort, uint16_t barPort, uint16_t dataPort);
    void setRouter(const algo::UserRouter& router);

    // --- Knobs ---
    void setRefuse(bool refuse);
    // Every later reply carries this result code and an empty router (0: the normal reply).
    void setResultCode(int32_t code);
    void setSilent(bool silent);

    // --- What it has seen ---
    std::vector<algo::UserRouterReq> loginRequests() const;

private:
    void installScript();

    mutable std::mutex _mutex;
    algo::UserRouter _router;
    // Declared last, so destroyed first: its thread runs the script, which uses the members above.
    EventPeer _events;
};

}  // namespace kolvex3test
