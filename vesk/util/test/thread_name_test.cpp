/*
 * Tests that naming the current thread reaches both the platform and the installed recorder,
 * reading the name back with GetThreadDescription on Windows and pthread_getname_np elsewhere.
 * Each test names a thread of its own, so the thread running the tests keeps its name. The
 * recorder writes into a thread_local list, so only that thread's calls show up in it. On Windows
 * a name that is not valid UTF-8 widens to an empty string and clears the description.
 */
#include <utils/thread_name.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

// Each new std::thread starts with an empty list, so names set by other threads or earlier tests
// never show up here.
thread_local std::vector<std::string> t_recorded;
void record(const std::string& name) {
    t_recorded.push_back(name);
}

// The calling thread's name as the platform reports it.
std::string platform_thread_name() {
#ifdef _WIN32
    using get_fn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up at run time because older kernel32 builds lack the export; a missing one yields a
    // marker text that fails the comparison.
    const auto get = reinterpret_cast<get_fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetThreadDescription")));
    if (get == nullptr) {
        return "<no GetThreadDescription>";
    }
    PWSTR text = nullptr;
    if (FAILED(get(GetCurrentThread(), &text))) {
        return "<failed>";
    }
    // With a length of -1 the count includes the terminator, so "abc" gives 4 and the string holds
    // 3 bytes.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], n, nullptr, nullptr);
    }
    LocalFree(text);
    return utf8;
#else
    // Linux thread names hold at most 15 bytes plus the terminator.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
#endif
}

TEST(ThreadName, SetTwice_LastNameWinsAndRecorderSeesFullNames) {
    utils::set_thread_name_recorder(&record);
    std::string first;
    std::string second;
    std::thread([&] {
        utils::set_current_thread_name("ProcessRestarter win messages thread");
        first = platform_thread_name();
        utils::set_current_thread_name("n\xC3\xA9w");
        second = platform_thread_name();
        EXPECT_EQ(t_recorded,
                  (std::vector<std::string>{"ProcessRestarter win messages thread", "n\xC3\xA9w"}));
    }).join();
    utils::set_thread_name_recorder(nullptr);
#ifdef _WIN32
    EXPECT_EQ(first, "ProcessRestarter win messages thread");
#else
    EXPECT_EQ(first, "ProcessRestarte");  // Linux keeps 15 bytes
#endif
    EXPECT_EQ(second, "n\xC3\xA9w");
}

#ifdef _WIN32
TEST(ThreadName, InvalidUtf8_SetsEmptyDescription) {
    EXPECT_EQ(utils::widen_thread_name("ok\xC3\xA9"), L"ok\u00e9");
    EXPECT_EQ(utils::widen_thread_name("bad\x80"), L"");
    std::string name = "unchanged";
    std::thread([&] {
        utils::set_current_thread_name("before");
        utils::set_current_thread_name("bad\x80");
        name = platform_thread_name();
    }).join();
    EXPECT_EQ(name, "");
}
#endif

}  // namespace
