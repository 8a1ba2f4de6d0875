#pragma once
// Smart pointer over a TC_HandleBase object: holds exactly one counted reference while not null.
// One TC_AutoPtr object belongs to one thread at a time; the count itself is thread-safe.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>

#include "util/TC_AutoPtrNull_Exception.h"
#include "util/TC_HandleBase.h"
#include "util/platform/TypeName.h"

namespace sdkzif {

template <typename T>
class TC_AutoPtr {
public:
    using element_type = T;

    TC_AutoPtr() noexcept = default;
    TC_AutoPtr(std::nullptr_t) noexcept {}
    TC_AutoPtr(T* pointer) noexcept : ptr_(pointer) { acquire(ptr_); }
    TC_AutoPtr(const TC_AutoPtr& other) noexcept : ptr_(other.ptr_) { acquire(ptr_); }
    TC_AutoPtr(TC_AutoPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }

    template <typename Y, typename = std::enable_if_t<std::is_convertible<Y*, T*>::value>>
    TC_AutoPtr(const TC_AutoPtr<Y>& other) noexcept : ptr_(other.get()) {
        acquire(ptr_);
    }

    ~TC_AutoPtr() { release(ptr_); }

    TC_AutoPtr& operator=(const TC_AutoPtr& other) noexcept { return assign(other.ptr_); }
    TC_AutoPtr& operator=(TC_AutoPtr&& other) noexcept {
        if (this != &other) {
            T* previous = ptr_;
            ptr_ = other.ptr_;
            other.ptr_ = nullptr;
            release(previous);
        }
        return *this;
    }
    template <typename Y, typename = std::enable_if_t<std::is_convertible<Y*, T*>::value>>
    TC_AutoPtr& operator=(const TC_AutoPtr<Y>& other) noexcept {
        return assign(other.get());
    }
    TC_AutoPtr& operator=(T* pointer) noexcept { return assign(pointer); }

    // A handle to the same object as a Y when the object is one (run-time check), else null.
    template <typename Y>
    static TC_AutoPtr dynamicCast(const TC_AutoPtr<Y>& other) noexcept {
        return TC_AutoPtr(dynamic_cast<T*>(other.get()));
    }

    // Access to the object; a null handle raises TC_AutoPtrNull_Exception.
    T* operator->() const {
        checkNotNull();
        return ptr_;
    }
    T& operator*() const {
        checkNotNull();
        return *ptr_;
    }

    // The plain pointer, never raising.
    T* get() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    void swap(TC_AutoPtr& other) noexcept {
        T* mine = ptr_;
        ptr_ = other.ptr_;
        other.ptr_ = mine;
    }

private:
    static void acquire(T* pointer) noexcept {
        if (pointer != nullptr) pointer->addRef();
    }
    static void release(T* pointer) noexcept {
        if (pointer != nullptr) pointer->releaseRef();
    }

    // The new reference is taken before the old one is dropped, so assigning a handle that the
    // old object owns stays safe.
    TC_AutoPtr& assign(T* pointer) noexcept {
        if (ptr_ != pointer) {
            acquire(pointer);
            T* previous = ptr_;
            ptr_ = pointer;
            release(previous);
        }
        return *this;
    }

    void checkNotNull() const {
        if (ptr_ == nullptr) {
            throw TC_AutoPtrNull_Exception("autoptr null handle error![" + platform::typeName<T>() +
                                           "]");
        }
    }

    T* ptr_ = nullptr;
};

// Comparisons and ordering use the plain pointers and never raise.
template <typename T, typename U>
bool operator==(const TC_AutoPtr<T>& lhs, const TC_AutoPtr<U>& rhs) noexcept {
    return lhs.get() == rhs.get();
}
template <typename T, typename U>
bool operator!=(const TC_AutoPtr<T>& lhs, const TC_AutoPtr<U>& rhs) noexcept {
    return lhs.get() != rhs.get();
}
template <typename T, typename U>
bool operator<(const TC_AutoPtr<T>& lhs, const TC_AutoPtr<U>& rhs) noexcept {
    return std::less<const void*>()(lhs.get(), rhs.get());
}
template <typename T>
bool operator==(const TC_AutoPtr<T>& lhs, std::nullptr_t) noexcept {
    return lhs.get() == nullptr;
}
template <typename T>
bool operator!=(const TC_AutoPtr<T>& lhs, std::nullptr_t) noexcept {
    return lhs.get() != nullptr;
}

}  // namespace sdkzif
