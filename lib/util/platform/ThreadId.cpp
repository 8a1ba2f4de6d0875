#include "util/platform/ThreadId.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace sdkzif {
namespace platform {
namespace {

// gettid is a system call on every line otherwise; each thread keeps its id. A forked child's
// thread must not report its parent's id, so a fork makes every cached id stale.
std::atomic<uint64_t> forkGeneration{0};

void markCachedIdsStale() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

const int forkHandlerRegistered = pthread_atfork(nullptr, nullptr, markCachedIdsStale);

struct CachedThreadId {
    uint64_t generation = ~uint64_t{0};
    uint64_t id = 0;
};
thread_local CachedThreadId cachedThreadId;

}  // namespace

uint64_t currentThreadId() {
    (void)forkHandlerRegistered;
    const uint64_t generation = forkGeneration.load(std::memory_order_relaxed);
    if (cachedThreadId.generation != generation) {
        cachedThreadId.id = static_cast<uint64_t>(::gettid());
        cachedThreadId.generation = generation;
    }
    return cachedThreadId.id;
}

}  // namespace platform
}  // namespace sdkzif
