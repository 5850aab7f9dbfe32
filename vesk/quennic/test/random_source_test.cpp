/*
 * Tests RandomSource: the default OpenSSL-backed source fills whole buffers with differing bytes.
 * A ScriptedRandomSource installed through ScopedRandomSource replaces the process-wide source for
 * one scope, which lets Getui32's byte order and its short-read error be checked.
 */
#include <quennic/util/random_source.h>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/scripted_random_source.h>

namespace {

using quennic::testing::RaisesFormatError;
using quennic::testing::ScopedRandomSource;
using quennic::testing::ScriptedRandomSource;
using quennic::util::RandomSource;

TEST(RandomSource, OpenSsl_DeliversEveryByteAndDiffersBetweenDraws) {
    std::array<std::uint8_t, 32> a{}, b{};
    ASSERT_EQ(RandomSource::Get().GetBytes(a.data(), a.size()), a.size());
    ASSERT_EQ(RandomSource::Get().GetBytes(b.data(), b.size()), b.size());
    // Two independent 32-byte draws come out equal only by an extremely unlikely chance.
    EXPECT_NE(a, b);
}

TEST(RandomSource, Getui32_IsLeastSignificantByteFirst) {
    ScriptedRandomSource source;
    source.Push({0x01, 0x02, 0x03, 0x04});
    ScopedRandomSource installed(source);
    // The bytes 01 02 03 04 are delivered in that order and give 0x04030201: the first byte lands
    // in the lowest eight bits.
    EXPECT_EQ(RandomSource::Get().Getui32(), 0x04030201u);
}

TEST(RandomSource, Getui32_ShortDelivery_Raises) {
    // In ShortRead mode the empty script delivers fewer bytes than asked for. With three bytes
    // queued, the four-byte request comes up short and must raise.
    ScriptedRandomSource source(ScriptedRandomSource::WhenEmpty::ShortRead);
    source.Push({0x01, 0x02, 0x03});
    ScopedRandomSource installed(source);
    EXPECT_TRUE(RaisesFormatError([] { RandomSource::Get().Getui32(); },
                                  "Unable to get 4 random bytes for value."));
}

TEST(RandomSource, Install_ReplacesAndRestores) {
    RandomSource* const before = &RandomSource::Get();
    {
        ScriptedRandomSource source;
        ScopedRandomSource installed(source);
        EXPECT_EQ(&RandomSource::Get(), &source);
    }
    // Once the scope ends, Get returns the very source it returned before.
    EXPECT_EQ(&RandomSource::Get(), before);
}

}  // namespace
