#include <GraphicUtils/BandWorkers.h>

#include <system_error>

namespace GraphicUtils {

BandWorkers::BandWorkers(int threads) {
    for (int index = 1; index < threads; ++index) {
        try {
            mHelpers.emplace_back([this, index] { HelperLoop(index); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mStart.notify_all();
    for (std::thread& helper : mHelpers) {
        helper.join();
    }
}

void BandWorkers::Band(int32_t count, int index, int bands, int32_t& first, int32_t& end) noexcept {
    first = static_cast<int32_t>(static_cast<int64_t>(count) * index / bands);
    end = static_cast<int32_t>(static_cast<int64_t>(count) * (index + 1) / bands);
}

void BandWorkers::Run(int32_t count,
                      const std::function<void(int32_t first, int32_t end)>& task) noexcept {
    if (count <= 0) {
        return;
    }
    const int bands = count < Threads() ? static_cast<int>(count) : Threads();
    if (bands > 1) {
        std::lock_guard<std::mutex> lock(mMutex);
        mTask = &task;
        mCount = count;
        mBands = bands;
        mPending = bands - 1;
        ++mRound;
    }
    if (bands > 1) {
        mStart.notify_all();
    }
    int32_t first;
    int32_t end;
    Band(count, 0, bands, first, end);
    task(first, end);
    if (bands > 1) {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return mPending == 0; });
        mTask = nullptr;
    }
}

void BandWorkers::HelperLoop(int index) noexcept {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mStart.wait(lock, [this, seen] { return mStop || mRound != seen; });
        if (mStop) {
            return;
        }
        seen = mRound;
        if (index >= mBands) {
            continue;
        }
        const auto* task = mTask;
        int32_t first;
        int32_t end;
        Band(mCount, index, mBands, first, end);
        lock.unlock();
        (*task)(first, end);
        lock.lock();
        if (--mPending == 0) {
            mDone.notify_one();
        }
    }
}

}  // namespace GraphicUtils
