#include <Highlights/WorkerHandshake.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Highlights {
namespace {

using std::chrono::milliseconds;

TEST(WorkerHandshakeTest, LateReportOfAnEarlierStart_DoesNotAnswerTheNewerStartsWait) {
    WorkerHandshake handshake;
    const std::uint64_t first = handshake.ExpectReport();
    EXPECT_FALSE(handshake.WaitForReport(first, milliseconds(1))) << "the first worker is late";

    const std::uint64_t second = handshake.ExpectReport();
    std::thread lateWorker([&handshake, first] { handshake.Report(first); });
    lateWorker.join();
    EXPECT_FALSE(handshake.WaitForReport(second, milliseconds(50)))
        << "the first worker's report answered the second start";

    std::thread secondWorker([&handshake, second] {
        std::this_thread::sleep_for(milliseconds(20));
        handshake.Report(second);
    });
    EXPECT_TRUE(handshake.WaitForReport(second, std::chrono::seconds(20)));
    secondWorker.join();
}

TEST(WorkerHandshakeTest, ReportBeforeTheWait_IsNotMissed) {
    WorkerHandshake handshake;
    const std::uint64_t ticket = handshake.ExpectReport();
    std::thread worker([&handshake, ticket] { handshake.Report(ticket); });
    worker.join();
    EXPECT_TRUE(handshake.WaitForReport(ticket, milliseconds(0)));
}

}  // namespace
}  // namespace Highlights
