/*
 * Turns each event a followed peer receives into one tab-separated line and appends it to the
 * record file. The constructor opens the file only for a non-empty path, and follow installs an
 * arrival recorder that calls write, so write runs on that peer's thread. write builds the whole
 * line before taking the mutex, then writes and flushes under it, so lines from several peers'
 * threads never interleave. detailOf chooses the detail text by event id.
 */
#include "ConversationRecord.h"

#include "records/algo/KBarSetReq.h"
#include "records/algo/KBarTimingNotifyReq.h"
#include "records/algo/PositionInstruction.h"
#include "records/ryn/EVSubscribe.h"

namespace kolvex3test {

namespace {

constexpr int32_t SUBSCRIBE = 2;
constexpr int32_t POSITION_TARGET = 1004;
constexpr int32_t BAR_SET_REQUEST = 3203;
constexpr int32_t TIMING_NOTICE_REGISTRATION = 3206;

// %g prints the shortest form, so 100.0 becomes "100" and 2.5 stays "2.5", which lets a test match
// the quantity as plain text.
std::string formatQuantity(double quantity) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", quantity);
    return text;
}

}  // namespace

ConversationRecord::ConversationRecord(const std::string& path) {
    if (!path.empty()) _file = std::fopen(path.c_str(), "w");
}

ConversationRecord::~ConversationRecord() {
    if (_file != nullptr) std::fclose(_file);
}

void ConversationRecord::follow(EventPeer& peer, const std::string& peerName) {
    // With no file open no recorder is installed, so write is never reached with a null file.
    if (_file == nullptr) return;
    peer.setArrivalRecorder([this, peerName](EventPeer::ClientId, const ryn::EventPtr& event) { write(peerName, event); });
}

void ConversationRecord::write(const std::string& peerName, const ryn::EventPtr& event) {
    const ryn::EventInfo& header = event->getEventInfo();
    const std::string line = peerName + "\t" + std::to_string(event->getEventId()) + "\t" + header.tag + "\t" +
                             header.userId + "\t" + header.resName + "\t" + detailOf(event) + "\n";
    std::lock_guard<std::mutex> lock(_mutex);
    std::fputs(line.c_str(), _file);
    std::fflush(_file);
}

std::string ConversationRecord::detailOf(const ryn::EventPtr& event) {
    switch (event->getEventId()) {
        case SUBSCRIBE: {
            const ryn::EVSubscribe& subscription = event->getObject<ryn::EVSubscribe>();
            return (subscription.subscribe ? "subscribe " : "unsubscribe ") + std::to_string(subscription.eventId) +
                   " " + subscription.tag;
        }
        case POSITION_TARGET: {
            const algo::PositionInstruction& target = event->getObject<algo::PositionInstruction>();
            return target.symbol + " " + formatQuantity(target.qty);
        }
        case BAR_SET_REQUEST: {
            const algo::KBarSetReq& request = event->getObject<algo::KBarSetReq>();
            std::string detail = std::to_string(request.tradeDate);
            for (const std::string& symbol : request.symbols) detail += " " + symbol;
            return detail;
        }
        case TIMING_NOTICE_REGISTRATION:
            return std::to_string(event->getObject<algo::KBarTimingNotifyReq>().notifyTimeSec);
        // Any other id yields an empty detail, so its line ends in a tab before the newline.
        default:
            return std::string();
    }
}

}  // namespace kolvex3test
