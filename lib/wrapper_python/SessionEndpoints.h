#pragma once
// Which data-host and bar-host endpoints a stand-alone data session uses, from the back-test
// node of the login reply.
#include <string>

namespace ryn {
namespace data {

// "host:port" texts of a node; empty where the node names none.
struct NodeEndpoints {
    std::string bar;
    std::string data;
    std::string externalBar;
    std::string externalData;
};

struct SessionEndpoints {
    std::string bar;
    std::string data;
};

// The external endpoints; a given data endpoint replaces the external data endpoint (and the
// internal bar endpoint stands in for a missing external one); on the intranet, or when
// neither is known, the internal ones (the bar endpoint only when the node names one).
SessionEndpoints chooseEndpoints(const NodeEndpoints& node, const std::string& dataEndpoint, bool intranet);

}  // namespace data
}  // namespace ryn
