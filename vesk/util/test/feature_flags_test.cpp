/*
 * Tests the features set on its own. is_enabled returns the stored value or the given default, and
 * counts every query per key, stored or not. set replaces any earlier value, keys are
 * case-sensitive, and the empty key is an ordinary key. The counts stay exact under concurrent
 * queries.
 */
#include <vesk/util/feature_flags.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vesk::util::feature_flags::features;

TEST(Features, QueryOnEmptySet_ReturnsDefaultAndCountsWithoutStoring) {
    features flags;
    const std::string beta = "beta";
    EXPECT_TRUE(flags.is_enabled(beta, true));
    EXPECT_FALSE(flags.is_enabled(beta, false));
    EXPECT_EQ(flags.query_count(beta), 2u);
    EXPECT_FALSE(flags.has_value(beta));
}

TEST(Features, LastWriteWins_StoredFalseBeatsDefaultTrue) {
    features flags;
    flags.set("beta", true);
    flags.set("beta", false);
    EXPECT_FALSE(flags.is_enabled("beta", true));
}

TEST(Features, Keys_AreCaseSensitiveAndEmptyIsOrdinary) {
    features flags;
    flags.set("Beta", true);
    flags.set("", true);
    EXPECT_FALSE(flags.is_enabled("beta", false));
    EXPECT_TRUE(flags.is_enabled("Beta", false));
    EXPECT_TRUE(flags.is_enabled("", false));
    EXPECT_EQ(flags.query_count("beta"), 1u);
    EXPECT_EQ(flags.query_count("Beta"), 1u);
}

// 8 threads each query beta 2000 times and their own key 2000 times. The expected count for beta
// is 16000, and for each thread's key it is 2000. No count may be lost to a race.
TEST(Features, ConcurrentQueries_KeepExactCounts) {
    features flags;
    flags.set("beta", true);
    constexpr int threads = 8;
    constexpr int queries = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, because the loop variable changes after each thread starts.
        workers.emplace_back([&, t] {
            for (int i = 0; i < queries; ++i) {
                EXPECT_TRUE(flags.is_enabled("beta", false));
                flags.is_enabled("key" + std::to_string(t), false);
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(flags.query_count("beta"), static_cast<std::uint32_t>(threads * queries));
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(flags.query_count("key" + std::to_string(t)),
                  static_cast<std::uint32_t>(queries));
    }
}

}  // namespace
