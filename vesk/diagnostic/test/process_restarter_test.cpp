/*
 * Tests the restarter against a fake platform that records kills, starts and quit posts, against
 * hidden windows in this process found by title, and finally against a real child process started
 * from a temporary install folder. Requests reach the restarter in two ways: as real window
 * messages through send_request, so they pass the listening thread's window procedure, or by
 * direct calls to kill_process and serve_restart_request. peer_window stands in for the agent's
 * window when the restarter sends a request rather than serving one. Every listening restarter is
 * stopped, by stop_listening or by its destructor, before its test ends, because later tests look
 * the same title up by name.
 */
#include <vesk/diagnostic/process_restarter.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <utils/thread_name.h>
#include <vesk/router/actions_journal_watchdog.h>
#include <vesk/util/feature_flags.h>
#include <vesk/util/platform_win.h>
#include <vesk/util/process_termination.h>
#include <vesk/util/suite_files.h>

#include "child_support.h"
#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

#include "termination_fake.h"

namespace {

using testing::HasSubstr;
using vesk::diagnostic::component_type;
using vesk::diagnostic::ProcessRestarter;
using vesk::diagnostic::restarter_platform;
using vesk::diagnostic::WM_RESTART_COMPONENT;
using nollard::testing::log_capture;

// Units of 100 nanoseconds, as in restart_limit: 60 seconds times 10,000,000 gives 600,000,000.
constexpr std::int64_t minute = 600'000'000;
constexpr std::int64_t hour = 60 * minute;
// The titles component_window_name gives nollard (2) and the agent (0), as component_type_test
// checks.
const wchar_t own_window[] = L"quorvane.tessaro.component_2";
const wchar_t agent_window[] = L"quorvane.tessaro.component_0";

// A platform that records what the restarter asks of it.
struct fake_machine {
    // Only differences from this starting clock matter to the limit.
    std::int64_t now = 17'000'000'000'000'000;
    // One id by default, so a kill reports success; a test clears the list to model nothing
    // running.
    std::vector<std::uint32_t> killed_ids = {1234};
    std::string install = R"(C:\Program Files\VeskTessaro)";
    std::vector<std::string> kills;
    std::vector<std::string> starts;
    std::vector<std::uint32_t> quits;  // thread ids WM_QUIT was posted to

    // The lambdas capture this, so the fake_machine must outlive every restarter given this
    // platform.
    restarter_platform platform(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        restarter_platform p;
        p.now = [this] { return now; };
        p.kill = [this](const std::string& name) {
            kills.push_back(name);
            return killed_ids;
        };
        p.start = [this](const std::string& path) {
            starts.push_back(path);
            return true;
        };
        p.install_directory = [this] { return install; };
        p.post_quit = [this](std::uint32_t thread_id) {
            quits.push_back(thread_id);
            return true;
        };
        p.send_timeout = timeout;
        return p;
    }
};

// SendMessageW returns only after the listening thread's window procedure has handled the request,
// so the fake's records are complete by then. The procedure keeps the low 32 bits and reads them
// as signed, so 0xFFFFFFFF arrives as -1.
LRESULT send_request(std::uint64_t wparam) {
    const HWND window = FindWindowW(nullptr, own_window);
    EXPECT_NE(window, nullptr) << "no restart window";
    return SendMessageW(window, WM_RESTART_COMPONENT, static_cast<WPARAM>(wparam), 0);
}

// Records thread names given through the thread-naming function.
std::mutex g_names_mutex;
std::vector<std::string> g_names;
// Called from the listening thread, hence the mutex.
void record_name(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_names_mutex);
    g_names.push_back(name);
}

