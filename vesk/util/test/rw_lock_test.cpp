/*
 * Checks rw_lock, whose lock, try_lock and unlock take true for a shared hold and false for an
 * exclusive one, along with the guards and the create_once helper built on it. Each check probes
 * from a separate thread that releases whatever it takes, so a probe leaves the lock as it found
 * it. The tests cover the admission rules, a constant-initialised global, release during
 * unwinding, a release helper that acts only once, and creation that races or throws.
 */
#include <vesk/util/rw_lock.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vesk::util::rw_lock;

// Constant initialisation: fails to compile if rw_lock needed dynamic set-up.
__constinit rw_lock g_static_lock;

enum class hold { none, shared, exclusive };

// Tries the lock from another thread, as a competing holder would.
bool try_from_other_thread(rw_lock& lock, bool shared) {
    // Written inside the thread and read only after join, which orders the write before the
    // return.
    bool taken = false;
    std::thread([&] {
        taken = lock.try_lock(shared);
        if (taken) {
            lock.unlock(shared);
        }
    }).join();
    return taken;
}

TEST(RwLock, TryLock_Matrix_FollowsReaderWriterRules) {
    struct Case {
        hold held;
        bool shared_attempt;
        bool expected;
    };
    const Case cases[] = {
        {hold::none, true, true},       {hold::none, false, true},
        {hold::shared, true, true},     {hold::shared, false, false},
        {hold::exclusive, true, false}, {hold::exclusive, false, false},
    };
    for (const Case& c : cases) {
        // A fresh lock per case, so one case's hold cannot leak into the next.
        rw_lock lock;
        if (c.held != hold::none) {
            // The flag is true only for a shared hold, so hold::exclusive locks with false.
            lock.lock(c.held == hold::shared);
        }
        EXPECT_EQ(try_from_other_thread(lock, c.shared_attempt), c.expected)
            << "held=" << static_cast<int>(c.held) << " shared_attempt=" << c.shared_attempt;
        if (c.held != hold::none) {
            lock.unlock(c.held == hold::shared);
        }
    }
}

TEST(RwLock, StaticLock_IsUsableWithoutSetUp) {
    // The global outlives this test, so the test ends with it unlocked.
    ASSERT_TRUE(g_static_lock.try_lock(false));
    EXPECT_FALSE(try_from_other_thread(g_static_lock, true));
    g_static_lock.unlock(false);
    EXPECT_TRUE(try_from_other_thread(g_static_lock, false));
}

TEST(RwLock, Guards_ReleaseWhenUnwinding) {
    rw_lock lock;
    try {
        vesk::util::writer_lock_guard guard(lock);
        EXPECT_FALSE(try_from_other_thread(lock, true));
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error&) {
    }
    // An exclusive probe that succeeds shows the writer guard released during unwinding.
    EXPECT_TRUE(try_from_other_thread(lock, false));
    try {
        vesk::util::reader_lock_guard guard(lock);
        EXPECT_TRUE(try_from_other_thread(lock, true));
        EXPECT_FALSE(try_from_other_thread(lock, false));
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(try_from_other_thread(lock, false));
}

TEST(RwLock, UnlockExclusiveIfHeld_ReleasesOnlyOnce) {
    rw_lock lock;
    lock.lock(false);
    // After the first call the hold's released flag is set and the lock is free; the second call
    // must then leave the lock untouched.
    vesk::util::singleton_creation_hold hold{&lock, false};
    vesk::util::unlock_exclusive_if_held(hold);
    EXPECT_TRUE(hold.released);
    EXPECT_TRUE(try_from_other_thread(lock, false));
    vesk::util::unlock_exclusive_if_held(hold);  // already released: nothing
    EXPECT_TRUE(try_from_other_thread(lock, false));
}

struct counted {
    static std::atomic<int> constructed;
    counted() { ++constructed; }
};
std::atomic<int> counted::constructed{0};

TEST(RwLock, CreateOnce_SixteenThreadsRacing_CreateExactlyOneInstance) {
    for (int round = 0; round < 20; ++round) {
        counted::constructed = 0;
        rw_lock lock;
        std::atomic<counted*> instance{nullptr};
        // Threads spin until all are started, so their create_once calls overlap.
        std::atomic<bool> go{false};
        // Each thread writes only its own slot, so the vector needs no locking.
        std::vector<counted*> seen(16, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) {
            threads.emplace_back([&, i] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                seen[i] = vesk::util::create_once(instance, lock, [] { return new counted; });
            });
        }
        go = true;
        for (auto& t : threads) {
            t.join();
        }
        // Over 20 rounds, each round must make exactly one factory call and put the same pointer
        // in every slot.
        ASSERT_EQ(counted::constructed.load(), 1) << "round " << round;
        for (counted* p : seen) {
            EXPECT_EQ(p, instance.load());
        }
        delete instance.load();
    }
}

TEST(RwLock, CreateOnce_ThrowingFactory_ReleasesLockAndNextAttemptSucceeds) {
    rw_lock lock;
    std::atomic<int*> instance{nullptr};
    EXPECT_THROW(
        vesk::util::create_once(instance, lock, []() -> int* { throw std::runtime_error("no"); }),
        std::runtime_error);
    // The instance stays null after the throw, so the next call runs the factory again.
    EXPECT_EQ(instance.load(), nullptr);
    EXPECT_TRUE(try_from_other_thread(lock, false)) << "the lock stayed held after the throw";
    int* created = vesk::util::create_once(instance, lock, [] { return new int(7); });
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(*created, 7);
    delete created;
}

}  // namespace
