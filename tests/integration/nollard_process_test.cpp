#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <utils/utf8.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
#include <vesk/util/dump_child.h>
#include <vesk/util/feature_flags_loader.h>
#include <vesk/util/suite_files.h>

#include "nollard_harness.h"

namespace {

using namespace nollard::integration;

const char kRestartOn[] = "components_restart_enabled = 1\n";

TEST(NollardProcess, Close_EndsWithZero) {
    Nollard nollard;
    ASSERT_TRUE(nollard.Started()) << nollard.Describe();
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    EXPECT_TRUE(PostRequest(WM_CLOSE));
    DWORD exitCode = 99;
    ASSERT_TRUE(nollard.Wait(20000, exitCode)) << nollard.Describe();
    EXPECT_EQ(exitCode, 0u) << nollard.Describe();
    EXPECT_EQ(FindWindowW(kMainClass, nullptr), nullptr);
}

TEST(NollardProcess, QuitFromAnotherProcess_ItsCodeIsTheExitCode) {
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    EXPECT_TRUE(PostRequest(WM_QUIT, 7));
    DWORD exitCode = 99;
    ASSERT_TRUE(nollard.Wait(20000, exitCode)) << nollard.Describe();
    EXPECT_EQ(exitCode, 7u) << nollard.Describe();
}

// Sent requests get 0, served or not, and so do the notification values.
TEST(NollardProcess, SentRequests_AnswerZero) {
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    for (const UINT message : {0x9F44u, 0xA043u, 0xA082u, 0xA062u, 0xA078u}) {
        DWORD_PTR answer = 99;
        EXPECT_TRUE(SendRequest(message, 1, 0, &answer));
        EXPECT_EQ(answer, 0u) << "message 0x" << std::hex << message;
    }
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// A run of a program under this process as its debugger, with a breakpoint
// on FindWindowW: how often it looked for a window, and how it ended.
struct LookupsRun {
    bool ended = false;
    DWORD exitCode = 0;
    int windowLookups = 0;
    // Why it did not end or was not counted.
    std::string failure;
};

// Where `function` of this process's module `module` is in another process
// (its modules need not be where ours are); null when it has no such module.
std::uintptr_t AddressIn(HANDLE process, const wchar_t* module, const void* function) {
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(function) -
                                  reinterpret_cast<std::uintptr_t>(GetModuleHandleW(module));
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!K32EnumProcessModules(process, modules, sizeof modules, &bytes)) {
        return 0;
    }
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
        wchar_t name[MAX_PATH] = {};
        if (K32GetModuleBaseNameW(process, modules[i], name, MAX_PATH) != 0 &&
            lstrcmpiW(name, module) == 0) {
            return reinterpret_cast<std::uintptr_t>(modules[i]) + offset;
        }
    }
    return 0;
}

bool WriteCodeByte(HANDLE process, std::uintptr_t address, std::uint8_t byte) {
    SIZE_T written = 0;
    return WriteProcessMemory(process, reinterpret_cast<void*>(address), &byte, 1, &written) &&
           written == 1 && FlushInstructionCache(process, reinterpret_cast<void*>(address), 1);
}