// The recorder is set before listen_channel and cleared only after it returns. The listening
// thread names itself before it reports the window ready, and listen_channel waits for that
// report, so the name is recorded by then.
TEST(ProcessRestarter, Window_HiddenTopLevelAndEmptyOnItsOwnNamedThread) {
    g_names.clear();
    utils::set_thread_name_recorder(&record_name);
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    ASSERT_TRUE(restarter.listen_channel());
    utils::set_thread_name_recorder(nullptr);

    const HWND window = FindWindowW(nullptr, own_window);
    ASSERT_NE(window, nullptr);
    wchar_t class_name[64] = {};
    GetClassNameW(window, class_name, 64);
    EXPECT_STREQ(class_name, L"VeskTessaro_Hidden_Window_Class");
    EXPECT_FALSE(IsWindowVisible(window));
    // Its parent is the desktop, which is what lets FindWindowW see it from another process.
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "not top-level";
    // Asked for 0 by 0; a top-level window is never smaller than the
    // system's minimum tracking size.
    RECT rect{1, 1, 1, 1};
    GetWindowRect(window, &rect);
    EXPECT_LE(rect.right - rect.left, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_LE(rect.bottom - rect.top, GetSystemMetrics(SM_CYMINTRACK));
    // The window carries a pointer to the restarter, which the window procedure reads back for
    // each request.
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&restarter));
    // The window was created on the listening thread, not on the caller's.
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    {
        std::lock_guard<std::mutex> hold(g_names_mutex);
        EXPECT_THAT(g_names, testing::Contains("ProcessRestarter win messages thread"));
    }

    // stop_listening returns only after the thread was joined, and by then the window has been
    // destroyed.
    restarter.stop_listening();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowW(nullptr, own_window), nullptr);
}

// Each listen_channel after a stop starts a new thread. A second listen_channel while listening,
// and a second stop while stopped, only warn.
TEST(ProcessRestarter, ListenAndStopTwice_WarnAndNeverHang) {
    fake_machine machine;
    log_capture log;
    {
        ProcessRestarter restarter(component_type::nollard, machine.platform());
        EXPECT_TRUE(restarter.listen_channel());
        // Already listening: warns and returns false without a second thread.
        EXPECT_FALSE(restarter.listen_channel());
        restarter.stop_listening();
        // Nothing to stop: warns and returns.
        restarter.stop_listening();
        // Again, and stopped right away: the class is registered already.
        EXPECT_TRUE(restarter.listen_channel());
        restarter.stop_listening();
        // Left listening on purpose, so the destructor's stop is exercised.
        EXPECT_TRUE(restarter.listen_channel());
    }  // the destructor stops listening
    // Captured lines have the form level|function|text, each ending in a newline.
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("warning|vesk::diagnostic::ProcessRestarter::listen_channel|"
                                "ProcessRestarter::listen_channel is already listening!\n"));
    EXPECT_THAT(text, HasSubstr("warning|vesk::diagnostic::ProcessRestarter::stop_listening|"
                                "ProcessRestarter::stop_listening is not working!\n"));
    EXPECT_THAT(text, HasSubstr("debug|vesk::diagnostic::ProcessRestarter::listening_routine|"
                                "Started ProcessRestarter window messages thread\n"));
    EXPECT_THAT(text, HasSubstr("debug|vesk::diagnostic::ProcessRestarter::listening_routine|"
                                "Stopped ProcessRestarter window messages thread\n"));
    EXPECT_EQ(FindWindowW(nullptr, own_window), nullptr);
}

// Closing the window from outside ends the loop through WM_DESTROY. stop_listening then finds no
// window, and because the held thread handle is already signalled, it posts no WM_QUIT.
TEST(ProcessRestarter, WindowClosedFromOutside_StopPostsNothingToTheEndedThread) {
    fake_machine machine;
    log_capture log;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    ASSERT_TRUE(restarter.listen_channel());
    const HWND window = FindWindowW(nullptr, own_window);
    ASSERT_NE(window, nullptr);
    // A handle of the test's own, used to wait for the listening thread to end.
    const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(window, nullptr));
    ASSERT_NE(thread, nullptr);

    // Someone else closes the window: its loop ends with it.
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the listening thread runs on";
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(window));

    // The ended thread's id may name another thread by now.
    restarter.stop_listening();
    // The stream after EXPECT_TRUE is evaluated only on failure, so front() is read only when
    // quits is not empty.
    EXPECT_TRUE(machine.quits.empty()) << "WM_QUIT posted to thread " << machine.quits.front();
    EXPECT_THAT(log.text(), HasSubstr("Stopped ProcessRestarter window messages thread\n"));
    // listening_ was still set, so stop_listening takes its normal path and does not warn.
    EXPECT_THAT(log.text(), testing::Not(HasSubstr("stop_listening is not working")));
}

