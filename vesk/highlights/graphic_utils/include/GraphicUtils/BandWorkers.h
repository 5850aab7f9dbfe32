#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace GraphicUtils {

// Runs one task over bands of rows on a fixed set of helper threads and the
// calling thread together, and returns when every band is done. The rows are
// cut in a few bands per thread, which the threads take in turn, so that a
// thread the system keeps waiting does not hold up the run. Between runs the
// helpers watch for the next one for a moment (the runs of one frame follow
// each other closely) and then block; they touch nothing but the task they
// are given, so the buffers a task writes stay the caller's: the caller is
// blocked in Run while the helpers use them. One thread calls Run at a time
// (the owner's).
class BandWorkers {
public:
    // Starts one helper thread running loop; throws what std::thread's
    // constructor throws. Tests put in one that fails.
    using HelperStarter = std::function<std::thread(std::function<void()> loop)>;

    // threads counts the caller: threads - 1 helpers are started (none for
    // 1 or less). Helpers that cannot be started are done without.
    explicit BandWorkers(int threads, const HelperStarter& start = &StartHelper);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // The threads a run uses, the caller included.
    int Threads() const noexcept { return static_cast<int>(mHelpers.size()) + 1; }

    // Calls task(first, end) for bands of rows that together cover 0 ...
    // count - 1 once, on the calling thread and the helpers; at most count
    // bands. The task must not throw.
    void Run(int32_t count, const std::function<void(int32_t first, int32_t end)>& task) noexcept;

private:
    static std::thread StartHelper(std::function<void()> loop);
    void HelperLoop() noexcept;
    // Takes the bands of the run `round` one by one until none is left.
    void TakePieces(uint32_t round, const std::function<void(int32_t, int32_t)>& task,
                    int32_t count, int32_t pieces) noexcept;

    std::mutex mMutex;
    std::condition_variable mStart;
    std::condition_variable mDone;
    // Guarded by mMutex.
    const std::function<void(int32_t, int32_t)>* mTask = nullptr;
    int32_t mCount = 0;
    int32_t mPieces = 0;
    uint32_t mRound = 0;
    int32_t mFinished = 0;
    bool mStop = false;
    // The run's number in the high 32 bits, the next band to take in the low.
    std::atomic<uint64_t> mTicket{0};
    // Read without the lock by threads that watch for work or for its end
    // before they block: the number of the last run whose bands are all
    // done, and whether the helpers are to stop.
    std::atomic<uint32_t> mDoneRound{0};
    std::atomic<bool> mStopping{false};
    std::vector<std::thread> mHelpers;
};

}  // namespace GraphicUtils
