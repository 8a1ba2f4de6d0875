/*
 * Checks that currentThreadId gives the kernel id of the calling thread: the process id on the
 * main thread, a distinct nonzero id on another thread, and, in a child forked after the parent
 * has already asked, the child's own pid instead of the parent's.
 */
#include "util/platform/ThreadId.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(ThreadId, IsTheKernelsIdOfTheCallingThread) {
    // The main thread's kernel id is the process id.
    EXPECT_EQ(sdkzif::platform::currentThreadId(), static_cast<uint64_t>(::getpid()));

    uint64_t otherId = 0;
    // The other thread writes its id before join returns, so reading otherId afterwards is
    // ordered.
    std::thread other([&] { otherId = sdkzif::platform::currentThreadId(); });
    other.join();
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, sdkzif::platform::currentThreadId());
}

TEST(ThreadId, ForkedChildReportsItsOwnId) {
    const uint64_t parentId = sdkzif::platform::currentThreadId();  // cached in this thread
    // The id was read before fork on purpose, so any value remembered by this thread is carried
    // into the child; the child must still report its own pid, which differs from the parent's.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ownId = sdkzif::platform::currentThreadId() == static_cast<uint64_t>(::getpid());
        ::_exit(ownId && parentId != static_cast<uint64_t>(::getpid()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child answers through its exit status, 0 for success, because gtest assertions made in a
    // forked child would not be counted by the parent.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
