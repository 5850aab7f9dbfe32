/*
 * Tests MoveAccumulator, which lets a sender thread merge pointer moves and requests while a
 * worker thread takes them. Add and AddRequest return true only when no message is pending, so the
 * sender posts one message for each batch. Take or TakeSteps empties the batch and allows the next
 * post, while PostFailed allows it but keeps the batch. The threaded tests run a sending loop
 * against the TakeForEachMessage worker and check that no delta or request is lost, repeated or
 * reordered.
 */
#include <Highlights/MoveAccumulator.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace Highlights {
namespace {

// A plane's worker: takes once for each move message posted, until the
// sender is done and every message has been handled.
template <class Take>
std::thread TakeForEachMessage(const std::atomic<int>& messages, const std::atomic<bool>& done,
                               Take take) {
    // The lambda captures both atomics by reference, so the caller must keep them alive until it
    // joins the thread.
    return std::thread([&messages, &done, take]() mutable {
        int handled = 0;
        for (;;) {
            // done is read before messages, so any post counted before done was set is still seen
            // by the load that follows; the loop stops only when done is set and every counted
            // message has been taken.
            const bool finished = done.load();
            if (messages.load() > handled) {
                ++handled;
                // Take is called once per counted message, and the loop busy-waits between
                // messages.
                take();
            } else if (finished) {
                break;
            }
        }
    });
}

TEST(MoveAccumulatorTest, Add_OnlyTheFirstMoveAsksForAPostAndTakeReturnsTheSum) {
    MoveAccumulator moves;
    // Only the first Add asks for a post; the later ones merge into it: dx 3+10-1 = 12, dy -4+20+0
    // = 16.
    EXPECT_TRUE(moves.Add(3, -4));
    EXPECT_FALSE(moves.Add(10, 20)) << "a second message while one is pending";
    EXPECT_FALSE(moves.Add(-1, 0));
    const MoveDelta sum = moves.Take();
    EXPECT_EQ(sum.dx, 12);
    EXPECT_EQ(sum.dy, 16);
    EXPECT_TRUE(moves.Add(1, 1)) << "after the take the next move posts again";
    // Clear drops both the sum and the pending flag, so even a zero move then asks for a post
    // again.
    moves.Clear();
    const MoveDelta cleared = moves.Take();
    EXPECT_EQ(cleared.dx, 0);
    EXPECT_EQ(cleared.dy, 0);
    EXPECT_TRUE(moves.Add(0, 0)) << "a cleared accumulator has no pending message";
}

TEST(MoveAccumulatorTest, PostFailed_KeepsTheSumAndTheNextMovePostsAgain) {
    MoveAccumulator moves;
    ASSERT_TRUE(moves.Add(5, 6));
    // After a failed post the pending flag is dropped but the sum is kept: 5+1 = 6, 6+1 = 7.
    moves.PostFailed();
    EXPECT_TRUE(moves.Add(1, 1)) << "nothing is pending after a failed post";
    const MoveDelta sum = moves.Take();
    EXPECT_EQ(sum.dx, 6) << "the failed post's move was lost";
    EXPECT_EQ(sum.dy, 7);
}

TEST(MoveAccumulatorTest, Take_SumBeyond32Bits_SaturatesInsteadOfWrapping) {
    MoveAccumulator moves;
    for (int i = 0; i < 4; ++i) {
        // Four INT32_MAX adds would reach about 8.6e9; Take clamps the result to the int32 range.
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
    std::thread worker = TakeForEachMessage(messages, done, [&] {
        const MoveDelta part = moves.Take();
        takenX += part.dx;
        takenY += part.dy;
    });
    for (int i = 0; i < kMoves; ++i) {
        // Only a true return is posted, so the counter matches the messages the worker would
        // receive.
        if (moves.Add(1, -2)) {
            messages.fetch_add(1);
        }
    }
    done.store(true);
    worker.join();
    // Moves added after the worker's last take are still here, and they must be counted in the
    // total.
    const MoveDelta rest = moves.Take();
    EXPECT_EQ(takenX + rest.dx, kMoves);
    EXPECT_EQ(takenY + rest.dy, -2 * kMoves);
    // Fewer messages than moves shows that Add merged moves while a message was pending.
    EXPECT_LT(messages.load(), kMoves) << "no move was merged";
}

// Requests keep their place among the moves: the moves before a request
// are summed apart from those after it.
TEST(MoveAccumulatorTest, AddRequest_KeepsItsPlaceAmongTheMovesAndAsksForAPostLikeAMove) {
    MoveAccumulator moves;
    EXPECT_TRUE(moves.AddRequest(7)) << "a request alone needs the message too";
    EXPECT_FALSE(moves.Add(1, 2));
    EXPECT_FALSE(moves.Add(3, 4));
    // Requests never merge, not even equal ones, while the moves between them are summed: 1+3 = 4,
    // 2+4 = 6.
    EXPECT_FALSE(moves.AddRequest(8));
    EXPECT_FALSE(moves.AddRequest(8));
    EXPECT_FALSE(moves.Add(-5, 0));
    const std::vector<PlaneStep> steps = moves.TakeSteps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_TRUE(steps[0].isRequest);
    EXPECT_EQ(steps[0].request, 7);
    EXPECT_FALSE(steps[1].isRequest);
    EXPECT_EQ(steps[1].move.dx, 4);
    EXPECT_EQ(steps[1].move.dy, 6);
    EXPECT_TRUE(steps[2].isRequest && steps[3].isRequest) << "two requests are two steps";
    EXPECT_EQ(steps[2].request, 8);
    EXPECT_EQ(steps[3].request, 8);
    EXPECT_FALSE(steps[4].isRequest);
    EXPECT_EQ(steps[4].move.dx, -5);
    EXPECT_TRUE(moves.TakeSteps().empty());
    EXPECT_TRUE(moves.AddRequest(9)) << "after the take the next step posts again";
    // Request 9 survives the failed post, and the next move becomes a second step.
    moves.PostFailed();
    EXPECT_TRUE(moves.Add(1, 1)) << "nothing is pending after a failed post";
    const std::vector<PlaneStep> kept = moves.TakeSteps();
    ASSERT_EQ(kept.size(), 2u) << "the failed post's request was lost";
    EXPECT_EQ(kept[0].request, 9);
    moves.AddRequest(10);
    // Clear drops queued requests as well as moves.
    moves.Clear();
    EXPECT_TRUE(moves.TakeSteps().empty());
}

TEST(MoveAccumulatorTest, AppendMove_JoinsATrailingMoveOtherwiseAddsAStep) {
    std::vector<PlaneStep> steps;
    AppendMove(steps, 2, 3);
    ASSERT_EQ(steps.size(), 1u);
    // This joins the trailing move: 2+INT32_MAX clamps to INT32_MAX and 3-1 = 2.
    AppendMove(steps, INT32_MAX, -1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].move.dx, INT32_MAX) << "saturates instead of wrapping";
    EXPECT_EQ(steps[0].move.dy, 2);
    steps.push_back(PlaneStep{true, {}, 4});
    // A request step ends the run of moves, so this move starts a new step instead of merging.
    AppendMove(steps, -1, 0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].move.dx, -1);
}

