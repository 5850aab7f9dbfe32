#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace GraphicUtils {

// Runs one task over bands of rows on a fixed set of helper threads and the
// calling thread together, and returns when every band is done. The helpers
// wait between runs and touch nothing but the task they are given, so the
// buffers a task writes stay the caller's: the caller is blocked in Run while
// the helpers use them. One thread calls Run at a time (the owner's).
class BandWorkers {
public:
    // threads counts the caller: threads - 1 helpers are started (none for
    // 1 or less). Helpers that cannot be started are done without.
    explicit BandWorkers(int threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // The threads a run uses, the caller included.
    int Threads() const noexcept { return static_cast<int>(mHelpers.size()) + 1; }

    // Calls task(first, end) for the bands of rows 0 ... count - 1, one band
    // per thread (fewer when count is smaller), band 0 on the calling thread.
    // The task must not throw.
    void Run(int32_t count, const std::function<void(int32_t first, int32_t end)>& task) noexcept;

private:
    void HelperLoop(int index) noexcept;
    static void Band(int32_t count, int index, int bands, int32_t& first, int32_t& end) noexcept;

    std::mutex mMutex;
    std::condition_variable mStart;
    std::condition_variable mDone;
    // Guarded by mMutex.
    const std::function<void(int32_t, int32_t)>* mTask = nullptr;
    int32_t mCount = 0;
    int mBands = 0;
    uint64_t mRound = 0;
    int mPending = 0;
    bool mStop = false;
    std::vector<std::thread> mHelpers;
};

}  // namespace GraphicUtils
