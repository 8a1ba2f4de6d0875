#pragma once
// Lifetime policies of the process-wide singletons.
#include <cstdlib>
#include <stdexcept>

namespace sdkzif {

// Destroys the instance at process exit (atexit, so singletons go in the reverse order of their
// creation); an access after that raises std::logic_error.
template <typename T>
class DefaultLifetime {
public:
    static void scheduleDestruction(void (*destroyCallback)()) { std::atexit(destroyCallback); }
    [[noreturn]] static void onDeadInstance() {
        throw std::logic_error("singleton object has dead.");
    }
};

// Never destroys the instance: for singletons that background threads may still touch while the
// process exits (they must outlive every such thread).
template <typename T>
class NeverDestroyLifetime {
public:
    static void scheduleDestruction(void (*)()) {}
    [[noreturn]] static void onDeadInstance() {
        throw std::logic_error("singleton object has dead.");
    }
};

// For TC_SingletonEx: no exit-time destruction of its own; the instance lives as long as the
// last std::shared_ptr copy of it.
template <typename T>
class DefaultLifetimeEx {};

}  // namespace sdkzif
