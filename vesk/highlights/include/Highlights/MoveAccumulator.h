#pragma once

// The moves sent to a plane while its worker has not yet taken the earlier
// ones. A remote can send moves far faster than a plane draws; one posted
// message per move would pile up in the worker's queue (where the end request
// would wait behind them, and where a full queue refuses posts). Instead the
// deltas are added up here and at most one move message is pending: the
// worker takes the whole sum when it handles that message.
//
// A plane's own requests (the annotation's resets) travel the same way, as
// steps between the sums: they keep their place among the moves, and the end
// request, which drops whatever waits in the worker's queue, still finds them
// here and applies them before the window ends.
//
// Threads: Add, AddRequest and PostFailed on the thread that sends moves (the
// main thread), Take, TakeSteps and Clear on the plane's worker; a mutex
// guards the steps.

#include <cstdint>
#include <mutex>
#include <vector>

namespace Highlights {

struct MoveDelta {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// What was sent, in order: a sum of moves, or one of the plane's own
// requests (an id the plane defines).
struct PlaneStep {
    bool isRequest = false;
    MoveDelta move;
    int request = 0;
};

// a + b kept within 32 bits: a pending sum plus a message's own delta.
std::int32_t AddDeltas(std::int32_t a, std::int32_t b);

// Adds a move after steps: into the last step when that is a move, else as a
// new step.
void AppendMove(std::vector<PlaneStep>& steps, std::int32_t dx, std::int32_t dy);

class MoveAccumulator {
public:
    // Adds a move; true when no move message is pending, so the caller must
    // post one (and report a failed post with PostFailed).
    bool Add(std::int32_t dx, std::int32_t dy);
    // Adds a request of the plane's own after the moves sent before it; true
    // when the caller must post the move message, as for Add.
    bool AddRequest(int request);
    // The post Add asked for failed: no message is pending, the steps stay
    // and go with the next post (or are taken at the end).
    void PostFailed();
    // Takes the sum of the moves (each coordinate kept within 32 bits) and
    // ends the pending mark: the next Add posts again. For planes that send
    // no requests of their own.
    MoveDelta Take();
    // Takes every step in the order sent and ends the pending mark.
    std::vector<PlaneStep> TakeSteps();
    // Drops the steps and the pending mark: what was meant for a window that
    // has ended must not reach the next one.
    void Clear();

private:
    // 64-bit sums, saturated far above what 32-bit deltas can add up to in
    // practice.
    struct Step {
        bool isRequest = false;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        int request = 0;
    };
    // Marks a message as pending; whether it was not already.
    bool MarkPending();

    std::mutex mMutex;
    std::vector<Step> mSteps;
    bool mPending = false;
};

}  // namespace Highlights
