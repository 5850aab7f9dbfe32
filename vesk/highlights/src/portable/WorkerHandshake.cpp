#include <Highlights/WorkerHandshake.h>

#include <algorithm>

namespace Highlights {

std::uint64_t WorkerHandshake::ExpectReport() {
    std::lock_guard<std::mutex> lock(mMutex);
    return ++mExpected;
}

void WorkerHandshake::Report(std::uint64_t ticket) {
    Update([this, ticket] { mReported = std::max(mReported, ticket); });
}

bool WorkerHandshake::WaitForReport(std::uint64_t ticket, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [this, ticket] { return mReported >= ticket; });
}

}  // namespace Highlights
