#include <GraphicUtils/BandWorkers.h>

#include <chrono>
#include <new>
#include <system_error>

namespace GraphicUtils {

namespace {

// Pieces per thread: a thread that the system keeps waiting leaves its
// pieces to the others instead of holding up the whole run.
constexpr int kPiecesPerThread = 4;

constexpr uint64_t kPieceMask = 0xFFFFFFFFu;

// How long a thread that has run out of work watches for the next run (a
// helper) or for the last band (the caller) before it blocks. The runs of one
// frame follow each other within microseconds, while waking a blocked thread
// takes tens of microseconds, and a few hundred under Wine, where it goes
// through the server.
constexpr std::chrono::microseconds kWatch{100};

// Calls done() until it is true or kWatch has passed; whether it became true.
template <typename Done>
bool Watch(const Done& done) noexcept {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    for (;;) {
        for (int poll = 0; poll < 64; ++poll) {
            if (done()) {
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) {
            return done();
        }
    }
}

}  // namespace

BandWorkers::BandWorkers(int threads, const HelperStarter& start) {
    if (threads <= 1) {
        return;
    }
    // Room for every helper first: a started thread must reach the vector,
    // since a joinable std::thread destroyed on the way ends the process.
    // Whatever fails after that (no thread, no memory for its state) leaves
    // the helpers started so far to do the work.
    try {
        mHelpers.reserve(static_cast<size_t>(threads) - 1);
        for (int index = 1; index < threads; ++index) {
            mHelpers.push_back(start([this] { HelperLoop(); }));
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

std::thread BandWorkers::StartHelper(std::function<void()> loop) {
    return std::thread(std::move(loop));
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mStopping.store(true, std::memory_order_release);
    }
    mStart.notify_all();
    for (std::thread& helper : mHelpers) {
        helper.join();
    }
}

void BandWorkers::Run(int32_t count,
                      const std::function<void(int32_t first, int32_t end)>& task) noexcept {
    if (count <= 0) {
        return;
    }
    const int64_t wanted = static_cast<int64_t>(Threads()) * kPiecesPerThread;
    const int32_t pieces = static_cast<int32_t>(count < wanted ? count : wanted);
    if (pieces == 1 || mHelpers.empty()) {
        task(0, count);
        return;
    }
    uint32_t round;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        round = ++mRound;
        mTask = &task;
        mCount = count;
        mPieces = pieces;
        mFinished = 0;
        mTicket.store(static_cast<uint64_t>(round) << 32, std::memory_order_release);
    }
    mStart.notify_all();
    TakePieces(round, task, count, pieces);
    Watch([this, round] { return mDoneRound.load(std::memory_order_acquire) == round; });
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this, pieces] { return mFinished == pieces; });
}

void BandWorkers::TakePieces(uint32_t round, const std::function<void(int32_t, int32_t)>& task,
                             int32_t count, int32_t pieces) noexcept {
    int32_t finished = 0;
    uint64_t ticket = mTicket.load(std::memory_order_acquire);
    for (;;) {
        // A ticket of another round, or none left: this thread is done. The
        // round's task stays valid while one of its pieces is unfinished.
        if ((ticket >> 32) != round || static_cast<int32_t>(ticket & kPieceMask) >= pieces) {
            break;
        }
        if (!mTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            continue;
        }
        const int64_t piece = static_cast<int64_t>(ticket & kPieceMask);
        task(static_cast<int32_t>(count * piece / pieces),
             static_cast<int32_t>(count * (piece + 1) / pieces));
        ++finished;
        ticket = mTicket.load(std::memory_order_acquire);
    }
    if (finished > 0) {
        std::lock_guard<std::mutex> lock(mMutex);
        mFinished += finished;
        if (mFinished == pieces) {
            mDoneRound.store(round, std::memory_order_release);
            mDone.notify_one();
        }
    }
}

void BandWorkers::HelperLoop() noexcept {
    uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        lock.unlock();
        Watch([this, &seen] {
            return (mTicket.load(std::memory_order_acquire) >> 32) != seen ||
                   mStopping.load(std::memory_order_acquire);
        });
        lock.lock();
        mStart.wait(lock, [this, seen] { return mStop || mRound != seen; });
        if (mStop) {
            return;
        }
        seen = mRound;
        const auto* task = mTask;
        const int32_t count = mCount;
        const int32_t pieces = mPieces;
        lock.unlock();
        TakePieces(seen, *task, count, pieces);
        lock.lock();
    }
}

}  // namespace GraphicUtils
