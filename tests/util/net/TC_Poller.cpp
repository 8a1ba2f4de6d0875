// The poller wrapper's event tests and its behaviour without a handle. The poller contract
// itself runs in tests/util/net/EpollPoller.cpp and tests/util/net/EpollPort.cpp.
#include "util/net/TC_Poller.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "util/platform/SocketLastError.h"

namespace kolvex3test::tc_poller {
namespace {

using sdkzif::TC_Poller;
using sdkzif::TC_PollerEvent;

// Builds an event from raw flag bits and a 64-bit user word.
TC_PollerEvent eventOf(uint32_t events, uint64_t word = 0) {
    TC_PollerEvent event;
    event.events = events;
    event.data = word;
    return event;
}

TEST(TC_Poller, DataHalvesOfTheUserWord) {
    const TC_PollerEvent event = eventOf(0, (uint64_t{5} << 32) | 7);
    // True selects the high 32 bits and false the low: (5 << 32) | 7 gives 5 and 7. An all-ones
    // high half shows the halves do not bleed into each other.
    EXPECT_EQ(TC_Poller::getDataHalf(event, true), 5u);
    EXPECT_EQ(TC_Poller::getDataHalf(event, false), 7u);
    const TC_PollerEvent wide = eventOf(0, 0xFFFFFFFF00000009ull);
    EXPECT_EQ(TC_Poller::getDataHalf(wide, true), 0xFFFFFFFFu);
    EXPECT_EQ(TC_Poller::getDataHalf(wide, false), 9u);
}

TEST(TC_Poller, EventTests) {
    struct Case {
        uint32_t events;
        bool error, readable, writable;
    };
    // As checked here, 0x001 alone is readable, 0x004 writable, and 0x008 or 0x010 an error. 0x01D
    // sets all four bits, so every test holds at once, and 0x2000 alone counts as none.
    const Case cases[] = {
        {0x000, false, false, false}, {0x001, false, true, false}, {0x004, false, false, true},
        {0x008, true, false, false},  {0x010, true, false, false}, {0x01D, true, true, true},
        {0x2000, false, false, false},
    };
    for (const Case& c : cases) {
        const TC_PollerEvent event = eventOf(c.events);
        EXPECT_EQ(TC_Poller::isError(event), c.error) << c.events;
        EXPECT_EQ(TC_Poller::isReadable(event), c.readable) << c.events;
        EXPECT_EQ(TC_Poller::isWritable(event), c.writable) << c.events;
    }
}

TEST(TC_Poller, WithoutAHandleEveryOperationFails) {
    TC_Poller poller;
    EXPECT_EQ(poller.add(0, 1, sdkzif::POLLER_IN), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EBADF);
    EXPECT_EQ(poller.wait(0), -1);

    poller.create(1024);
    // Once created, a zero-timeout wait with nothing registered returns 0. After close, calls fail
    // again.
    EXPECT_EQ(poller.wait(0), 0);
    poller.close();
    EXPECT_EQ(poller.mod(0, 1, sdkzif::POLLER_IN), -1);
    EXPECT_EQ(poller.wait(0), -1);

    // A handle that could not be made counts as none.
    TC_Poller refused([](int32_t) { return std::unique_ptr<sdkzif::TC_PollerBackend>(); });
    // A factory yielding an empty backend leaves no handle, so create does not make later calls
    // succeed.
    refused.create(1024);
    EXPECT_EQ(refused.del(0), -1);
    EXPECT_EQ(refused.wait(0), -1);
}

}  // namespace

}  // namespace kolvex3test::tc_poller
