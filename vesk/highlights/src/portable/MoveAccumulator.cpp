#include <Highlights/MoveAccumulator.h>

#include <algorithm>
#include <limits>

namespace Highlights {

namespace {

constexpr std::int64_t kSumLimit = std::int64_t{1} << 62;

std::int64_t AddSaturated(std::int64_t sum, std::int32_t delta) {
    return std::clamp(sum + delta, -kSumLimit, kSumLimit);
}

std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t AddDeltas(std::int32_t a, std::int32_t b) {
    return ToInt32(static_cast<std::int64_t>(a) + b);
}

bool MoveAccumulator::Add(std::int32_t dx, std::int32_t dy) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDx = AddSaturated(mDx, dx);
    mDy = AddSaturated(mDy, dy);
    if (mPending) {
        return false;
    }
    mPending = true;
    return true;
}

void MoveAccumulator::PostFailed() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPending = false;
}

MoveDelta MoveAccumulator::Take() {
    std::lock_guard<std::mutex> lock(mMutex);
    const MoveDelta taken{ToInt32(mDx), ToInt32(mDy)};
    mDx = 0;
    mDy = 0;
    mPending = false;
    return taken;
}

void MoveAccumulator::Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mDx = 0;
    mDy = 0;
    mPending = false;
}

}  // namespace Highlights
