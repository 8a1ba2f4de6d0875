/*
 * Chooses a session's endpoints in two passes; the intranet pass runs last, so it overrides even a
 * given data endpoint, and keeps the earlier bar endpoint when the node names no internal one.
 */
#include "wrapper_python/SessionEndpoints.h"

namespace ryn {
namespace data {

SessionEndpoints chooseEndpoints(const NodeEndpoints& node, const std::string& dataEndpoint, bool intranet) {
    SessionEndpoints chosen{node.externalBar, node.externalData};
    if (!dataEndpoint.empty()) {
        chosen.data = dataEndpoint;
        if (chosen.bar.empty()) chosen.bar = node.bar;
    }
    if (intranet || (chosen.bar.empty() && chosen.data.empty())) {
        if (!node.bar.empty()) chosen.bar = node.bar;
        chosen.data = node.data;
    }
    return chosen;
}

}  // namespace data
}  // namespace ryn
