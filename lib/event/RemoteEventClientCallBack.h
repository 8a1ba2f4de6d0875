#pragma once
// The connection callback of a RemoteEventClient: forwards the I/O thread's calls to the client
// while the client exists. It holds the client weakly, so a connection that outlives its client
// makes no calls into it, and a client stays alive for the duration of a call even if its owner
// drops it meanwhile.
#include <cstdint>
#include <memory>
#include <string>

#include "util/net/TC_SocketAsync.h"

namespace ryn {

class RemoteEventClient;

class RemoteEventClientCallBack : public sdkzif::TC_SocketAsync::RequestCallback {
public:
    explicit RemoteEventClientCallBack(std::weak_ptr<RemoteEventClient> client);
    ~RemoteEventClientCallBack() override;

    void onSucc(const std::string& packet) override;
    void onFailed(int32_t code, const std::string& text) override;
    void onConnected() override;
    void onClose() override;

private:
    std::weak_ptr<RemoteEventClient> _client;
};

}  // namespace ryn
