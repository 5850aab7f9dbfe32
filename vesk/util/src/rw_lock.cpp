/*
 * Provides a reader-writer lock that uses Windows slim reader/writer locks or POSIX rwlocks,
 * chosen at compile time. Each of lock, unlock and try_lock takes a bool that picks shared or
 * exclusive mode, and callers must unlock in the mode they locked. unlock_exclusive_if_held
 * releases an exclusive hold once and marks it, so repeated calls do nothing.
 */
#include <vesk/util/rw_lock.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vesk::util {

#ifdef _WIN32

// lock_ is a single pointer-sized word that is reinterpreted in place as an SRWLOCK, so the two
// sizes must match.
static_assert(sizeof(SRWLOCK) == sizeof(void*), "SRWLOCK is one pointer");

namespace {
// Views the address of the pointer-sized member as the SRWLOCK that the Win32 calls operate on.
PSRWLOCK native(void*& word) noexcept {
    return reinterpret_cast<PSRWLOCK>(&word);
}
}  // namespace

rw_lock::~rw_lock() = default;

void rw_lock::lock(bool shared) noexcept {
    if (shared) {
        AcquireSRWLockShared(native(lock_));
    } else {
        AcquireSRWLockExclusive(native(lock_));
    }
}

void rw_lock::unlock(bool shared) noexcept {
    if (shared) {
        ReleaseSRWLockShared(native(lock_));
    } else {
        ReleaseSRWLockExclusive(native(lock_));
    }
}

bool rw_lock::try_lock(bool shared) noexcept {
    // The TryAcquire functions return a nonzero BOOLEAN when the lock was taken.
    return (shared ? TryAcquireSRWLockShared(native(lock_))
                   : TryAcquireSRWLockExclusive(native(lock_))) != FALSE;
}

#else

// A statically initialised pthread rwlock needs no destruction.
rw_lock::~rw_lock() = default;

void rw_lock::lock(bool shared) noexcept {
    if (shared) {
        pthread_rwlock_rdlock(&lock_);
    } else {
        pthread_rwlock_wrlock(&lock_);
    }
}

// pthread_rwlock_unlock releases whichever mode the calling thread holds, so the mode argument is
// not needed here.
void rw_lock::unlock(bool /*shared*/) noexcept {
    pthread_rwlock_unlock(&lock_);
}

bool rw_lock::try_lock(bool shared) noexcept {
    // The pthread try functions return 0 on success and an error code when the lock is busy.
    return (shared ? pthread_rwlock_tryrdlock(&lock_) : pthread_rwlock_trywrlock(&lock_)) == 0;
}

#endif

// The released flag makes a second call a no-op. The precondition is that hold.lock is held
// exclusively by this thread until the first call.
void unlock_exclusive_if_held(singleton_creation_hold& hold) noexcept {
    if (!hold.released) {
        hold.lock->unlock(false);
        hold.released = true;
    }
}

}  // namespace vesk::util
