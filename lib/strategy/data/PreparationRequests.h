#pragma once
// The synchronous requests of a data client's preparation, told apart from the strategy's own:
// an exit request ends the preparation's request in flight at once (its day will not be used,
// and the thread waiting on it may be the interpreter's), while a request of the strategy's data
// calls ends at its reply or its time-out (ended unanswered, it would raise in the strategy's
// callback while the run is only being told to end).
//
// Threads: the preparing thread sends; stop comes from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "event/Event.h"
#include "event/RemoteEventClient.h"

namespace ryn {

// Who waits for a data client's request.
enum class DataRequester { strategy, preparation };

class PreparationRequests {
public:
    // Sends the request and waits up to the time-out for its response, as the client does: 0,
    // 9998, or 9999 also when stop ended the wait. Once stopped, nothing is sent: 9998.
    int32_t send(RemoteEventClient& client, const EventPtr& request, int32_t responseId, EventPtr& response,
                 int32_t timeOutMs);
    // From now on the preparation sends nothing, and its request in flight, if any, ends at once
    // (also when it is about to be sent); the client stays for the strategy's requests.
    void stop(const std::shared_ptr<RemoteEventClient>& client);

private:
    std::mutex _mutex;
    bool _stopped = false;  // under _mutex
    // The request id sent and waited for, empty otherwise; under _mutex, so that stop abandons
    // exactly the request in flight.
    std::string _inFlight;
};

}  // namespace ryn
