#pragma once
// A process-wide instance of T, created on first use of getInstance and destroyed at process
// exit; after that destruction it is dead and getInstance raises std::logic_error.
//
//   class Clock : public sdkzif::TC_Singleton<Clock> { ... };
//   Clock* clock = Clock::getInstance();
#include <atomic>
#include <mutex>

#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"

namespace sdkzif {

template <typename T, template <class> class CreatePolicy = CreateUsingNew,
          template <class> class LifetimePolicy = DefaultLifetime>
class TC_Singleton {
public:
    // Never null. The fast path reads the published pointer without the lock; it is stored with
    // release order only after the object is fully constructed.
    static T* getInstance() {
        T* instance = instance_.load(std::memory_order_acquire);
        if (instance != nullptr) return instance;
        std::lock_guard<std::mutex> lock(creationMutex());
        instance = instance_.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            if (dead_.load()) LifetimePolicy<T>::onDeadInstance();
            instance = CreatePolicy<T>::create();
            instance_.store(instance, std::memory_order_release);
            LifetimePolicy<T>::scheduleDestruction(&TC_Singleton::destroyInstance);
        }
        return instance;
    }

    // The exit-time callback: destroys the instance and marks it dead for good.
    static void destroyInstance() {
        T* instance = instance_.exchange(nullptr);
        dead_.store(true);
        if (instance != nullptr) CreatePolicy<T>::destroy(instance);
    }

protected:
    TC_Singleton() = default;
    virtual ~TC_Singleton() = default;
    TC_Singleton(const TC_Singleton&) = delete;
    TC_Singleton& operator=(const TC_Singleton&) = delete;

private:
    // Made on first use and never freed, so it exists whatever the order of static initialisation.
    static std::mutex& creationMutex() {
        static std::mutex* mutex = new std::mutex();
        return *mutex;
    }

    static inline std::atomic<T*> instance_{nullptr};
    static inline std::atomic<bool> dead_{false};
};

}  // namespace sdkzif