// Refusing WM_NCCREATE makes CreateWindowExW return null for any window of this class.
LRESULT CALLBACK refusing_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        return FALSE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST(ProcessRestarter, WindowCannotBeCreated_ListenFailsAndStopDoesNotHang) {
    // Taking the class name first makes the restarter's window fail: its own
    // registration is refused and this class is used.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Earlier tests in this process left the restarter's class registered, since it is never
    // unregistered; this registration would fail otherwise.
    UnregisterClassW(L"VeskTessaro_Hidden_Window_Class", instance);
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = &refusing_procedure;
    refusing.hInstance = instance;
    refusing.lpszClassName = L"VeskTessaro_Hidden_Window_Class";
    ASSERT_NE(RegisterClassW(&refusing), 0);

    fake_machine machine;
    log_capture log;
    {
        ProcessRestarter restarter(component_type::nollard, machine.platform());
        // The listening thread reports false, and listen_channel joins it and clears listening_.
        EXPECT_FALSE(restarter.listen_channel());
        // Listening was already cleared, so this only warns.
        restarter.stop_listening();
    }
    // Freed, so the next restarter's own registration succeeds.
    UnregisterClassW(L"VeskTessaro_Hidden_Window_Class", instance);
    EXPECT_THAT(log.text(), HasSubstr("error|vesk::diagnostic::ProcessRestarter::listening_routine|"
                                      "Failed to create a hidden window\n"));
    EXPECT_THAT(log.text(), HasSubstr("ProcessRestarter::stop_listening is not working!"));

    // The next restarter registers its own class again.
    ProcessRestarter next(component_type::nollard, machine.platform());
    EXPECT_TRUE(next.listen_channel());
}

