#include <Highlights/MoveAccumulator.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace Highlights {
namespace {

TEST(MoveAccumulatorTest, Add_OnlyTheFirstMoveAsksForAPostAndTakeReturnsTheSum) {
    MoveAccumulator moves;
    EXPECT_TRUE(moves.Add(3, -4));
    EXPECT_FALSE(moves.Add(10, 20)) << "a second message while one is pending";
    EXPECT_FALSE(moves.Add(-1, 0));
    const MoveDelta sum = moves.Take();
    EXPECT_EQ(sum.dx, 12);
    EXPECT_EQ(sum.dy, 16);
    EXPECT_TRUE(moves.Add(1, 1)) << "after the take the next move posts again";
    moves.Clear();
    const MoveDelta cleared = moves.Take();
    EXPECT_EQ(cleared.dx, 0);
    EXPECT_EQ(cleared.dy, 0);
    EXPECT_TRUE(moves.Add(0, 0)) << "a cleared accumulator has no pending message";
}

TEST(MoveAccumulatorTest, PostFailed_KeepsTheSumAndTheNextMovePostsAgain) {
    MoveAccumulator moves;
    ASSERT_TRUE(moves.Add(5, 6));
    moves.PostFailed();
    EXPECT_TRUE(moves.Add(1, 1)) << "nothing is pending after a failed post";
    const MoveDelta sum = moves.Take();
    EXPECT_EQ(sum.dx, 6) << "the failed post's move was lost";
    EXPECT_EQ(sum.dy, 7);
}

TEST(MoveAccumulatorTest, Take_SumBeyond32Bits_SaturatesInsteadOfWrapping) {
    MoveAccumulator moves;
    for (int i = 0; i < 4; ++i) {
        moves.Add(INT32_MAX, INT32_MIN);
    }
    const MoveDelta sum = moves.Take();
    EXPECT_EQ(sum.dx, INT32_MAX);
    EXPECT_EQ(sum.dy, INT32_MIN);
}

// A sender and a worker at once: every delta arrives exactly once, with
// fewer messages than moves.
TEST(MoveAccumulatorTest, SenderAndWorkerAtOnce_TheTakenSumsAddUpToEveryMove) {
    MoveAccumulator moves;
    constexpr int kMoves = 200000;
    std::atomic<int> messages{0};
    std::atomic<bool> done{false};
    std::int64_t takenX = 0;
    std::int64_t takenY = 0;
    int handled = 0;
    std::thread worker([&] {
        for (;;) {
            const bool finished = done.load();
            if (messages.load() > handled) {
                ++handled;
                const MoveDelta part = moves.Take();
                takenX += part.dx;
                takenY += part.dy;
            } else if (finished) {
                break;
            }
        }
    });
    for (int i = 0; i < kMoves; ++i) {
        if (moves.Add(1, -2)) {
            messages.fetch_add(1);
        }
    }
    done.store(true);
    worker.join();
    const MoveDelta rest = moves.Take();
    EXPECT_EQ(takenX + rest.dx, kMoves);
    EXPECT_EQ(takenY + rest.dy, -2 * kMoves);
    EXPECT_LT(messages.load(), kMoves) << "no move was merged";
}

}  // namespace
}  // namespace Highlights
