/*
 * Runs a Win32 message loop that also serves as a job queue. The constructor attaches the loop to
 * a window through the window's user-data slot. EnqueueJob appends jobs under the mutex and posts
 * one WM_USER to that window; the window procedure, reached through Dispatch, then drains the
 * queue on the thread pumping messages in Start. Other messages go to the caller's procedure with
 * its user data, and WM_DESTROY ends Start by posting WM_QUIT. The destructor detaches the window
 * and closes the queue so later enqueues are refused. QuitThread stops a thread pumping such a
 * loop from outside.
 */
#include <quennic/util/system_run_loop.h>

#include <utility>

#include <windows.h>

#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <utils/string_format.h>

#include "kit_log.h"
#include "kit_window_procedure.h"

namespace quennic::util {

// Reaches the loop's private parts for the kit's window procedure.
struct SystemRunLoopWindowProcedure {
    static LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The slot is set in the constructor and cleared in the destructor, so it holds null
        // outside the loop's lifetime.
        auto* loop = reinterpret_cast<SystemRunLoop*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (loop == nullptr) {
            // Before the loop attaches and after it detaches: no WM_QUIT for a
            // thread that may not be pumping for this window any more.
            return DefWindowProcA(window, message, wParam, lParam);
        }
        switch (message) {
            case WM_USER:
                // One WM_USER drains every job queued up to the moment the handler takes the
                // queue, not just the job that posted it.
                loop->RunPendingJobs();
                return 0;
            case WM_DESTROY:
                // PostQuitMessage targets the dispatching thread, whose Start returns when
                // GetMessageA then sees WM_QUIT.
                PostQuitMessage(0);
                return 0;
            default:
                return static_cast<LRESULT>(
                    loop->procedure(window, message, static_cast<std::uintptr_t>(wParam),
                                    static_cast<std::intptr_t>(lParam), loop->userData));
        }
    }
};

namespace detail {

LRESULT CALLBACK KitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing may unwind into the system's dispatcher.
    try {
        return SystemRunLoopWindowProcedure::Dispatch(window, message, wParam, lParam);
    } catch (...) {
        try {
            QUENNIC_KIT_LOG(spdlog::level::err, "KitWindowProcedure",
                            utils::string::format("%s\n", DescribeCaughtException().c_str()));
        } catch (...) {
        }
        // Any message whose handling threw is answered with zero; the failure is only logged.
        return 0;
    }
}

}  // namespace detail

SystemRunLoop::SystemRunLoop(std::string name, FIFOJobExecutionPolicy policy,
                             WindowProcedure procedure, void* userData, RunLoopWindow& window)
    : RunLoop(std::move(name), policy),
      procedure(procedure),
      userData(userData),
      window(window.GetHandle()) {
    // The slot is set only after this check, so a refused call leaves the window unattached.
    if (this->window == nullptr || procedure == nullptr) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    SetWindowLongPtrA(static_cast<HWND>(this->window), GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(this));
}

SystemRunLoop::~SystemRunLoop() {
    SetWindowLongPtrA(static_cast<HWND>(window), GWLP_USERDATA, 0);
    // Declared before the lock guard, so the dropped jobs are destroyed after the mutex is
    // released and their destructors never run under it.
    std::deque<Job> dropped;
    std::lock_guard<std::mutex> hold(mutex);
    closed = true;
    dropped.swap(pending);
}

void SystemRunLoop::Start() {
    MSG message{};
    for (;;) {
        // A null window filter takes messages for every window of this thread, and also thread
        // messages such as a posted WM_QUIT.
        const BOOL result = GetMessageA(&message, nullptr, 0, 0);
        if (result == 0) {
            return;  // WM_QUIT
        }
        if (result == -1) {
            // GetMessageA returns -1 on failure, which is a nonzero BOOL, so it must be tested
            // before anything is dispatched.
            ThrowSystemError(QUENNIC_HERE, static_cast<std::int32_t>(GetLastError()));
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool SystemRunLoop::EnqueueJob(Job job) {
    std::size_t full = 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (closed) {
            return false;
        }
        // Only the size is noted here, so the log line is written after the mutex is released.
        if (pending.size() >= GetMaxPendingJobs()) {
            full = pending.size();
        } else {
            pending.push_back(std::move(job));
            // Only the job that makes the queue non-empty posts; three quick enqueues post once,
            // and that single handler run drains all three.
            if (pending.size() > 1) {
                return true;  // a WM_USER is on its way already
            }
            if (PostMessageA(static_cast<HWND>(window), WM_USER, 0, 0)) {
                return true;
            }
            // If the post fails, no handler would ever run this job, so it is taken back out and
            // refused.
            pending.pop_back();
            return false;
        }
    }
    LogQueueFull(full);
    return false;
}

void SystemRunLoop::RunPendingJobs() noexcept {
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Taking the whole queue lets the jobs run without the lock, so a job may enqueue more;
        // its enqueue finds the queue empty and posts a fresh WM_USER.
        ready.swap(pending);
    }
    for (const Job& job : ready) {
        RunJob(GetName(), job);
    }
}

void SystemRunLoop::QuitThread(Thread& thread) {
    if (!thread.IsCreated()) {
        return;
    }
    while (!thread.IsFinished()) {
        // A zero id is skipped. The post repeats every 5 milliseconds until the thread reports it
        // has finished, which also covers a post made before the thread could receive it.
        if (const std::uint32_t id = thread.GetSystemId()) {
            PostThreadMessageA(id, WM_QUIT, 0, 0);
        }
        Sleep(5);
    }
    thread.Join();
}

}  // namespace quennic::util
