#pragma once
// Creation policies of the process-wide singletons (TC_Singleton, TC_SingletonEx).
// A singleton class with a private default constructor befriends the policy that makes it.
#include <memory>
#include <new>

namespace sdkzif {

// A new T on the heap; destroyed through its (virtual) deleting destructor.
template <typename T>
class CreateUsingNew {
public:
    static T* create() { return new T(); }
    static void destroy(T* instance) { delete instance; }
};

// T built in a static storage area of its size and alignment; destroyed in place, so its
// destruction frees no heap memory.
template <typename T>
class CreateStatic {
public:
    static T* create() { return ::new (static_cast<void*>(storage_)) T(); }
    static void destroy(T* instance) { instance->~T(); }

private:
    alignas(T) static inline unsigned char storage_[sizeof(T)];
};

// The shared instance of a TC_SingletonEx, first made or made again by resetInstance.
template <typename T>
class CreateSharedPtr {
public:
    static std::shared_ptr<T> create() { return std::shared_ptr<T>(new T()); }
};

}  // namespace sdkzif