// Counts the program's calls of FindWindowW: an int3 on its first byte; at a
// hit the byte goes back for one single step, then the int3 again. The
// breakpoint is set at the loader's breakpoint, which a debugged process
// meets once every DLL it imports is loaded.
LookupsRun CountWindowLookups(const std::wstring& program, DWORD timeoutMs) {
    constexpr std::uint8_t kInt3 = 0xCC;
    constexpr DWORD kTrapFlag = 0x100;
    LookupsRun run;
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &info)) {
        run.failure = "CreateProcessW failed with error " + std::to_string(GetLastError());
        return run;
    }
    const OwnedHandle process(info.hProcess);
    const OwnedHandle mainThread(info.hThread);
    std::uintptr_t breakpoint = 0;
    std::uint8_t original = 0;
    bool loaderBreakpointSeen = false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!run.ended) {
        const ULONGLONG now = GetTickCount64();
        DEBUG_EVENT event{};
        if (now >= deadline || !WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) {
            run.failure = "did not end within " + std::to_string(timeoutMs) + " ms";
            TerminateProcess(process.get(), 1);
            DebugActiveProcessStop(info.dwProcessId);
            return run;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.ended = true;
                run.exitCode = event.u.ExitProcess.dwExitCode;
                break;
            case EXCEPTION_DEBUG_EVENT: {
                const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
                const auto at = reinterpret_cast<std::uintptr_t>(exception.ExceptionAddress);
                if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && !loaderBreakpointSeen) {
                    loaderBreakpointSeen = true;
                    breakpoint = AddressIn(process.get(), L"user32.dll",
                                           reinterpret_cast<const void*>(&FindWindowW));
                    SIZE_T read = 0;
                    if (breakpoint == 0 ||
                        !ReadProcessMemory(process.get(), reinterpret_cast<void*>(breakpoint),
                                           &original, 1, &read) ||
                        !WriteCodeByte(process.get(), breakpoint, kInt3)) {
                        run.failure = "could not set the breakpoint on FindWindowW";
                        breakpoint = 0;
                    }
                } else if (exception.ExceptionCode == EXCEPTION_BREAKPOINT && breakpoint != 0 &&
                           at == breakpoint) {
                    ++run.windowLookups;
                    // Back to the original byte for one step of the thread.
                    const OwnedHandle thread(OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT,
                                                        FALSE, event.dwThreadId));
                    CONTEXT context{};
                    context.ContextFlags = CONTEXT_CONTROL;
                    if (!thread || !GetThreadContext(thread.get(), &context) ||
                        !WriteCodeByte(process.get(), breakpoint, original)) {
                        run.failure = "could not step over the breakpoint";
                        break;
                    }
                    context.Rip = breakpoint;
                    context.EFlags |= kTrapFlag;
                    SetThreadContext(thread.get(), &context);
                } else if (exception.ExceptionCode == EXCEPTION_SINGLE_STEP && breakpoint != 0) {
                    if (!WriteCodeByte(process.get(), breakpoint, kInt3)) {
                        run.failure = "could not set the breakpoint on FindWindowW again";
                    }
                } else {
                    status = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            }
            default:
                break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    if (!loaderBreakpointSeen) {
        run.failure = "it met no loader breakpoint";
    }
    return run;
}

// The second start loses the instance check: it finds the first one's window
// at its first look, ends with 0 and never publishes a window of its own,
// restart window included.
TEST(NollardProcess, SecondStart_EndsPromptlyWithZeroAndPublishesNothing) {
    Nollard first(kRestartOn);
    ASSERT_NE(first.WaitForMainWindow(), nullptr) << first.Describe();
    ASSERT_NE(WaitForWindow(nullptr, kOwnRestartWindow, 10000), nullptr);

    std::atomic<bool> watching{true};
    std::atomic<std::size_t> mostRestartWindows{0};
    std::atomic<std::size_t> mostMainWindows{0};
    std::thread watcher([&] {
        while (watching) {
            mostRestartWindows = std::max<std::size_t>(
                mostRestartWindows, TopLevelWindows(nullptr, kOwnRestartWindow).size());
            mostMainWindows =
                std::max<std::size_t>(mostMainWindows, TopLevelWindows(kMainClass, nullptr).size());
            Sleep(1);
        }
    });
    const std::wstring copy = first.Folder() + L"\\vesktessaro_nollard.exe";
    const LookupsRun second = CountWindowLookups(copy, 30000);
    watching = false;
    watcher.join();

    ASSERT_TRUE(second.ended) << second.failure;
    EXPECT_EQ(second.exitCode, 0u);
    ASSERT_EQ(second.failure, "");
    // A start that does not find the first instance's window looks again
    // each second, four times in all. (Timed instead, the check would time
    // Wine's start of a process, seconds on a loaded machine.)
    EXPECT_EQ(second.windowLookups, 1) << "looks for a window";
    EXPECT_EQ(mostRestartWindows.load(), 1u) << "a second restart window appeared";
    EXPECT_EQ(mostMainWindows.load(), 1u) << "a second main window appeared";
    EXPECT_EQ(TopLevelWindows(kMainClass, nullptr).size(), 1u);
    EXPECT_EQ(TopLevelWindows(nullptr, kOwnRestartWindow).size(), 1u);
}

