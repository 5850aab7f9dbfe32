/*
 * Tests quennic::util::Thread through Body, whose Run sets ran and can throw. The tests check that
 * Create starts Run on a thread named after the object, and that the name reaches the recorder
 * hooked into utils. An exception escaping Run is logged and ends only that thread. Refused Create
 * calls leave the object uncreated, and a second Create is refused.
 */
#include <quennic/util/thread.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/log_capture.h>
#include <quennic/util/exception.h>
#include <utils/thread_name.h>

namespace {

using quennic::util::Thread;

// The recorder may be called from the new thread, so names is guarded by a mutex.
std::mutex namesMutex;
std::vector<std::string> names;
void RecordName(const std::string& name) {
    std::lock_guard<std::mutex> hold(namesMutex);
    names.push_back(name);
}

struct Body : Thread {
    explicit Body(bool fail) : Thread("MonitorListener"), fail(fail) {}
    // Joining in the destructor keeps Run from touching a destroyed object if a test fails before
    // its own Join.
    ~Body() override { Join(); }
    void Run() override {
        ran = true;
        if (fail) {
            throw std::runtime_error("body broke");
        }
    }
    bool fail;
    std::atomic<bool> ran{false};
};

TEST(Thread, Create_RunsTheBodyOnAThreadNamedAfterIt) {
    {
        std::lock_guard<std::mutex> hold(namesMutex);
        names.clear();
    }
    // The recorder is installed before Create and removed after Join, so only this thread's name
    // is recorded.
    utils::set_thread_name_recorder(&RecordName);
    Body body(false);
    EXPECT_FALSE(body.IsCreated());
    body.Create();
    body.Join();
    utils::set_thread_name_recorder(nullptr);
    EXPECT_TRUE(body.ran.load());
    EXPECT_TRUE(body.IsFinished());
    std::lock_guard<std::mutex> hold(namesMutex);
    EXPECT_EQ(names, std::vector<std::string>{"MonitorListener"});
}

TEST(Thread, EscapingException_IsLoggedAndEndsOnlyTheThread) {
    quennic::testing::LogCapture log;
    Body body(true);
    body.Create();
    body.Join();
    EXPECT_TRUE(body.IsFinished());
    // The log line names the thread and carries the exception's what() text.
    EXPECT_NE(log.Text().find("Thread 'MonitorListener' ended by an exception: body broke"),
              std::string::npos)
        << log.Text();
}

// Priority 1 and affinity 0 are both refused with ErrorNotSupported. A refused Create leaves the
// object uncreated, so the plain Create that follows still works. A second Create after that is
// refused as an invalid parameter.
TEST(Thread, UnsupportedPriorityOrAffinity_AndASecondCreate_AreRefused) {
    Body body(false);
    EXPECT_TRUE(quennic::testing::RaisesKitError(
        [&] { body.Create(1, Thread::NoAffinity); }, quennic::util::ErrorNotSupported,
        quennic::util::Exception::SystemErrorMessage(quennic::util::ErrorNotSupported)));
    EXPECT_TRUE(quennic::testing::RaisesKitError(
        [&] { body.Create(Thread::NormalPriority, 0); }, quennic::util::ErrorNotSupported,
        quennic::util::Exception::SystemErrorMessage(quennic::util::ErrorNotSupported)));
    EXPECT_FALSE(body.IsCreated());
    body.Create();
    EXPECT_TRUE(quennic::testing::RaisesKitError([&] { body.Create(); },
                                                 quennic::util::ErrorInvalidParameter,
                                                 "Thread 'MonitorListener' was already created."));
    body.Join();
}

}  // namespace
