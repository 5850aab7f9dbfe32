/*
 * Tests Singleton's creation under contention, after a throwing constructor with each lock type,
 * and from a static initialiser. GetInstance creates the object on first request and keeps one
 * reference to it process-wide. GetExistingInstance returns the instance, or null when none has
 * been published.
 */
#include <quennic/util/singleton.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/util/ref_counted.h>
#include <quennic/util/spin_lock.h>

namespace {

using quennic::util::RefCounted;
using quennic::util::Singleton;
using quennic::util::SpinLock;

// Counts Raced constructions, which must be one however many threads race.
std::atomic<int> raceConstructions{0};

struct Raced : Singleton<Raced>, virtual RefCounted {
    Raced() {
        raceConstructions.fetch_add(1);
        // Widen the window in which a second creator could slip in.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// Eight threads make the first request at once. One construction and one shared pointer show that
// the later threads waited for the first.
TEST(Singleton, ConcurrentFirstRequests_CreateOneObjectWithOneReference) {
    std::vector<std::thread> threads;
    std::vector<Raced*> seen(8, nullptr);
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&seen, t] { seen[t] = Raced::GetInstance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(raceConstructions.load(), 1);
    for (Raced* instance : seen) {
        EXPECT_EQ(instance, seen[0]);
    }
    // Only the process-wide pointer holds a reference; GetInstance hands out plain pointers
    // without adding one.
    EXPECT_EQ(seen[0]->GetReferenceCount(), 1u) << "the process-wide pointer keeps one reference";
}

// A template per lock type gives each instantiation its own instance and its own attempts counter,
// so the two tests do not share state.
template <class Lock>
struct Failing : Singleton<Failing<Lock>, Lock>, virtual RefCounted {
    static inline int attempts = 0;
    Failing() {
        // Only the first construction throws, so the next request succeeds and makes attempts 2.
        if (++attempts == 1) {
            throw std::runtime_error("first construction fails");
        }
    }
};

template <class Lock>
void ExpectRetryAfterThrowingConstructor() {
    using Subject = Failing<Lock>;
    EXPECT_THROW(Subject::GetInstance(), std::runtime_error);
    EXPECT_EQ(Subject::GetExistingInstance(), nullptr) << "a failed creation publishes nothing";
    // The lock was released: a request from another thread does not block.
    Subject* created = nullptr;
    // If the failed creation had left the lock held, this request from another thread would wait
    // forever.
    std::thread other([&] { created = Subject::GetInstance(); });
    other.join();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Subject::attempts, 2);
    EXPECT_EQ(Subject::GetInstance(), created);
    EXPECT_EQ(Subject::GetExistingInstance(), created);
}

TEST(Singleton, ThrowingConstructorUnderReaderWriterLock_ReleasesTheLockAndRetries) {
    ExpectRetryAfterThrowingConstructor<vesk::util::rw_lock>();
}

TEST(Singleton, ThrowingConstructorUnderSpinLock_ReleasesTheLockAndRetries) {
    ExpectRetryAfterThrowingConstructor<SpinLock>();
}

// Requested from a static initialiser of this unit: the class lock and the
// instance pointer must already be usable then.
struct EarlyUser : Singleton<EarlyUser, SpinLock>, virtual RefCounted {
    int value = 42;
};
struct RequestsDuringStaticInitialisation {
    RequestsDuringStaticInitialisation() : seen(EarlyUser::GetInstance()) {}
    EarlyUser* seen;
};
// A namespace-scope object, so its constructor runs during static initialisation, before any test.
RequestsDuringStaticInitialisation early;

TEST(Singleton, RequestFromAStaticInitialiser_IsTheLaterInstance) {
    ASSERT_NE(early.seen, nullptr);
    // The later request returns the object made during static initialisation instead of a second
    // one.
    EXPECT_EQ(early.seen, EarlyUser::GetInstance());
    EXPECT_EQ(early.seen->value, 42);
}

}  // namespace
