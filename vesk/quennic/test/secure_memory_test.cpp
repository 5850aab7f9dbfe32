/*
 * Tests the secure allocator and the types built on it. SecureAllocator hands out zeroed blocks
 * and counts each one it could not lock in memory. SecureString keeps its own copy of its text and
 * reports the allocator's lock state. NullAllocator allocates nothing and leaves memory given to
 * Free untouched.
 */
#include <quennic/crypto/secure_string.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/null_allocator.h>
#include <quennic/util/secure_allocator.h>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::crypto::SecureString;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::NullAllocator;
using quennic::util::SecureAllocator;

TEST(SecureAllocator, Blocks_AreZeroedAndCountedWhenNotLocked) {
    SecureAllocator& allocator = SecureAllocator::Instance();
    const std::size_t fallbacksBefore = allocator.GetFallbackCount();
    auto* block = static_cast<std::uint8_t*>(allocator.Allocate(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    const bool locked = SecureAllocator::IsLocked(block);
    // The fallback count rises by one exactly when this block is not locked.
    EXPECT_EQ(allocator.GetFallbackCount(), fallbacksBefore + (locked ? 0 : 1));
    // The block is filled before Free, which takes the same size it was allocated with.
    std::memset(block, 0xAB, 64);
    allocator.Free(block, 64);
    // A zero-byte request gives null.
    EXPECT_EQ(allocator.Allocate(0), nullptr);
}

TEST(SecureString, HoldsACopyOfTheText) {
    const SecureString text("00ff", 4);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(std::memcmp(text.data(), "00ff", 4), 0);
    // The string's own lock report must agree with the allocator's view of its buffer.
    EXPECT_EQ(text.IsLocked(), SecureAllocator::IsLocked(text.data()));
    EXPECT_TRUE(SecureString().empty());
}

TEST(NullAllocator, AllocatesNothingAndFreesNothing) {
    EXPECT_EQ(NullAllocator::Instance().Allocate(0), nullptr);
    // A zero-byte request gives null, while any real request raises.
    EXPECT_TRUE(RaisesInvalidParameter([] { NullAllocator::Instance().Allocate(1); }));
    std::uint8_t borrowed[4] = {1, 2, 3, 4};
    NullAllocator::Instance().Free(borrowed, sizeof borrowed);
    // Free on memory the allocator never gave out must leave that memory's contents alone.
    EXPECT_EQ(borrowed[3], 4);
}

}  // namespace