// Each row goes through the real window. Kinds 0 and 1 are served; 3, 2 and -1 fail the peer check
// before the limit and leave the count at 2.
TEST(ProcessRestarter, RestartRequestsByWParam_Table) {
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    ASSERT_TRUE(restarter.listen_channel());
    log_capture log;

    struct Case {
        std::uint64_t wparam;
        std::vector<std::string> kills;
        std::vector<std::string> starts;
        // restart_count after the row; a refused row keeps the previous count.
        std::uint16_t count;
        std::string log;
    };
    const std::string function = "|vesk::diagnostic::ProcessRestarter::kill_process|";
    const std::string serve = "|vesk::diagnostic::ProcessRestarter::serve_restart_request|";
    // The fake clock never moves, so two restarts stay under the limit of three and only the peer
    // check decides each row.
    const Case cases[] = {
        {0,
         {"vesktessaro_agent.exe"},
         {R"(C:\Program Files\VeskTessaro\vesktessaro_agent.exe)"},
         1,
         "debug" + function + "Received request to restart process 0\n" + "debug" + function +
             "Restart of process 0 returned 1\n" + "debug" + serve + "Process type 0 started: 1\n"},
        {1,
         {"vesktessaro_updater.exe"},
         {R"(C:\Program Files\VeskTessaro\vesktessaro_updater.exe)"},
         2,
         "debug" + function + "Received request to restart process 1\n" + "debug" + function +
             "Restart of process 1 returned 1\n" + "debug" + serve + "Process type 1 started: 1\n"},
        {3,
         {},
         {},
         2,
         "debug" + function + "Received request to restart process 3\n" + "error" + function +
             "Failed to restart 3\n"},
        {2,
         {},
         {},
         2,
         "debug" + function + "Received request to restart process 2\n" + "error" + function +
             "Failed to restart 2\n"},
        {0xFFFFFFFFull,
         {},
         {},
         2,
         "debug" + function + "Received request to restart process -1\n" + "error" + function +
             "Failed to restart -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wparam);
        machine.kills.clear();
        machine.starts.clear();
        // Only the log written for this row is compared.
        const std::size_t before = log.text().size();
        // The window procedure answers 0 for every request, served or not.
        EXPECT_EQ(send_request(c.wparam), 0) << "the answer is always 0";
        EXPECT_EQ(machine.kills, c.kills);
        EXPECT_EQ(machine.starts, c.starts);
        EXPECT_EQ(restarter.restart_count(), c.count);
        EXPECT_EQ(log.text().substr(before), c.log);
    }
    restarter.stop_listening();
}

// With no ids returned the kill counts as failed, so the restart is counted but nothing is
// started.
TEST(ProcessRestarter, NothingRunning_CountsButStartsNothing) {
    fake_machine machine;
    machine.killed_ids.clear();
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    ASSERT_TRUE(restarter.listen_channel());
    log_capture log;
    EXPECT_EQ(send_request(1), 0);
    EXPECT_EQ(machine.kills, std::vector<std::string>{"vesktessaro_updater.exe"});
    EXPECT_TRUE(machine.starts.empty());
    EXPECT_EQ(restarter.restart_count(), 1);
    EXPECT_THAT(log.text(), HasSubstr("Restart of process 1 returned 0\n"));
    restarter.stop_listening();
}

// A lookup that fails and yields no path.
HRESULT failing_folder(const GUID&, DWORD, HANDLE, PWSTR* path) {
    *path = nullptr;
    return E_FAIL;
}

// The real install_directory_path runs with the failing lookup, and nollard does serve the agent.
// A count of 0 with an error line and no warning therefore shows kill_process stopped at the
// absolute-path check, before the limit.
TEST(ProcessRestarter, FailedFolderLookup_KillsNothingAndCountsNothing) {
    fake_machine machine;
    restarter_platform platform = machine.platform();
    // Only the install directory is real; the rest stays fake.
    platform.install_directory = &vesk::util::platform::install_directory_path;
    // It must be in scope when the constructor runs, because that is the only time the install
    // directory is read.
    const vesk::util::platform::scoped_known_folder_lookup failing(&failing_folder);
    ProcessRestarter restarter(component_type::nollard, platform);
    log_capture log;
    EXPECT_FALSE(restarter.kill_process(component_type::agent));
    EXPECT_TRUE(machine.kills.empty());
    EXPECT_EQ(restarter.restart_count(), 0);
    EXPECT_THAT(log.text(), HasSubstr("error|vesk::diagnostic::ProcessRestarter::kill_process|"
                                      "Failed to restart 0\n"));
}

// The window opens at 0, and 0, 1 and 2 minutes fill it. At 2 h 59 min only 2 whole hours have
// passed, so the request is refused. At 3 h a new window opens with a count of 1, and 3 h 1 min
// makes it 2.
TEST(ProcessRestarter, RateLimit_ThreeInThreeHours) {
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    const std::int64_t start = machine.now;
    struct Step {
        std::int64_t at;
        bool carried_out;
    };
    const Step steps[] = {{0, true},          {minute, true},
                          {2 * minute, true}, {2 * hour + 59 * minute, false},
                          {3 * hour, true},   {3 * hour + minute, true}};
    for (const Step& step : steps) {
        machine.now = start + step.at;
        machine.kills.clear();
        // A fresh capture for each step, so only that step's log is checked.
        log_capture log;
        EXPECT_EQ(restarter.kill_process(component_type::agent), step.carried_out)
            << step.at / minute << " min";
        EXPECT_EQ(machine.kills.size(), step.carried_out ? 1u : 0u);
        if (!step.carried_out) {
            EXPECT_THAT(log.text(), HasSubstr("warning|vesk::diagnostic::ProcessRestarter::"
                                              "kill_process|Current process can't restart 0\n"));
        }
    }
    EXPECT_EQ(restarter.restart_count(), 2) << "a new window opened at 3 h";
}

// A window of another thread, named like a restart peer, that records the
// restart requests it gets; optionally it hangs on them until released.
class peer_window {
public:
    // Waits up to 5 seconds for the window to exist, so that FindWindowW in the test finds it.
    peer_window(const wchar_t* name, bool hang) : hang_(hang) {
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, name] { run(name); });
        WaitForSingleObject(ready_, 5000);
    }
    peer_window(const peer_window&) = delete;
    peer_window& operator=(const peer_window&) = delete;
    // The release comes first: a procedure still blocked on it would keep WM_CLOSE from being
    // handled, and join would not return.
    ~peer_window() {
        SetEvent(release_);
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
        CloseHandle(release_);
        CloseHandle(ready_);
    }

    // A copy taken under the mutex, since the procedure appends on the window thread.
    std::vector<std::pair<WPARAM, LPARAM>> requests() {
        std::lock_guard<std::mutex> hold(mutex_);
        return requests_;
    }

