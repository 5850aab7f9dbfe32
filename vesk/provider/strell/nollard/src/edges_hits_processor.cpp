#include <quorvane/nollard/edges_hits_processor.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <listener_windows/bounded_window_set.h>
#include <quennic/util/caught_exception.h>
#include <quennic/util/producer.h>
#include <quorvane/nollard/edge_hits_backlog.h>
#include <quorvane/nollard/edges_events_listener.h>
#include <quorvane/strell/edges.h>
#include <quorvane/strell/global_info.h>
#include <quorvane/strell/log.h>
#include <utils/string_format.h>

namespace Quorvane::Nollard {

namespace {

bool is_live(HWND window) {
    return window != INVALID_HANDLE_VALUE && IsWindow(window) != FALSE;
}

}  // namespace

struct edges_hits_processor::window_set {
    explicit window_set(UINT timeout) : sendTimeout(timeout) {}

    // How long one send waits for a window that does not answer.
    const UINT sendTimeout;

    // Guards windows. Never held across a send.
    mutable std::mutex windowsMutex;
    std::unordered_set<HWND> windows;

    void add(HWND window) {
        {
            std::lock_guard<std::mutex> hold(windowsMutex);
            if (::Nollard::InsertBounded(windows, window, &is_live)) {
                return;
            }
        }
        // Registration is open to other processes: the set must not grow
        // without bound.
        QUORVANE_STRELL_LOG(spdlog::level::warn, "edges_hits_processor::add_window",
                            utils::string::format(
                                "Edge-hit listener window %p refused: %zu windows are registered\n",
                                static_cast<void*>(window), max_windows));
    }

    void remove(HWND window) {
        std::lock_guard<std::mutex> hold(windowsMutex);
        windows.erase(window);
    }

    void send(const std::string& text) {
        std::vector<HWND> targets;
        {
            std::lock_guard<std::mutex> hold(windowsMutex);
            targets.assign(windows.begin(), windows.end());
        }
        if (text.size() > std::numeric_limits<DWORD>::max()) {
            return;  // cannot be described by a COPYDATASTRUCT; an edge hit is a few hundred bytes
        }
        // WM_COPYDATA copies the bytes into the receiving process itself:
        // the text's own bytes are sent, without a terminator.
        COPYDATASTRUCT data{};
        data.dwData = WM_EDGE_HITS_NOTIFY;
        data.cbData = static_cast<DWORD>(text.size());
        data.lpData = const_cast<char*>(text.data());

        std::vector<HWND> dead;
        for (const HWND window : targets) {
            if (!is_live(window)) {
                dead.push_back(window);
                continue;
            }
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_COPYDATA, WM_EDGE_HITS_NOTIFY,
                                    reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                    sendTimeout, &result) == 0) {
                const DWORD error = GetLastError();
                if (!IsWindow(window)) {
                    dead.push_back(window);
                } else {
                    QUORVANE_STRELL_LOG(
                        spdlog::level::warn, "edges_hits_processor::send_to_windows",
                        utils::string::format("Edge hit not delivered to window %p: error %lu\n",
                                              static_cast<void*>(window),
                                              static_cast<unsigned long>(error)));
                }
            }
        }
        if (!dead.empty()) {
            std::lock_guard<std::mutex> hold(windowsMutex);
            for (const HWND window : dead) {
                windows.erase(window);
            }
        }
    }
};

edges_hits_processor::edges_hits_processor(UINT sendTimeoutMilliseconds)
    : windows(std::make_shared<window_set>(sendTimeoutMilliseconds)) {
    // Runs during static initialisation: nothing may escape.
    try {
        quorvane::strell::GlobalInfo::GetInstance()->SetExternalMouseListener(true);
        strellReady = true;
    } catch (...) {
        // Not tried again, and edge hits stay off: a later bring-up would
        // come without the switch set, and the mouse listener made then would
        // take the process's raw mouse input from the tracker.
        QUORVANE_STRELL_LOG(
            spdlog::level::err, "edges_hits_processor::edges_hits_processor",
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
}

edges_hits_processor::~edges_hits_processor() = default;

void edges_hits_processor::add_window(HWND window) {
    windows->add(window);
}

void edges_hits_processor::remove_window(HWND window) {
    windows->remove(window);
}

void edges_hits_processor::send_to_windows(const std::string& text) {
    windows->send(text);
}

std::size_t edges_hits_processor::registered_window_count() const {
    std::lock_guard<std::mutex> hold(windows->windowsMutex);
    return windows->windows.size();
}

void edges_hits_processor::start() {
    // One listener serves the process: its callback is set once, before it
    // is subscribed, so the listener's worker never sees it change.
    static std::once_flag started;
    if (!strellReady) {
        return;  // the failed bring-up was logged when this object was made
    }
    try {
        std::call_once(started, [this] {
            edges_events_listener* listener = edges_events_listener::GetInstance();
            listener->callback = [set = windows](const char* text) {
                set->send(text != nullptr ? std::string(text) : std::string());
            };
            // Hits wait on the listener's queue while windows answer; only
            // the latest few are kept.
            quorvane::strell::Edges::GetInstance()->Subscribe(
                *listener, quennic::util::MakeShared<edge_hits_backlog>(listener->jobQueue));
        });
    } catch (...) {
        QUORVANE_STRELL_LOG(
            spdlog::level::err, "edges_hits_processor::start",
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
}

}  // namespace Quorvane::Nollard
