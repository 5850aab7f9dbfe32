#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace quennic::util {

// A lock for very short holds (copying a subscriber table, publishing a
// pointer). A waiter spins with a doubling number of CPU pauses up to
// maxPauseCount per round, then yields its time slice between tries.
// Construction is constant, so static instances are usable from other static
// initialisers. Not recursive.
class SpinLock {
public:
    constexpr explicit SpinLock(std::uint32_t maxPauseCount = 16) noexcept
        : maxPauseCount(maxPauseCount) {}
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock() noexcept {
        for (;;) {
            if (!locked.exchange(true, std::memory_order_acquire)) {
                return;
            }
            std::uint32_t pauses = 1;
            while (locked.load(std::memory_order_relaxed)) {
                if (pauses <= maxPauseCount) {
                    for (std::uint32_t i = 0; i < pauses; ++i) {
                        Pause();
                    }
                    pauses *= 2;
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }

    [[nodiscard]] bool TryLock() noexcept {
        return !locked.load(std::memory_order_relaxed) &&
               !locked.exchange(true, std::memory_order_acquire);
    }

    void Unlock() noexcept { locked.store(false, std::memory_order_release); }

    // Holds the lock for the life of a scope.
    class Guard {
    public:
        explicit Guard(SpinLock& lock) noexcept : lock(lock) { lock.Lock(); }
        ~Guard() { lock.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SpinLock& lock;
    };

private:
    static void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> locked{false};
    std::uint32_t maxPauseCount;
};

}  // namespace quennic::util
