#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <vesk/diagnostic/component_type.h>
#include <vesk/diagnostic/restart_limit.h>
#include <vesk/util/singleton.h>

namespace vesk::diagnostic {

// What the restarter needs of the machine, replaceable by tests.
struct restarter_platform {
    // System time (UTC) in 100-nanosecond units since 1 January 1970.
    std::function<std::int64_t()> now;
    // Ends every process of an executable file name; the ids of those ended.
    // Returns once they are gone (or a few seconds have passed), so that the
    // copy started next does not meet the ended one's objects.
    std::function<std::vector<std::uint32_t>(const std::string& executable_name)> kill;
    // Starts an executable (UTF-8 path) detached; whether it started.
    std::function<bool(const std::string& executable_path)> start;
    // The suite's install folder; empty when it cannot be named.
    std::function<std::string()> install_directory;
    // Posts WM_QUIT to a thread of this process by its id; whether posted.
    // Empty: the listening thread is never woken that way.
    std::function<bool(std::uint32_t thread_id)> post_quit;
    // How long a restart request waits for the peer's answer. The peer
    // normally ends this process before it answers, within a second or two.
    std::chrono::milliseconds send_timeout{30000};

    // The real clock, termination, launcher, folder and thread message.
    static restarter_platform system();
};

// The restart channel: the suite's processes restart one another through it.
// Each runs one restarter of its own type, which keeps a hidden top-level
// window named after that type on a thread of its own. A request
// (WM_RESTART_COMPONENT carrying the sender's type) makes the restarter end
// every running process of that type's executable and start it again from the
// install folder, at most three times in three hours. A process that wants
// to be restarted sends the request to its restart peer's window.
//
// Threads: construction, listen_channel, stop_listening and destruction on
// the owner's thread; requests are served one at a time on the listening
// thread; request_restart on any thread.
class ProcessRestarter : public vesk::util::singleton<ProcessRestarter> {
public:
    explicit ProcessRestarter(component_type own_type);
    ProcessRestarter(component_type own_type, restarter_platform platform);
    // Stops listening first (warning when it already stopped).
    ~ProcessRestarter() override;

    // Starts the listening thread and returns once its window is ready
    // (true) or could not be made (false, the thread has ended). False with
    // a warning when already listening.
    bool listen_channel();
    // Closes the window and joins the thread; a warning when not listening.
    // Not on the listening thread.
    void stop_listening();

    // Asks the restart peer's window to restart this process; true. Nothing
    // is sent when the peer has no window.
    bool request_restart();
    // Sends the request with this restarter's type to the window of peer,
    // waiting at most the platform's send_timeout for the answer.
    void send_restart_request(component_type peer);

    // Serves a request to restart type: refuses what this restarter does not
    // restart, applies the limit, ends the type's processes. True when at
    // least one was ended (the caller then starts the type again).
    bool kill_process(component_type type);
    // What the restart window does with WM_RESTART_COMPONENT: kill_process
    // and, when that ended something, the start of the type's executable.
    // Runs on the listening thread.
    void serve_restart_request(component_type type);

    component_type own_type() const noexcept { return own_type_; }
    // Restarts carried out in the current window (0 to 3).
    std::uint16_t restart_count() const noexcept { return limit_.restart_count(); }
    // The executable the restarter starts for type (install folder, a
    // backslash and the type's executable name); empty for other values.
    std::string component_path(component_type type) const;

private:
    void listening_routine(std::promise<bool> ready);
    void close_hidden_window();

    const component_type own_type_;
    restarter_platform platform_;
    // The executables, looked up once, when the restarter is made.
    std::unordered_map<component_type, std::string> component_paths_;
    // Guards listening_ (its writes) and thread_.
    std::mutex mutex_;
    // Read by the listening thread after each message, without the mutex.
    std::atomic<bool> listening_{false};
    std::thread thread_;
    // The hidden window (an HWND) and the listening thread's id, for
    // stop_listening; set before listen_channel returns true.
    std::atomic<void*> window_{nullptr};
    std::atomic<std::uint32_t> thread_id_{0};
    // A handle of the listening thread (a HANDLE, closed when released), set
    // with thread_id_ and released once the thread is joined. While it is
    // held, thread_id_ names that thread and no other, even after it ended.
    std::shared_ptr<void> thread_handle_;
    // Used only on the listening thread.
    restart_limit limit_;
};

}  // namespace vesk::diagnostic
