/*
 * Tests SpinLock's mutual exclusion under contention and that TryLock fails while the lock is
 * held.
 */
#include <quennic/util/spin_lock.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quennic::util::SpinLock;

TEST(SpinLock, ContendedIncrements_AreNeverLost) {
    SpinLock lock;
    long counter = 0;  // plain on purpose: only the lock orders the writes
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                SpinLock::Guard hold(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads each add 20000, so 80000 shows that no increment was lost.
    EXPECT_EQ(counter, 4 * 20000);
}

TEST(SpinLock, TryLockWhileHeld_Fails) {
    SpinLock lock(16);
    ASSERT_TRUE(lock.TryLock());
    bool second = true;
    // The second attempt comes from another thread, so it tests the held lock and not re-entry by
    // the owner.
    std::thread other([&] { second = lock.TryLock(); });
    other.join();
    EXPECT_FALSE(second);
    lock.Unlock();
    // After Unlock the lock can be taken again.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

}  // namespace
