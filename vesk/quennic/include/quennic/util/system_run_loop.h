#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <quennic/util/run_loop.h>
#include <quennic/util/run_loop_window.h>
#include <quennic/util/thread.h>

namespace quennic::util {

// A run loop over the window-message pump of the thread that created its
// window: Start pumps messages (GetMessageA, TranslateMessage,
// DispatchMessageA) until WM_QUIT. The kit's window procedure keeps two
// messages for itself: WM_USER, on which queued jobs run, and WM_DESTROY, on
// which it posts WM_QUIT. Every other message of the window goes to the
// loop's window procedure. (Windows only.)
class SystemRunLoop : public RunLoop {
public:
    // window, message, wParam, lParam, user data; types as the Win32 window
    // procedure has them (HWND, UINT, WPARAM, LPARAM), the result an LRESULT.
    using WindowProcedure = std::intptr_t (*)(void* window, unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam, void* userData);

    // Attaches the loop to window, which must be a kit window created on
    // this thread; raises the kit's invalid-parameter error for an empty
    // window or a null procedure.
    SystemRunLoop(std::string name, FIFOJobExecutionPolicy policy, WindowProcedure procedure,
                  void* userData, RunLoopWindow& window);
    // Detaches the loop from its window; jobs still waiting are dropped.
    ~SystemRunLoop() override;

    // Pumps the thread's messages until WM_QUIT. Raises the kit exception
    // with the system's error code when GetMessageA fails.
    void Start();

    // Safe from any thread: posts WM_USER to the window when the list was
    // empty. False when the window is gone.
    bool EnqueueJob(Job job) override;

    // Ends the message loop of a thread that runs a SystemRunLoop, from
    // another thread, and waits for the thread to finish. Posting WM_QUIT
    // fails until the thread has a message queue, so it is repeated until
    // the thread is done.
    static void QuitThread(Thread& thread);

private:
    friend struct SystemRunLoopWindowProcedure;

    void RunPendingJobs() noexcept;

    WindowProcedure procedure;
    void* userData;
    void* window;
    std::mutex mutex;
    std::deque<Job> pending;
    bool closed = false;
};

}  // namespace quennic::util
