#pragma once

namespace quennic::util {

// The window a SystemRunLoop runs on, of the kit's own window class; owns the
// window and destroys it. Create and destroy it on the thread that runs the
// loop: Windows delivers a window's messages to the thread that created it.
// (Windows only.)
class RunLoopWindow {
public:
    // A message-only window: receives posted and sent messages, no
    // broadcasts. Raises the kit exception with the system's error code when
    // the window cannot be created.
    static RunLoopWindow CreateMessageWindow();
    // A hidden top-level pop-up tool window: also receives the broadcasts
    // that Windows sends to top-level windows only (WM_DISPLAYCHANGE).
    static RunLoopWindow CreateTopLevelWindow();

    RunLoopWindow() noexcept = default;
    RunLoopWindow(RunLoopWindow&& other) noexcept;
    RunLoopWindow& operator=(RunLoopWindow&& other) noexcept;
    RunLoopWindow(const RunLoopWindow&) = delete;
    RunLoopWindow& operator=(const RunLoopWindow&) = delete;
    ~RunLoopWindow();

    // The HWND, or null for an empty holder.
    void* GetHandle() const noexcept { return handle; }

private:
    explicit RunLoopWindow(void* handle) noexcept : handle(handle) {}

    void* handle = nullptr;
};

}  // namespace quennic::util