private:
    // GWLP_USERDATA is still zero for messages sent during CreateWindowExW, hence the null check.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<peer_window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_RESTART_COMPONENT && self != nullptr) {
            {
                std::lock_guard<std::mutex> hold(self->mutex_);
                self->requests_.emplace_back(wparam, lparam);
            }
            // Blocking here keeps the sender waiting until its timeout runs out.
            if (self->hang_) {
                WaitForSingleObject(self->release_, INFINITE);
            }
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void run(const wchar_t* name) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        // A class of its own, so it never collides with the restarter's class.
        window_class.lpszClassName = L"nollard_test_peer_window";
        // Fails for a second peer_window in this process; the class stays usable.
        RegisterClassW(&window_class);
        window_ = CreateWindowExW(0, L"nollard_test_peer_window", name, 0, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }

    bool hang_;
    // Manual-reset: once set, it releases every blocked request and stays set.
    HANDLE release_ = nullptr;
    HANDLE ready_ = nullptr;
    HWND window_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<WPARAM, LPARAM>> requests_;
};

// Nollard's peer is the agent, so the request carries nollard's number 2 in wparam and 0 in
// lparam.
TEST(ProcessRestarter, RequestRestart_SendsOwnTypeToTheAgentsWindow) {
    peer_window agent(agent_window, false);
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    log_capture log;
    EXPECT_TRUE(restarter.request_restart());
    EXPECT_EQ(agent.requests(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}));
    EXPECT_EQ(log.text(),
              "debug|vesk::diagnostic::ProcessRestarter::send_restart_request|"
              "Sent restart request to quorvane.tessaro.component_0 window\n");
}

// No window has the agent's title, so send_restart_request returns before it logs anything.
TEST(ProcessRestarter, NoPeerWindow_TrueAndNothingLogged) {
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard, machine.platform());
    log_capture log;
    EXPECT_TRUE(restarter.request_restart());
    EXPECT_EQ(log.text(), "");
}

// A 300 ms timeout; the bounds allow some clock slack around it.
TEST(ProcessRestarter, HungPeer_RequestReturnsAfterTheTimeout) {
    peer_window agent(agent_window, true);
    fake_machine machine;
    ProcessRestarter restarter(component_type::nollard,
                               machine.platform(std::chrono::milliseconds(300)));
    log_capture log;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(restarter.request_restart());
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The request did reach the peer; only the answer was missing.
    EXPECT_EQ(agent.requests().size(), 1u);
    EXPECT_THAT(log.text(),
                HasSubstr("warning|vesk::diagnostic::ProcessRestarter::send_restart_request|"
                          "Restart request to quorvane.tessaro.component_0 window was not "
                          "answered"));
}

// The action is added at 500 s with 60 s, and the clock is moved to 561 s, 61 s later, before
// watching starts.
TEST(ProcessRestarter, WatchdogFindsAHang_RequestReachesTheAgentsWindow) {
    peer_window agent(agent_window, false);
    fake_machine machine;
    auto restarter =
        std::make_shared<ProcessRestarter>(component_type::nollard, machine.platform());
    std::atomic<std::uint64_t> now{500};
    vesk::router::watchdog_environment environment;
    environment.now_seconds = [&now] { return now.load(); };
    environment.debugger_present = [] { return false; };
    environment.period = std::chrono::milliseconds(5);
    vesk::util::feature_flags::features flags;
    vesk::router::actions_journal_watchdog watchdog("nollard", flags, environment);
    watchdog.attach_restart_channel(restarter);
    watchdog.add_action("nollard::InitInstance", std::chrono::seconds(60));
    now = 561;
    watchdog.start_watching();
    // Polls for up to about 5 seconds, 1 ms at a time.
    for (int i = 0; i < 5000 && agent.requests().empty(); ++i) {
        Sleep(1);
    }
    EXPECT_EQ(agent.requests(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}));
    // Shutdown's order: the channel goes first, then the watchdog.
    watchdog.detach_restart_channel();
    restarter.reset();
}

// The folder temp_program_files hands out; the install folder sits below it.
std::wstring g_program_files;

// The size includes the terminating null, so the copy is a complete wide string.
HRESULT temp_program_files(const GUID&, DWORD, HANDLE, PWSTR* path) {
    const std::size_t bytes = (g_program_files.size() + 1) * sizeof(wchar_t);
    *path = static_cast<PWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*path, g_program_files.c_str(), bytes);
    return S_OK;
}

