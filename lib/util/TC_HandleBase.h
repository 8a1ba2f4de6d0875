#pragma once
// Intrusive reference count for objects shared between threads through TC_AutoPtr.
#include <atomic>
#include <cstdint>

namespace sdkzif {

class TC_HandleBase {
public:
    // Atomically adds one reference.
    void addRef() noexcept { refCount_.fetch_add(1); }

    // Atomically drops one reference; the release that takes the count to 0 deletes the object,
    // once: the no-delete flag keeps a destructor that takes and drops a handle to its own object
    // from deleting it again.
    void releaseRef() noexcept {
        if (refCount_.fetch_sub(1) == 1 && !noDelete_) {
            noDelete_ = true;
            delete this;
        }
    }

    int32_t getRef() const noexcept { return refCount_.load(); }

protected:
    TC_HandleBase() noexcept = default;
    // A copy is a new object: it starts owned by nobody, whatever the source's count.
    TC_HandleBase(const TC_HandleBase&) noexcept : TC_HandleBase() {}
    TC_HandleBase& operator=(const TC_HandleBase&) noexcept { return *this; }
    virtual ~TC_HandleBase() = default;

private:
    std::atomic<int32_t> refCount_{0};
    bool noDelete_ = false;
};

}  // namespace sdkzif
