#pragma once

// The moves sent to a plane while its worker has not yet taken the earlier
// ones. A remote can send moves far faster than a plane draws; one posted
// message per move would pile up in the worker's queue (where the end request
// would wait behind them, and where a full queue refuses posts). Instead the
// deltas are added up here and at most one move message is pending: the
// worker takes the whole sum when it handles that message.
//
// Threads: Add and PostFailed on the thread that sends moves (the main
// thread), Take and Clear on the plane's worker; a mutex guards the sum.

#include <cstdint>
#include <mutex>

namespace Highlights {

struct MoveDelta {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// a + b kept within 32 bits: a pending sum plus a message's own delta.
std::int32_t AddDeltas(std::int32_t a, std::int32_t b);

class MoveAccumulator {
public:
    // Adds a move; true when no move message is pending, so the caller must
    // post one (and report a failed post with PostFailed).
    bool Add(std::int32_t dx, std::int32_t dy);
    // The post Add asked for failed: no message is pending, the sum stays and
    // goes with the next move's post (or is taken at the end).
    void PostFailed();
    // Takes the sum (each coordinate kept within 32 bits) and ends the
    // pending mark: the next Add posts again.
    MoveDelta Take();
    // Drops the sum and the pending mark: moves meant for a window that has
    // ended must not reach the next one.
    void Clear();

private:
    std::mutex mMutex;
    // 64-bit sums, saturated far above what 32-bit deltas can add up to
    // in practice.
    std::int64_t mDx = 0;
    std::int64_t mDy = 0;
    bool mPending = false;
};

}  // namespace Highlights