// A sender of moves and requests and a worker at once: the requests arrive
// once each, in order, and between two of them exactly the moves sent
// between them.
TEST(MoveAccumulatorTest, SenderAndWorkerAtOnce_RequestsInOrderWithTheirMovesBetween) {
    MoveAccumulator moves;
    constexpr int kMoves = 100000;
    constexpr int kMovesPerRequest = 97;
    std::atomic<int> messages{0};
    std::atomic<bool> done{false};
    std::vector<PlaneStep> seen;
    std::thread worker = TakeForEachMessage(messages, done, [&] {
        for (const PlaneStep& step : moves.TakeSteps()) {
            seen.push_back(step);
        }
    });
    int requests = 0;
    for (int i = 1; i <= kMoves; ++i) {
        if (moves.Add(1, -1)) {
            messages.fetch_add(1);
        }
        // A request follows every 97th move; short-circuiting calls AddRequest only then, and
        // requests are numbered from 1.
        if (i % kMovesPerRequest == 0 && moves.AddRequest(++requests)) {
            messages.fetch_add(1);
        }
    }
    done.store(true);
    worker.join();
    for (const PlaneStep& step : moves.TakeSteps()) {
        seen.push_back(step);
    }
    int nextRequest = 1;
    std::int64_t movedSinceRequest = 0;
    std::int64_t moved = 0;
    for (const PlaneStep& step : seen) {
        if (step.isRequest) {
            ASSERT_EQ(step.request, nextRequest) << "a request lost, repeated or out of order";
            // However the merges split the moves, the move steps between two requests must sum to
            // exactly 97.
            ASSERT_EQ(movedSinceRequest, kMovesPerRequest) << "before request " << nextRequest;
            ++nextRequest;
            movedSinceRequest = 0;
        } else {
            // Each step is a sum of (1, -1) moves, so dx is always -dy.
            EXPECT_EQ(step.move.dx, -step.move.dy);
            movedSinceRequest += step.move.dx;
            moved += step.move.dx;
        }
    }
    EXPECT_EQ(nextRequest - 1, requests);
    EXPECT_EQ(moved, kMoves);
}

}  // namespace
}  // namespace Highlights
