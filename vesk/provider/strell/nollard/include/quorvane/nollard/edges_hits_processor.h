#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <windows.h>

#include <listener_windows/bounded_window_set.h>

namespace Quorvane::Nollard {

// The edge-hit notification: WM_COPYDATA with this value as wParam (not a
// window handle) and as the COPYDATASTRUCT's dwData; lpData holds the JSON
// text of one edge hit, cbData its length in bytes, without a terminator.
constexpr UINT WM_EDGE_HITS_NOTIFY = 0xA053;

// The bridge between the Strell edge-hit detection and the suite's other
// processes: every edge hit, rendered as JSON text, is sent to each
// registered listener window as one WM_COPYDATA (WM_EDGE_HITS_NOTIFY).
//
// Constructing it marks the Strell mouse listener as fed from outside (by
// the process core's tracker), creating the Strell global state if needed;
// constructed by a static initialiser, it does so before anything can create
// the mouse listener. When the state cannot be brought up (its Orsolo part
// fails), that is logged once and edge hits stay off: start then creates
// nothing, so no mouse listener ever comes up without the switch.
//
// Thread use: add_window and remove_window on the main window's thread;
// sends run on the edge-hit listener's worker. A send never holds the lock
// of the window set, so a listener window may register or unregister from
// inside its WM_COPYDATA handler, and one that stops answering delays the
// next hit by at most the send time-out and never the main window.
class edges_hits_processor {
public:
    // Registrations beyond this many windows are refused with a log line,
    // once the windows that no longer exist have been dropped.
    static constexpr std::size_t max_windows = ::Nollard::kMaxListenerWindows;
    // How long one send waits for a listener window that does not answer.
    static constexpr UINT send_timeout_milliseconds = 1000;

    // sendTimeoutMilliseconds replaces send_timeout_milliseconds for tests
    // that need a send to wait longer than the rest of the test takes.
    explicit edges_hits_processor(UINT sendTimeoutMilliseconds = send_timeout_milliseconds);
    ~edges_hits_processor();
    edges_hits_processor(const edges_hits_processor&) = delete;
    edges_hits_processor& operator=(const edges_hits_processor&) = delete;

    // Adds a listener window (once, however often it registers).
    void add_window(HWND window);
    // Removes a listener window; an unknown one changes nothing.
    void remove_window(HWND window);

    // Sends text to every registered live window, one after the other;
    // windows that no longer exist are dropped from the set.
    void send_to_windows(const std::string& text);

    // Connects the Strell edge hits to this object: gives the edge-hit
    // listener its callback and subscribes it to the Strell edges (creating
    // them, with the monitor and mouse listeners), with delivery on the
    // listener's own queue, where at most edge_hits_backlog::max_waiting_hits
    // hits wait (the oldest are dropped). Runs once per process; later calls
    // do nothing, and so does a call after a failed bring-up of the Strell
    // state. Failures are logged, not reported.
    void start();

    // How many windows are registered; for tests.
    std::size_t registered_window_count() const;

private:
    struct window_set;
    // Shared with the edge-hit listener's callback, which may outlive this
    // object while the process runs its exit handlers.
    std::shared_ptr<window_set> windows;
    // Whether construction set up the Strell state for the tracker's feed.
    bool strellReady = false;
};

// The process's bridge, defined among the process core's statics in its place
// in the start-up order.
extern edges_hits_processor edges_hits;

}  // namespace Quorvane::Nollard
