// IPv4 literal check and name resolution.
#include "util/platform/AddressLookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

namespace {

using namespace sdkzif::platform;

TEST(AddressLookup, LiteralsAndNonLiterals) {
    in_addr out{};
    EXPECT_EQ(parseIpv4Literal("192.168.1.20", out), 1);
    EXPECT_EQ(ntohl(out.s_addr), 0xC0A80114u);
    EXPECT_EQ(parseIpv4Literal("localhost", out), 0);
    EXPECT_EQ(parseIpv4Literal("::1", out), 0);
    // 256 does not fit in one octet, so the text is not taken as a literal.
    EXPECT_EQ(parseIpv4Literal("1.2.3.256", out), 0);
}

TEST(AddressLookup, ResolutionTakesTheFirstIpv4Result) {
    in_addr out{};
    // Success is reported as 0; on failure the resolver's status is returned instead.
    EXPECT_EQ(resolveFirstIpv4("localhost", out), 0);
    EXPECT_EQ(ntohl(out.s_addr), 0x7F000001u);

    out.s_addr = htonl(0x01020304);
    // Only an IPv6 address is found here, so out keeps its old value even though the status is 0.
    EXPECT_EQ(resolveFirstIpv4("::1", out), 0);  // IPv6 only: left unchanged
    EXPECT_EQ(ntohl(out.s_addr), 0x01020304u);
}

TEST(AddressLookup, FailureHasTheResolversText) {
    in_addr out{};
    const int32_t status = resolveFirstIpv4("no-such-host.invalid", out);
    ASSERT_NE(status, 0);
    EXPECT_FALSE(resolverErrorText(status).empty());
    EXPECT_EQ(resolverErrorText(EAI_NONAME), gai_strerror(EAI_NONAME));
}

}  // namespace
