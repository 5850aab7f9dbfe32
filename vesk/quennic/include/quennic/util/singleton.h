#pragma once

#include <atomic>

#include <quennic/util/spin_lock.h>
#include <vesk/util/rw_lock.h>

namespace quennic::util {

// How a singleton is made: a reference-counted object whose process-wide
// pointer keeps the first shared reference.
template <class T>
struct RefCountedInstanceCreator {
    static T* Create() {
        T* instance = new T();
        instance->AddReference();
        return instance;
    }
};

// How a singleton without reference counting is made.
template <class T>
struct PlainInstanceCreator {
    static T* Create() { return new T(); }
};

namespace detail {

inline void LockExclusive(vesk::util::rw_lock& lock) noexcept {
    lock.lock(false);
}
inline void UnlockExclusive(vesk::util::rw_lock& lock) noexcept {
    lock.unlock(false);
}
inline void LockExclusive(SpinLock& lock) noexcept {
    lock.Lock();
}
inline void UnlockExclusive(SpinLock& lock) noexcept {
    lock.Unlock();
}

}  // namespace detail

// Base of a process singleton created on first request and never destroyed.
// The first request creates the object under a lock of T's own class held
// exclusively (test the pointer, lock, test again, create, publish); later
// requests read the published pointer without locking. When the constructor
// throws, the lock is released and nothing is published, so a later request
// tries again.
//
// The pointer and the lock are constant-initialised, so GetInstance works
// from static initialisers of other translation units.
template <class T, class Lock = vesk::util::rw_lock,
          template <class> class Creator = RefCountedInstanceCreator>
class Singleton {
public:
    static T* GetInstance() {
        if (T* existing = instance.load(std::memory_order_acquire)) {
            return existing;
        }
        Hold hold(classLock);
        T* created = instance.load(std::memory_order_relaxed);
        if (created == nullptr) {
            created = Creator<T>::Create();
            instance.store(created, std::memory_order_release);
        }
        return created;
    }

    // The instance when one was created, else nullptr; creates nothing.
    static T* GetExistingInstance() noexcept { return instance.load(std::memory_order_acquire); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    // Released on every way out of GetInstance, exceptions included.
    class Hold {
    public:
        explicit Hold(Lock& lock) noexcept : lock(lock) { detail::LockExclusive(lock); }
        ~Hold() { detail::UnlockExclusive(lock); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Lock& lock;
    };

    static std::atomic<T*> instance;
    static Lock classLock;
};

template <class T, class Lock, template <class> class Creator>
std::atomic<T*> Singleton<T, Lock, Creator>::instance{nullptr};

template <class T, class Lock, template <class> class Creator>
Lock Singleton<T, Lock, Creator>::classLock{};

}  // namespace quennic::util
