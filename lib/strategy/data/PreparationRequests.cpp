#include "strategy/data/PreparationRequests.h"

namespace ryn {

int32_t PreparationRequests::send(RemoteEventClient& client, const EventPtr& request, int32_t responseId,
                                  EventPtr& response, int32_t timeOutMs) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopped) return RemoteEventClient::SYNC_INVALID_REQUEST;
        _inFlight = request->getReqId();
    }
    const int32_t result = client.sendRemoteEventSync(request, responseId, response, timeOutMs);
    std::lock_guard<std::mutex> lock(_mutex);
    _inFlight.clear();
    return result;
}

void PreparationRequests::stop(const std::shared_ptr<RemoteEventClient>& client) {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopped = true;
    // Under the mutex, so that the request cannot end and another take its place in between.
    if (client && !_inFlight.empty()) client->abandonRequest(_inFlight);
}

}  // namespace ryn
