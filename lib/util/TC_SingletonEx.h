#pragma once
// A process-wide instance of T held by a std::shared_ptr: created on first use, replaceable by a
// fresh one (resetInstance) while copies taken before stay valid. Never dead.
//
//   class DataManager : public sdkzif::TC_SingletonEx<DataManager> { ... };
//   std::shared_ptr<DataManager> manager = DataManager::getInstance();
#include <memory>
#include <mutex>

#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"

namespace sdkzif {

template <typename T, template <class> class CreatePolicy = CreateSharedPtr,
          template <class> class LifetimePolicy = DefaultLifetimeEx,
          template <class> class SharedPtr = std::shared_ptr>
class TC_SingletonEx {
public:
    using InstancePtr = SharedPtr<T>;

    // A copy of the held instance, created on first use. The copy is taken under the creation
    // mutex so that it never races with resetInstance.
    static InstancePtr getInstance() {
        std::lock_guard<std::mutex> lock(creationMutex());
        if (!instance()) instance() = CreatePolicy<T>::create();
        return instance();
    }

    // Whether an instance exists; never creates one.
    static bool hasInstance() {
        std::lock_guard<std::mutex> lock(creationMutex());
        return instance() != nullptr;
    }

    // Replaces an existing instance by a new one; does nothing when none was created yet.
    // The old instance is released after the lock is dropped, so a destructor that reaches
    // getInstance cannot deadlock; holders of old copies keep it alive until they let go.
    static void resetInstance() {
        InstancePtr previous;
        {
            std::lock_guard<std::mutex> lock(creationMutex());
            if (!instance()) return;
            InstancePtr fresh = CreatePolicy<T>::create();
            previous = instance();
            instance() = fresh;
        }
    }

protected:
    TC_SingletonEx() = default;
    virtual ~TC_SingletonEx() = default;
    TC_SingletonEx(const TC_SingletonEx&) = delete;
    TC_SingletonEx& operator=(const TC_SingletonEx&) = delete;

private:
    static std::mutex& creationMutex() {
        static std::mutex* mutex = new std::mutex();
        return *mutex;
    }

    // Released when the process's statics are destroyed; the object then lives on only as long
    // as other copies exist.
    static InstancePtr& instance() {
        static InstancePtr held;
        return held;
    }
};

}  // namespace sdkzif
