// The addresses announced to peers: interface addresses without loopback.
#include "util/platform/LocalAddresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

using namespace sdkzif::platform;

// Builds an in_addr from dotted text so the inputs read like the expected strings; the return of
// inet_pton is not checked, so every literal passed here has to be a valid IPv4 address.
in_addr address(const char* text) {
    in_addr value{};
    inet_pton(AF_INET, text, &value);
    return value;
}

TEST(LocalAddresses, LoopbackIsSkippedAndTheOrderKept) {
    EXPECT_EQ(announcedIpv4Addresses({address("127.0.0.1"), address("10.0.0.5"),
                                      address("127.0.1.1"), address("192.168.3.4")}),
              (std::vector<std::string>{"10.0.0.5", "192.168.3.4"}));
    // The neighbours of the 127 block on both sides survive, which pins the filter to a first
    // octet of exactly 127.
    EXPECT_EQ(announcedIpv4Addresses({address("126.255.255.255"), address("128.0.0.1")}),
              (std::vector<std::string>{"126.255.255.255", "128.0.0.1"}));
}

TEST(LocalAddresses, LoopbackAloneWhenNothingElseIsLeft) {
    EXPECT_EQ(announcedIpv4Addresses({}), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(announcedIpv4Addresses({address("127.0.1.1"), address("127.0.0.1")}),
              std::vector<std::string>{"127.0.0.1"});
}

TEST(LocalAddresses, HostAddressesFollowTheRule) {
    const auto addresses = localIpv4Addresses();
    ASSERT_FALSE(addresses.empty());
    // On the real host the list is either that lone fallback or holds no 127.x address; rfind at
    // position 0 is a prefix test.
    if (addresses != std::vector<std::string>{"127.0.0.1"}) {
        for (const auto& text : addresses) EXPECT_NE(text.rfind("127.", 0), 0u) << text;
    }
}

}  // namespace
