#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "nollard_harness.h"

namespace {

using nollard::integration::PeerRun;
using nollard::integration::RunPeer;

constexpr UINT kRegister = 0xA041;
constexpr UINT kUnregister = 0xA042;
constexpr UINT kNotify = 0xA043;
constexpr UINT kEdgeHitTag = 0xA053;

// A stand-in for Nollard's main window: records requests, and on a register
// message answers the listener with one notification and one WM_COPYDATA.
class FakeMainWindow {
public:
    explicit FakeMainWindow(const std::wstring& class_name) : class_name_(class_name) {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return ready_; });
    }
    ~FakeMainWindow() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // The requests once there are at least `count` (or after 10 s).
    std::vector<std::string> WaitForRequests(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return requests_.size() >= count; });
        return requests_;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<FakeMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message >= 0x9F41 && message <= 0xA082) {
            char line[96];
            snprintf(line, sizeof line, "%X %llX %llX", message,
                     static_cast<unsigned long long>(wparam),
                     static_cast<unsigned long long>(lparam));
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->requests_.push_back(line);
            }
            self->changed_.notify_all();
            if (message == kRegister) {
                const HWND listener = reinterpret_cast<HWND>(lparam);
                PostMessageW(listener, kNotify, 1, 2);
                const char text[] = "{\"edge\": \"LEFT\"}";
                COPYDATASTRUCT data{kEdgeHitTag, sizeof text - 1, const_cast<char*>(text)};
                SendMessageW(listener, WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                             reinterpret_cast<LPARAM>(&data));
            }
            return 0;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void Run() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = class_name_.c_str();
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, class_name_.c_str(), L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_ = true;
        }
        changed_.notify_all();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
        UnregisterClassW(class_name_.c_str(), wc.hInstance);
    }

    std::wstring class_name_;
    std::thread thread_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    std::vector<std::string> requests_;
};

std::wstring UniqueClass(const wchar_t* base) {
    return std::wstring(base) + std::to_wstring(GetCurrentProcessId());
}

TEST(SuitePeer, Post_DeliversMessageAndParameters) {
    const std::wstring cls = UniqueClass(L"FakeNollardPost");
    FakeMainWindow fake(cls);
    const PeerRun run = RunPeer({L"post", L"--class", cls, L"0x9F45", L"0x1E0041", L"2"});
    ASSERT_TRUE(run.ended) << run.description;
    EXPECT_EQ(run.exitCode, 0u) << run.description;
    EXPECT_EQ(fake.WaitForRequests(1), std::vector<std::string>{"9F45 1E0041 2"});
}

TEST(SuitePeer, Post_NoWindow_ExitsWithTwo) {
    const PeerRun run = RunPeer({L"post", L"--class", L"NoSuchClassAnywhere", L"0x9F44"});
    ASSERT_TRUE(run.ended) << run.description;
    EXPECT_EQ(run.exitCode, 2u) << run.description;
}

TEST(SuitePeer, Listen_RegistersPrintsNotificationsAndUnregisters) {
    const std::wstring cls = UniqueClass(L"FakeNollardListen");
    FakeMainWindow fake(cls);
    const PeerRun run =
        RunPeer({L"listen", L"--class", cls, L"--register", L"0xA041", L"--unregister", L"0xA042",
                 L"--count", L"2", L"--seconds", L"20"});
    ASSERT_TRUE(run.ended) << run.description;
    const std::string& output = run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.description;
    EXPECT_NE(output.find("ready hwnd=0x"), std::string::npos) << output;
    EXPECT_NE(output.find("msg=0xA043 wparam=0x1 lparam=0x2"), std::string::npos) << output;
    EXPECT_NE(output.find("copydata tag=0xA053 bytes=16 text={\"edge\": \"LEFT\"}"),
              std::string::npos)
        << output;
    const auto requests = fake.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, 7), "A041 0 ");
    EXPECT_EQ(requests[1].substr(0, 7), "A042 0 ");
    EXPECT_EQ(requests[0].substr(7), requests[1].substr(7)) << "same listener handle";
}

}  // namespace
