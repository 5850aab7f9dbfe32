/*
 * Tests RefCounted through its SharedPtr and MakeShared. The count is shared across pointer types
 * that meet at a virtual base, and the last release deletes the object once. A copied object
 * starts with no references, the count stays exact under concurrent copies, and TryAddReference
 * refuses to revive an object that holds none.
 */
#include <quennic/util/ref_counted.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quennic::util::MakeShared;
using quennic::util::RefCounted;

// Counts Base destructor runs. Each test that checks it resets it first.
std::atomic<int> destroyed{0};

struct Base : virtual RefCounted {
    ~Base() override { destroyed.fetch_add(1); }
};
struct Derived : Base {
    int value = 7;
};

TEST(RefCounted, LastRelease_DeletesOnceThroughTheVirtualBase) {
    destroyed = 0;
    {
        RefCounted::SharedPtr<Derived> derived = MakeShared<Derived>();
        // Converting to a pointer to the base shares the one count, so it reads 2.
        RefCounted::SharedPtr<Base> base = derived;
        EXPECT_EQ(derived->GetReferenceCount(), 2u);
        derived.Reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(base->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, CopyOfAnObject_StartsWithoutReferences) {
    RefCounted::SharedPtr<Derived> original = MakeShared<Derived>();
    // Copying the object does not copy its count: the copy reads 0 and the original stays at 1.
    Derived copy(*original);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    EXPECT_EQ(original->GetReferenceCount(), 1u);
}

TEST(RefCounted, SharedAcrossThreads_IsDeletedExactlyOnce) {
    destroyed = 0;
    {
        RefCounted::SharedPtr<Base> shared = MakeShared<Derived>();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Four threads each make and drop 10000 local references, racing on one count. It must
            // end at the single reference held here.
            threads.emplace_back([copy = shared]() mutable {
                for (int i = 0; i < 10000; ++i) {
                    RefCounted::SharedPtr<Base> local = copy;
                    local.Reset();
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace

namespace {

TEST(RefCounted, TryAddReference_RevivesNoObjectWithoutReferences) {
    Derived unshared;
    // An object with zero references stays at zero; TryAddReference reports failure and does not
    // raise the count.
    EXPECT_FALSE(unshared.TryAddReference());
    EXPECT_EQ(unshared.GetReferenceCount(), 0u);

    RefCounted::SharedPtr<Derived> shared = MakeShared<Derived>();
    ASSERT_TRUE(shared->TryAddReference());
    // AdoptReference takes over the reference TryAddReference just added without adding another,
    // so the count is 2 and not 3.
    auto adopted = RefCounted::SharedPtr<Derived>::AdoptReference(shared.Get());
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    adopted.Reset();
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
}

}  // namespace
