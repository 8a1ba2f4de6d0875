/*
 * Checks chooseEndpoints against a table of node endpoint sets, caller-given data endpoints and
 * intranet flags. Each row names its case, and that name is printed beside any failed check.
 */
#include "wrapper_python/SessionEndpoints.h"

#include <gtest/gtest.h>

namespace {

using ryn::data::chooseEndpoints;
using ryn::data::NodeEndpoints;

struct EndpointCase {
    const char* what;
    NodeEndpoints node;
    const char* dataEndpoint;
    bool intranet;
    const char* bar;
    const char* data;
};

TEST(SessionEndpoints, TheNodesExternalEndpointsUnlessTheCallerOrTheIntranetSaysOtherwise) {
    // The fields run internal bar, internal data, external bar, external data. An empty string
    // means the node does not know that endpoint.
    const NodeEndpoints full{"in:1", "in:2", "ex:1", "ex:2"};
    const NodeEndpoints internalOnly{"in:1", "in:2", "", ""};
    const NodeEndpoints noBar{"", "in:2", "", ""};
    const EndpointCase cases[] = {
        {"external", full, "", false, "ex:1", "ex:2"},
        {"given data endpoint", full, "given:9", false, "ex:1", "given:9"},
        {"given, no external bar", internalOnly, "given:9", false, "in:1", "given:9"},
        {"no external ones", internalOnly, "", false, "in:1", "in:2"},
        {"intranet beats a given data endpoint", full, "given:9", true, "in:1", "in:2"},
        {"intranet without an internal bar keeps the bar", NodeEndpoints{"", "in:2", "ex:1", "ex:2"}, "", true,
         "ex:1", "in:2"},
        {"nothing known for bars", noBar, "", false, "", "in:2"},
    };
    // All rows are checked even after a failure, since EXPECT_EQ does not stop the loop.
    for (const EndpointCase& each : cases) {
        const ryn::data::SessionEndpoints chosen = chooseEndpoints(each.node, each.dataEndpoint, each.intranet);
        EXPECT_EQ(chosen.bar, each.bar) << each.what;
        EXPECT_EQ(chosen.data, each.data) << each.what;
    }
}

}  // namespace
