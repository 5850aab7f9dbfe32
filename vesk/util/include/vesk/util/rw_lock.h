#pragma once

#include <atomic>

#include <utils/non_copyable.h>

#ifdef _WIN32
// The lock word has the layout of SRWLOCK (one pointer); the header keeps
// windows.h out of its users and the source checks the sizes agree.
#else
#include <pthread.h>
#endif

namespace vesk::util {

// Reader/writer lock over the platform's slim lock (SRWLOCK on Windows, a
// statically initialised pthread rwlock elsewhere). Construction is constant,
// so static instances are usable from other static initialisers.
//
// Not recursive: a thread holding the lock must not take it again, and a
// shared hold cannot be upgraded. A hold is released by the thread that took it.
class rw_lock : private utils::object_oriented::NonCopyable {
public:
#ifdef _WIN32
    constexpr rw_lock() noexcept : lock_{nullptr} {}
#else
    constexpr rw_lock() noexcept : lock_(PTHREAD_RWLOCK_INITIALIZER) {}
#endif
    // Must not run while the lock is held.
    virtual ~rw_lock();

    // Blocks until a shared (shared = true) or exclusive hold is granted.
    void lock(bool shared) noexcept;
    // Releases a hold of the mode it was taken in.
    void unlock(bool shared) noexcept;
    // One attempt without blocking; true when the hold was taken.
    [[nodiscard]] bool try_lock(bool shared) noexcept;

private:
#ifdef _WIN32
    void* lock_;
#else
    pthread_rwlock_t lock_;
#endif
};

// Holds a shared lock for the life of a scope.
class reader_lock_guard : private utils::object_oriented::NonCopyable {
public:
    explicit reader_lock_guard(rw_lock& lock) noexcept : lock_(lock) { lock_.lock(true); }
    virtual ~reader_lock_guard() { lock_.unlock(true); }

private:
    rw_lock& lock_;
};

// Holds an exclusive lock for the life of a scope.
class writer_lock_guard : private utils::object_oriented::NonCopyable {
public:
    explicit writer_lock_guard(rw_lock& lock) noexcept : lock_(lock) { lock_.lock(false); }
    virtual ~writer_lock_guard() { lock_.unlock(false); }

private:
    rw_lock& lock_;
};

// The exclusive hold taken while a lazily created singleton is built; when
// creation is left by an exception the hold is released through
// unlock_exclusive_if_held.
struct singleton_creation_hold {
    rw_lock* lock;
    bool released;
};

// Releases the record's exclusive hold unless it was already released.
void unlock_exclusive_if_held(singleton_creation_hold& hold) noexcept;

// Lazy creation of a process singleton: readers that find the instance
// published take no lock; the first caller creates it under the exclusive
// lock, and a caller that lost the race sees the winner's instance. The
// instance is published with a release store and read with an acquire load.
// `make` returns the new instance; if it throws, the lock is released and
// nothing is published, so a later call tries again.
template <class T, class Make>
T* create_once(std::atomic<T*>& instance, rw_lock& lock, Make&& make) {
    if (T* existing = instance.load(std::memory_order_acquire)) {
        return existing;
    }
    singleton_creation_hold hold{&lock, false};
    lock.lock(false);
    T* created = nullptr;
    try {
        created = instance.load(std::memory_order_relaxed);
        if (created == nullptr) {
            created = make();
            instance.store(created, std::memory_order_release);
        }
    } catch (...) {
        unlock_exclusive_if_held(hold);
        throw;
    }
    lock.unlock(false);
    hold.released = true;
    return created;
}

}  // namespace vesk::util
