#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace quennic::util {

// Intrusive reference counting: the count lives in the object, so a raw
// pointer can be turned back into a shared one and objects are shared across
// threads without a separate control block. Classes take it as a virtual
// base; an object is deleted when its last SharedPtr goes. Objects that live
// on the stack or as members are never counted and never deleted by it.
class RefCounted {
public:
    template <class T>
    class SharedPtr;

    void AddReference() const noexcept { references.fetch_add(1, std::memory_order_relaxed); }

    // Takes a reference only while the object still has one: an object whose
    // count has reached zero is being destroyed (or was never shared) and must
    // not be revived. Lets a table of plain pointers hand out shared ones.
    bool TryAddReference() const noexcept {
        std::uint32_t count = references.load(std::memory_order_relaxed);
        while (count != 0) {
            if (references.compare_exchange_weak(count, count + 1, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }

    void ReleaseReference() const noexcept {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            DestroyOnLastRelease();
        }
    }

    std::uint32_t GetReferenceCount() const noexcept {
        return references.load(std::memory_order_acquire);
    }

protected:
    RefCounted() noexcept = default;
    // A copy is a new object: it starts without references.
    RefCounted(const RefCounted&) noexcept {}
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }
    virtual ~RefCounted() = default;

    // Runs when the last shared reference is released; deletes the object.
    // Defined out of line: inlined into a caller that knows the final class,
    // GCC 12 misreads the virtual-base adjustment of the delete as a free of
    // an interior pointer (-Wfree-nonheap-object).
    virtual void DestroyOnLastRelease() const noexcept;

private:
    mutable std::atomic<std::uint32_t> references{0};
};

template <class T>
class RefCounted::SharedPtr {
public:
    SharedPtr() noexcept = default;
    SharedPtr(std::nullptr_t) noexcept {}
    // Takes a new reference on object.
    explicit SharedPtr(T* object) noexcept : object(object) { Acquire(); }
    SharedPtr(const SharedPtr& other) noexcept : object(other.object) { Acquire(); }
    SharedPtr(SharedPtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(const SharedPtr<U>& other) noexcept : object(other.Get()) {
        Acquire();
    }
    ~SharedPtr() { Reset(); }

    // Takes over a reference that the caller already holds on object.
    static SharedPtr AdoptReference(T* object) noexcept {
        SharedPtr adopted;
        adopted.object = object;
        return adopted;
    }

    SharedPtr& operator=(SharedPtr other) noexcept {
        std::swap(object, other.object);
        return *this;
    }

    void Reset() noexcept {
        if (object != nullptr) {
            std::exchange(object, nullptr)->ReleaseReference();
        }
    }

    T* Get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

    friend bool operator==(const SharedPtr& a, const SharedPtr& b) noexcept {
        return a.object == b.object;
    }
    friend bool operator!=(const SharedPtr& a, const SharedPtr& b) noexcept {
        return a.object != b.object;
    }

private:
    void Acquire() noexcept {
        if (object != nullptr) {
            object->AddReference();
        }
    }

    T* object = nullptr;
};

// Creates a counted object on the heap and returns its first reference.
template <class T, class... Args>
RefCounted::SharedPtr<T> MakeShared(Args&&... args) {
    return RefCounted::SharedPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace quennic::util
