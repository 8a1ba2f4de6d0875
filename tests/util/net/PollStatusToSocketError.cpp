// Kernel statuses of failed poll submissions and the socket errors they stand for.
#include "util/net/PollStatusToSocketError.h"

#include <gtest/gtest.h>

namespace {

TEST(PollStatusToSocketError, KnownStatusesWin32FacilityAndTheRest) {
    struct Case {
        uint32_t status;
        int32_t error;
    };
    const Case cases[] = {
        {0x00000000, 0},     {0x00000103, 997},   {0xC0000120, 10004}, {0xC0000022, 10013},
        {0xC0000005, 10014}, {0xC00000D0, 10035}, {0xC0000024, 10038}, {0x80000005, 10040},
        {0xC00000BB, 10045}, {0xC000020A, 10048}, {0xC0000207, 10049}, {0xC00000C4, 10050},
        {0xC000023E, 10051}, {0xC0000241, 10053}, {0xC000A012, 10054}, {0xC0000209, 10055},
        {0xC0000140, 10057}, {0xC00000B0, 10058}, {0x00000102, 10060}, {0xC0000236, 10061},
        {0xC000023D, 10065}, {0xC0000237, 10101},
        // Win32 facility: the low 16 bits.
        {0xC0070005, 5},     {0x80070057, 87},
        // Facility bits set but not an error status: the default.
        {0x00070005, 10022},
        {0xC000023A, 10022}, {0xC0000001, 10022}, {0x00000001, 10022},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdkzif::pollStatusToSocketError(c.status), c.error) << std::hex << c.status;
    }
}

}  // namespace
