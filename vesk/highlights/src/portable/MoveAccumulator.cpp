/*
 * Collects pointer moves and requests from any thread into one ordered list of steps under a
 * mutex. Consecutive moves merge into a single step, while each request gets a step of its own, so
 * a request stays between the moves that came before and after it. Add and AddRequest return true
 * only when the list goes from idle to pending, which tells the caller to post one wakeup.
 * TakeSteps hands the whole list over and clears that flag, and Take sums its moves. Sums are kept
 * in 64 bits, saturated near 2^62, and are clamped to int32 only when handed out.
 */
#include <Highlights/MoveAccumulator.h>

#include <algorithm>
#include <limits>

namespace Highlights {

namespace {

// With sums held within ±2^62, adding any int32 delta stays far below the int64 limit of 2^63, so
// AddSaturated itself can never overflow.
constexpr std::int64_t kSumLimit = std::int64_t{1} << 62;

std::int64_t AddSaturated(std::int64_t sum, std::int32_t delta) {
    return std::clamp(sum + delta, -kSumLimit, kSumLimit);
}

std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Widening before the add makes overflow saturate instead of wrap: INT32_MAX + 1 gives INT32_MAX.
std::int32_t AddDeltas(std::int32_t a, std::int32_t b) {
    return ToInt32(static_cast<std::int64_t>(a) + b);
}

void AppendMove(std::vector<PlaneStep>& steps, std::int32_t dx, std::int32_t dy) {
    // A move after a request, or into an empty list, opens a new step, so that the request keeps
    // its place.
    if (steps.empty() || steps.back().isRequest) {
        steps.push_back(PlaneStep{false, MoveDelta{dx, dy}, 0});
        return;
    }
    MoveDelta& last = steps.back().move;
    last.dx = AddDeltas(last.dx, dx);
    last.dy = AddDeltas(last.dy, dy);
}

// Called only with mMutex held. It returns true just once per pending period, so one post covers
// any number of adds.
bool MoveAccumulator::MarkPending() {
    if (mPending) {
        return false;
    }
    mPending = true;
    return true;
}

bool MoveAccumulator::Add(std::int32_t dx, std::int32_t dy) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSteps.empty() || mSteps.back().isRequest) {
        mSteps.push_back(Step{});
    }
    Step& last = mSteps.back();
    last.dx = AddSaturated(last.dx, dx);
    last.dy = AddSaturated(last.dy, dy);
    return MarkPending();
}

bool MoveAccumulator::AddRequest(int request) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSteps.push_back(Step{true, 0, 0, request});
    return MarkPending();
}

// The steps are kept. With the flag cleared, the next Add or AddRequest returns true again and the
// caller retries the post.
void MoveAccumulator::PostFailed() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPending = false;
}

MoveDelta MoveAccumulator::Take() {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    // Request steps carry zero moves, so only the moves count toward the sum, and the requests
    // themselves are dropped.
    for (const PlaneStep& step : TakeSteps()) {
        dx += step.move.dx;
        dy += step.move.dy;
    }
    return MoveDelta{ToInt32(dx), ToInt32(dy)};
}

std::vector<PlaneStep> MoveAccumulator::TakeSteps() {
    std::vector<Step> taken;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Swapping under the lock empties mSteps in one step, and the conversion afterwards runs
        // without holding the lock.
        taken.swap(mSteps);
        mPending = false;
    }
    std::vector<PlaneStep> steps;
    steps.reserve(taken.size());
    for (const Step& step : taken) {
        steps.push_back(
            PlaneStep{step.isRequest, MoveDelta{ToInt32(step.dx), ToInt32(step.dy)}, step.request});
    }
    return steps;
}

void MoveAccumulator::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSteps.clear();
    mPending = false;
}

}  // namespace Highlights
