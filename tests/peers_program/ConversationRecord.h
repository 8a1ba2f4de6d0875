#pragma once
// The peers program's record of what its peers received, for the end-to-end tests: one line per
// decoded event, in the order the peers' threads took them, written and flushed as they arrive
// so that a test can follow a running conversation. A client sends its next request only after
// the answer to the last, so the order across peers follows the client's own order.
//
// Line: peer, event id, tag, user id, resource name, detail, separated by tabs. The detail is
// "subscribe ID KEY" / "unsubscribe ID KEY" for a subscription (event 2), "SYMBOL QTY" for a position
// target (1004), "TRADEDATE SYMBOL ..." for a bar-set request (3203), the second of the day of a
// timed bar notice registration (3206), empty otherwise.
#include <cstdio>
#include <mutex>
#include <string>

#include "peers/EventPeer.h"

namespace kolvex3test {

class ConversationRecord {
public:
    // An empty path records nothing.
    explicit ConversationRecord(const std::string& path);
    ~ConversationRecord();

    ConversationRecord(const ConversationRecord&) = delete;
    ConversationRecord& operator=(const ConversationRecord&) = delete;

    bool isOpen() const { return _file != nullptr; }
    // Records what `peer` receives under the name `peerName`.
    void follow(EventPeer& peer, const std::string& peerName);

private:
    void write(const std::string& peerName, const ryn::EventPtr& event);
    static std::string detailOf(const ryn::EventPtr& event);

    std::mutex _mutex;
    std::FILE* _file = nullptr;
};

}  // namespace kolvex3test
