#include <quorvane/strell/global_info.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/job_queue.h>
#include <quennic/util/subscriber.h>
#include <quorvane/strell/spin_lock_check.h>

namespace {

using quennic::util::MakeShared;
using quorvane::strell::GlobalInfo;
using quorvane::strell::GlobalInfoEvents;
using quorvane::strell::diagnostic::spinLockCheck;

using OwnerChange = std::tuple<std::string, std::uint8_t, std::string, std::uint8_t>;

struct OwnerRecorder : quennic::util::Subscriber<GlobalInfoEvents> {
    void OnGlobalInfoOwnerChanged(const std::string& previousOwner, std::uint8_t previousFlag,
                                  const std::string& owner, std::uint8_t flag) override {
        changes.emplace_back(previousOwner, previousFlag, owner, flag);
    }
    std::vector<OwnerChange> changes;
    quennic::util::JobQueue queue{"owner recorder"};
};

TEST(GlobalInfo, SetOwner_ProducesEveryChangeWithThePreviousValues) {
    auto info = MakeShared<GlobalInfo>();
    auto recorder = MakeShared<OwnerRecorder>();
    info->Subscribe(
        *recorder,
        MakeShared<quennic::util::Producer<GlobalInfoEvents>::RunLoopEventDeliveryPolicy>(
            recorder->queue));
    info->SetOwner("b", 1);
    info->SetOwner("b", 1);
    info->SetOwner("", 0);
    ASSERT_TRUE(quennic::testing::DrainRunLoop(recorder->queue));
    const std::vector<OwnerChange> expected{{"", 0, "b", 1}, {"b", 1, "b", 1}, {"b", 1, "", 0}};
    EXPECT_EQ(recorder->changes, expected);
}

TEST(GlobalInfo, ExternalMouseListener_IsFalseUntilSet) {
    auto info = MakeShared<GlobalInfo>();
    EXPECT_FALSE(info->IsExternalMouseListener());
    info->SetExternalMouseListener(true);
    EXPECT_TRUE(info->IsExternalMouseListener());
    EXPECT_TRUE(info->HeartBeat());
}

TEST(SpinLockCheck, FreeOrSharedLock_AnswersAtOnce) {
    vesk::util::rw_lock lock;
    EXPECT_TRUE(spinLockCheck(lock, 60000, 5));
    std::promise<void> held;
    std::promise<void> release;
    std::thread reader([&] {
        lock.lock(true);
        held.set_value();
        release.get_future().wait();
        lock.unlock(true);
    });
    held.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(spinLockCheck(lock, 60000, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    release.set_value();
    reader.join();
}

TEST(SpinLockCheck, LockHeldExclusively_FailsAfterEveryTryAndWarnsOnce) {
    quennic::testing::LogCapture log;
    vesk::util::rw_lock lock;
    std::promise<void> held;
    std::promise<void> release;
    std::thread writer([&] {
        lock.lock(false);
        held.set_value();
        release.get_future().wait();
        lock.unlock(false);
    });
    held.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(spinLockCheck(lock, 10, 2));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
    EXPECT_FALSE(spinLockCheck(lock, 10, 0)) << "no tries: fails at once";
    release.set_value();
    writer.join();
    // The text ends with its own line feed; the capture adds one per line.
    const std::string line =
        "warning|quorvane::strell::diagnostic::spinLockCheck|[quorvane_strell] Spin lock is not "
        "responding\n\n";
    const std::string text = log.Text();
    EXPECT_EQ(text, line + line) << "one warning per failed check";
}

}  // namespace