// Ids of all processes whose executable file name equals name exactly, with case significant.
std::vector<DWORD> running(const std::wstring& name) {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (name == entry.szExeFile) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

// On Windows a terminated process goes some time after TerminateProcess
// (Wine ends it at once); a copy started before then meets the old one's
// objects and quits at its single-instance check. The fake agent goes only
// while it is waited for.
TEST(ProcessRestarter, AgentSlowToGo_CopyStartedOnlyAfterItWent) {
    namespace fake = nollard::testing::termination_fake;
    // A fresh fake state, since g_os is shared by every test.
    fake::g_os = fake::fake_os{};
    fake::g_os.processes = {{42, L"vesktessaro_agent.exe"}};
    // While this is in scope, the calls made by vesk::util::platform::kill are recorded in
    // g_os.calls, as the expected list shows.
    const vesk::util::platform::scoped_termination_calls calls(fake::fake_calls);
    fake_machine machine;
    restarter_platform platform = machine.platform();
    // The real kill, so its calls reach the fake.
    platform.kill = [](const std::string& name) { return vesk::util::platform::kill(name); };
    std::vector<std::string> calls_at_start;
    // Snapshots the calls at the moment of start, so the test can see whether the wait came first.
    platform.start = [&calls_at_start](const std::string&) {
        calls_at_start = fake::g_os.calls;
        return true;
    };
    ProcessRestarter restarter(component_type::nollard, platform);
    log_capture log;
    restarter.serve_restart_request(component_type::agent);
    const std::vector<std::string> ended_and_gone = {
        "list", "open 42", "list", "terminate 42 15", "wait 42", "close process 42"};
    EXPECT_EQ(calls_at_start, ended_and_gone) << "the copy was started before the agent went";
    EXPECT_THAT(log.text(), HasSubstr("Process type 0 started: 1\n"));
}

// Everything is real here except the known-folder lookup: the window message, the kill, the
// detached start and the process list.
TEST(ProcessRestarter, TwoProcesses_DummyAgentEndedWithFifteenAndStartedAgain) {
    nollard::testing::temp_folder folder;
    g_program_files = folder.wide();
    const std::wstring install = folder.wide() + L"\\VeskTessaro";
    ASSERT_TRUE(CreateDirectoryW(install.c_str(), nullptr));
    // The copied child program serves as the agent executable.
    ASSERT_TRUE(vesk::platform::testing::copy_child_program(install + L"\\vesktessaro_agent.exe"));
    // A leftover agent would be counted as the restarted one by running.
    ASSERT_TRUE(running(L"vesktessaro_agent.exe").empty()) << "an agent runs already";

    // The dummy agent: the child program sleeps without arguments.
    std::wstring line = L"\"" + install + L"\\vesktessaro_agent.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION agent{};
    // The process handle is kept to wait for its exit; the thread handle is closed at once.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &agent));
    CloseHandle(agent.hThread);

    // In scope before the restarter is built, because its paths are fixed in its constructor.
    const vesk::util::platform::scoped_known_folder_lookup redirected(&temp_program_files);
    // The system platform: system clock, real kill, detached start and the install folder derived
    // from the redirected lookup.
    ProcessRestarter restarter(component_type::nollard);
    ASSERT_TRUE(restarter.listen_channel());
    log_capture log;
    // One request for kind 0 through the window, as from another process.
    EXPECT_EQ(send_request(0), 0);

    EXPECT_EQ(WaitForSingleObject(agent.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(agent.hProcess, &code);
    // The exit code the kill leaves on the dummy agent.
    EXPECT_EQ(code, 15u);
    CloseHandle(agent.hProcess);
    // Exactly one agent runs, and its id differs from the dummy's, so it is the started copy.
    const std::vector<DWORD> restarted = running(L"vesktessaro_agent.exe");
    ASSERT_EQ(restarted.size(), 1u) << "the agent was not started again";
    EXPECT_NE(restarted[0], agent.dwProcessId);
    EXPECT_THAT(log.text(), HasSubstr("Process type 0 started: 1\n"));
    EXPECT_EQ(restarter.restart_count(), 1);
    restarter.stop_listening();

    // The restarted agent is a real process too.
    EXPECT_EQ(vesk::util::platform::kill("vesktessaro_agent.exe"),
              std::vector<std::uint32_t>{restarted[0]});
}

}  // namespace
