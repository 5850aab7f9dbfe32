/*
 * Tests SystemRunLoop on a thread of its own. LoopThread's Run creates a window and the loop on
 * that thread. It publishes the loop pointer, the window handle and the thread id, fulfils the
 * ready promise, and then pumps until told to stop. The constructor waits for that promise, so
 * tests can use the published fields at once, and the destructor ends the loop through QuitThread.
 * Procedure receives messages through the loop, with Seen as its user data, and the tests post
 * jobs or send messages from the test thread.
 */
#include <quennic/util/system_run_loop.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/log_capture.h>
#include <quennic/testing/run_loop_barrier.h>
#include <quennic/util/run_loop_window.h>
#include <quennic/util/thread.h>

namespace {

using quennic::util::RunLoop;
using quennic::util::RunLoopWindow;
using quennic::util::SystemRunLoop;
using quennic::util::Thread;

// Private message numbers above WM_APP, so they cannot clash with system messages.
constexpr UINT kProbeMessage = WM_APP + 7;
constexpr UINT kThrowMessage = WM_APP + 8;

struct Seen {
    std::vector<UINT> messages;
    void* userData = nullptr;
};

// The probe records the message and the user data pointer, and answers 77 so the sender can tell
// it ran. The throw message tests the loop's exception handling. Everything else goes to the
// default window procedure.
std::intptr_t Procedure(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                        void* userData) {
    if (message == kProbeMessage) {
        auto* seen = static_cast<Seen*>(userData);
        seen->messages.push_back(message);
        seen->userData = userData;
        return 77;
    }
    if (message == kThrowMessage) {
        throw std::runtime_error("procedure broke");
    }
    return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

// A thread that runs a SystemRunLoop over a window of the given kind.
struct LoopThread : Thread {
    // Waiting on ready means that loop, handle and threadId are written before the constructor
    // returns. The promise's set_value and the future's wait order these writes.
    explicit LoopThread(bool topLevel) : Thread("loop"), topLevel(topLevel) {
        Create();
        ready.get_future().wait();
    }
    ~LoopThread() override { SystemRunLoop::QuitThread(*this); }

    // The window is declared before the run loop, so the loop is destroyed first. loop points at a
    // stack object, so it is valid only while Start runs and is reset to null afterwards.
    void Run() override {
        RunLoopWindow window =
            topLevel ? RunLoopWindow::CreateTopLevelWindow() : RunLoopWindow::CreateMessageWindow();
        SystemRunLoop runLoop("loop", RunLoop::FIFOJobExecutionPolicy{}, &Procedure, &seen, window);
        loop = &runLoop;
        handle = static_cast<HWND>(window.GetHandle());
        threadId = std::this_thread::get_id();
        ready.set_value();
        // Blocks on this thread until the loop is quit or its window is destroyed.
        runLoop.Start();
        loop = nullptr;
    }

    bool topLevel;
    std::promise<void> ready;
    SystemRunLoop* loop = nullptr;
    HWND handle = nullptr;
    std::thread::id threadId;
    Seen seen;
};

// The 200 jobs are enqueued from the test thread. ran is written only by the jobs, and is read
// only after DrainRunLoop returns true. offThread is atomic because a job sets it on the loop
// thread.
TEST(SystemRunLoop, JobsFromAnotherThread_RunOnTheLoopThreadInOrder) {
    LoopThread thread(false);
    std::vector<int> ran;
    std::atomic<bool> offThread{false};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(thread.loop->EnqueueJob([&, i] {
            if (std::this_thread::get_id() != thread.threadId) {
                offThread = true;
            }
            ran.push_back(i);
        }));
    }
    ASSERT_TRUE(quennic::testing::DrainRunLoop(*thread.loop));
    EXPECT_FALSE(offThread.load());
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(ran[i], i);
    }
}

TEST(SystemRunLoop, OtherMessages_ReachTheProcedureWithTheUserData) {
    LoopThread thread(false);
    // SendMessageA from another thread blocks until the loop thread's procedure has answered. That
    // lets seen be read right after it returns.
    EXPECT_EQ(SendMessageA(thread.handle, kProbeMessage, 0, 0), 77);
    EXPECT_EQ(thread.seen.messages, std::vector<UINT>{kProbeMessage});
    EXPECT_EQ(thread.seen.userData, &thread.seen);
}

TEST(SystemRunLoop, ExceptionFromTheProcedure_IsLoggedAndAnswersZero) {
    quennic::testing::LogCapture log;
    LoopThread thread(false);
    // The exception must not escape into the message dispatch. The send answers 0, and the log
    // holds the exception's text.
    EXPECT_EQ(SendMessageA(thread.handle, kThrowMessage, 0, 0), 0);
    EXPECT_NE(log.Text().find("procedure broke"), std::string::npos) << log.Text();
    // The loop still runs.
    EXPECT_EQ(SendMessageA(thread.handle, kProbeMessage, 0, 0), 77);
}

TEST(SystemRunLoop, DestroyedWindow_EndsTheLoop) {
    LoopThread thread(true);
    // The destroy runs as a job on the loop thread, which owns the window. The poll waits up to
    // 1000 × 2 ms, about two seconds.
    ASSERT_TRUE(thread.loop->EnqueueJob([&] { DestroyWindow(thread.handle); }));
    for (int i = 0; i < 1000 && !thread.IsFinished(); ++i) {
        Sleep(2);
    }
    EXPECT_TRUE(thread.IsFinished());
}

TEST(SystemRunLoop, TopLevelWindow_IsAHiddenToolWindowWithoutParent) {
    LoopThread thread(true);
    // A top-level window's parent is the desktop window.
    EXPECT_EQ(GetAncestor(thread.handle, GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(IsWindowVisible(thread.handle));
    EXPECT_NE(GetWindowLongPtrA(thread.handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(GetWindowLongPtrA(thread.handle, GWL_STYLE) & WS_POPUP, 0);
}

// QuitThread returns only once the thread has finished, and well within two seconds while the loop
// is idle and pumping.
TEST(SystemRunLoop, QuitThread_EndsALoopThatIsPumping) {
    auto thread = std::make_unique<LoopThread>(false);
    const auto started = std::chrono::steady_clock::now();
    SystemRunLoop::QuitThread(*thread);
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// A default RunLoopWindow has no window, and the constructor refuses it.
TEST(SystemRunLoop, WithoutAWindow_RaisesInvalidParameter) {
    RunLoopWindow empty;
    EXPECT_TRUE(quennic::testing::RaisesInvalidParameter([&] {
        SystemRunLoop loop("empty", RunLoop::FIFOJobExecutionPolicy{}, &Procedure, nullptr, empty);
    }));
}

}  // namespace