TEST(NollardProcess, EightStartsAtOnce_ExactlyOneRemains) {
    std::vector<std::unique_ptr<nollard::testing::ChildProcess>> starts;
    for (int i = 0; i < 8; ++i) {
        starts.push_back(std::make_unique<nollard::testing::ChildProcess>(
            NollardExe(), std::vector<std::wstring>{}));
        ASSERT_TRUE(starts.back()->Started()) << starts.back()->describe();
    }
    // The winner shows the main window. Each loser ends once it has looked
    // for that window (for about 3 s at most), however late Wine gets it
    // going on a loaded machine.
    const HWND main = WaitForWindow(kMainClass, nullptr, 60000);
    ASSERT_NE(main, nullptr) << "no start showed a main window";
    DWORD winnerId = 0;
    GetWindowThreadProcessId(main, &winnerId);
    const ULONGLONG deadline = GetTickCount64() + 60000;
    int winners = 0;
    for (auto& start : starts) {
        if (start->process_id() == winnerId) {
            ++winners;
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        DWORD exitCode = 99;
        EXPECT_TRUE(start->Wait(now < deadline ? static_cast<DWORD>(deadline - now) : 0, exitCode))
            << "a start besides the one with the window did not end: " << start->describe();
        EXPECT_EQ(exitCode, 0u) << start->describe();
    }
    EXPECT_EQ(winners, 1) << "the main window belongs to none of the starts";
    EXPECT_EQ(TopLevelWindows(kMainClass, nullptr).size(), 1u);
    EXPECT_TRUE(PostRequest(WM_CLOSE));
    for (auto& start : starts) {
        DWORD exitCode = 99;
        EXPECT_TRUE(start->Wait(20000, exitCode)) << start->describe();
        EXPECT_EQ(exitCode, 0u) << start->describe();
    }
}

// The restart channel exists only when a list file beside the executable
// switches it on; closing the process takes it down again.
TEST(NollardProcess, FlagInListFileBesideTheExecutable_TakesEffect) {
    {
        Nollard plain;
        ASSERT_NE(plain.WaitForMainWindow(), nullptr) << plain.Describe();
        Sleep(300);
        EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
    }
    Nollard withFlag(kRestartOn);
    ASSERT_NE(withFlag.WaitForMainWindow(), nullptr) << withFlag.Describe();
    EXPECT_NE(WaitForWindow(nullptr, kOwnRestartWindow, 10000), nullptr);
    EXPECT_TRUE(PostRequest(WM_CLOSE));
    DWORD exitCode = 99;
    ASSERT_TRUE(withFlag.Wait(20000, exitCode)) << withFlag.Describe();
    EXPECT_EQ(exitCode, 0u) << withFlag.Describe();
    EXPECT_EQ(FindWindowW(nullptr, kOwnRestartWindow), nullptr);
}

// The cached flag document in the suite's data folder, replaced for one test
// and put back as it was afterwards.
class ScopedFlagDocument {
public:
    explicit ScopedFlagDocument(const std::string& text)
        : path_(vesk::util::platform::features_cache_path()) {
        std::error_code ec;
        previous_ = vesk::filesystem::read_file_contents(path_, ec);
        written_ = !path_.empty() && vesk::filesystem::write_file_contents(path_, text);
    }
    ScopedFlagDocument(const ScopedFlagDocument&) = delete;
    ScopedFlagDocument& operator=(const ScopedFlagDocument&) = delete;
    ~ScopedFlagDocument() {
        if (previous_) {
            vesk::filesystem::write_file_contents(path_, *previous_);
        } else {
            std::error_code ec;
            vesk::filesystem::remove(path_, ec);
        }
    }
    bool Written() const { return written_; }

private:
    vesk::filesystem::path path_;
    std::optional<std::string> previous_;
    bool written_ = false;
};

// Cached documents that the flag loader cannot take as they stand: a number
// beyond the range of a double, and a non-string element nested 100,000 deep.
// Either costs at most the document's flags: Nollard still shows its main
// window and answers a request. (A start that fails ends with code 1, or
// hangs without a window after a stack overflow: the harness ends it by its
// handle.)
TEST(NollardProcess, OddCachedFlagDocument_StillStartsAndAnswers) {
    const std::string documents[] = {
        R"({"featureFlags":["ok"],"ttl":1e500})",
        R"({"featureFlags":[)" + std::string(100'000, '[') + std::string(100'000, ']') + "]}"};
    for (const std::string& document : documents) {
        const ScopedFlagDocument cached(document);
        ASSERT_TRUE(cached.Written());
        Nollard nollard;
        ASSERT_NE(nollard.WaitForMainWindow(), nullptr)
            << document.substr(0, 40) << ": " << nollard.Describe();
        DWORD_PTR answer = 99;
        EXPECT_TRUE(SendRequest(0x9F44, 0, 0, &answer)) << document.substr(0, 40);
        EXPECT_EQ(answer, 0u) << document.substr(0, 40);
    }
}

// A cached document larger than any real one is not read: the start-up
// deadlock that it switches on never happens, and Nollard shows its main
// window and answers. The document is valid JSON, padded with blanks to one
// byte over the size that is read.
TEST(NollardProcess, OversizedCachedFlagDocument_IgnoredAndStillStartsAndAnswers) {
    std::string document = R"({"featureFlags":["simulate_startup_deadlock_nollard_enabled"]})";
    document.resize(vesk::util::feature_flags::max_flag_document_size + 1, ' ');
    const ScopedFlagDocument cached(document);
    ASSERT_TRUE(cached.Written());
    Nollard nollard;
    ASSERT_NE(nollard.WaitForMainWindow(), nullptr) << nollard.Describe();
    DWORD_PTR answer = 99;
    EXPECT_TRUE(SendRequest(0x9F44, 0, 0, &answer));
    EXPECT_EQ(answer, 0u);
}

// The embedded manifest asks for UI access and per-monitor DPI awareness.
TEST(NollardExecutable, Manifest_AsksForUiAccessAndPerMonitorDpi) {
    const std::wstring path = NollardExe();
    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << "LoadLibraryExW failed: " << GetLastError();
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr) << "no application manifest";
    const DWORD size = SizeofResource(image, resource);
    const char* data = static_cast<const char*>(LockResource(LoadResource(image, resource)));
    ASSERT_NE(data, nullptr);
    const std::string manifest(data, size);
    FreeLibrary(image);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(R"(uiAccess="true")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("true/pm"), std::string::npos) << manifest;
}

BOOL CALLBACK CollectType(HMODULE, LPWSTR type, LONG_PTR types) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(types)->push_back(
        IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : 0);
    return TRUE;
}

// The icon group "IDI_ICON1" of six images, the version block and the
// manifest; no strings, menus, accelerators or dialogs.
TEST(NollardExecutable, Resources_IconGroupVersionAndManifestOnly) {
    HMODULE image = LoadLibraryExW(NollardExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    std::vector<ULONG_PTR> types;
    EnumResourceTypesW(image, &CollectType, reinterpret_cast<LONG_PTR>(&types));
    std::sort(types.begin(), types.end());
    const std::vector<ULONG_PTR> expected = {
        reinterpret_cast<ULONG_PTR>(RT_ICON), reinterpret_cast<ULONG_PTR>(RT_GROUP_ICON),
        reinterpret_cast<ULONG_PTR>(RT_VERSION), 24 /* RT_MANIFEST */};
    std::vector<ULONG_PTR> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(types, sortedExpected);

    const HRSRC group = FindResourceW(image, L"IDI_ICON1", RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // GRPICONDIR: reserved, type, count.
    const auto* header = static_cast<const WORD*>(LockResource(LoadResource(image, group)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header[1], 1) << "an icon";
    EXPECT_EQ(header[2], 6) << "six images";
    FreeLibrary(image);
}

}  // namespace

namespace {

// The executable is no general dump tool: a request that is malformed, or
// that names a parent running another program, writes nothing and starts
// nothing of the process.
TEST(NollardExecutable, DumpChildRequests_AreRefusedAndStartNothing) {
    namespace exit_code = vesk::util::platform::dump_child_exit;
    const std::wstring dump =
        utils::string::from_utf8(vesk::util::platform::agent_dump_file_path("x"));
    const std::wstring self = std::to_wstring(GetCurrentProcessId());
    struct Case {
        const char* name;
        std::vector<std::wstring> args;
        DWORD expected;
    };
    const Case cases[] = {
        {"id not decimal", {L"--dump-parent", L"12ab", dump}, exit_code::malformed_request},
        {"missing path", {L"--dump-parent", self}, exit_code::malformed_request},
        {"path outside the dump folder",
         {L"--dump-parent", self, L"C:\\windows\\x.dmp"},
         exit_code::path_refused},
        {"parent runs another program", {L"--dump-parent", self, dump}, exit_code::not_the_parent},
    };
    for (const Case& c : cases) {
        ChildProcess child(NollardExe(), c.args);
        DWORD code = 99;
        ASSERT_TRUE(child.Wait(30000, code)) << c.name << ": " << child.describe();
        EXPECT_EQ(code, c.expected) << c.name << ": " << child.describe();
        EXPECT_EQ(FindWindowW(kMainClass, nullptr), nullptr) << c.name;
        EXPECT_EQ(GetFileAttributesW(dump.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
    }
}

}  // namespace
