// The child-process runner's account of a child, for failure messages: one
// that could not start, one that has not ended, one that ended; and what
// ends with a child: everything it started, also when the test that started
// it is itself ended from outside. suite_peer serves as a child that lives
// as long as it is told, or ends at once; this test program, started again
// to run only its helper below, as a child that starts one of its own.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <nollard/testing/win_test_support.h>

#include "nollard_harness.h"

namespace {

using nollard::integration::PeerExe;
using nollard::testing::ChildProcess;
using std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ChildProcess, ProgramMissing_WaitEndsAtOnceAndTheErrorIsGiven) {
    const nollard::testing::temp_folder folder;
    const std::wstring missing = folder / L"missing.exe";
    ChildProcess child(missing, {L"--flag"});
    EXPECT_FALSE(child.Started());

    const auto begin = steady_clock::now();
    DWORD code = 99;
    EXPECT_FALSE(child.Wait(30000, code));
    EXPECT_FALSE(child.WaitForOutput("anything", 30000));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - begin);
    EXPECT_LT(took.count(), 5000) << "ms: a child that never started kept the waits for their time";

    const std::string described = child.describe();
    EXPECT_TRUE(Contains(described, "missing.exe\" \"--flag\" could not start")) << described;
    EXPECT_TRUE(Contains(described, "CreateProcessW failed with error 2 (" +
                                        std::system_category().message(ERROR_FILE_NOT_FOUND) + ")"))
        << described;
}

TEST(ChildProcess, StillRunningAfterTheWait_SaysSoWithItsOutputSoFar) {
    ChildProcess child(PeerExe(), {L"listen", L"--seconds", L"120"});
    ASSERT_TRUE(child.WaitForOutput("ready hwnd=", 30000)) << child.describe();
    DWORD code = 99;
    EXPECT_FALSE(child.Wait(300, code));
    const std::string described = child.describe();
    EXPECT_TRUE(Contains(described, "\"listen\" \"--seconds\" \"120\" did not end within 300 ms"))
        << described;
    EXPECT_TRUE(Contains(described, "it printed so far \"ready hwnd=0x")) << described;
}

TEST(ChildProcess, Ended_SaysItsExitCodeAndOutput) {
    ChildProcess child(PeerExe(), {L"post", L"--class", L"NoSuchClassAnywhere", L"0x9F44"});
    DWORD code = 99;
    ASSERT_TRUE(child.Wait(30000, code)) << child.describe();
    const std::string described = child.describe();
    EXPECT_TRUE(Contains(described, "ended with exit code 2; it printed \"no window of that class"))
        << described;
}

// The helpers the tests below start this program to run: each starts a
// listener, says which, and stays until it is ended. The first starts it
// through a child runner of its own, the second with a bare CreateProcessW,
// so that only the runner that started the helper can end the listener.
void SayListener(DWORD id) {
    std::printf("listener process %lu\n", static_cast<unsigned long>(id));
    std::fflush(stdout);
    Sleep(300000);
}

TEST(ChildProcess, DISABLED_StartsAListenerAndStays) {
    ChildProcess listener(PeerExe(), {L"listen", L"--seconds", L"300"});
    ASSERT_TRUE(listener.WaitForOutput("ready hwnd=", 60000)) << listener.describe();
    SayListener(listener.process_id());
}

TEST(ChildProcess, DISABLED_StartsABareListenerAndStays) {
    std::wstring line = L"\"" + PeerExe() + L"\" listen --seconds 300";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(PeerExe().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &info));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    SayListener(info.dwProcessId);
}

using OwnedHandle = std::unique_ptr<void, decltype(&CloseHandle)>;

// This program started as one of the helpers above, and the listener it
// started, opened for waiting on; null, with the failure added, when the
// helper did not say which.
struct HelperWithListener {
    explicit HelperWithListener(const wchar_t* helperName)
        : helper(nollard::testing::ProgramPath(SELF_EXE_PATH),
                 {L"--gtest_also_run_disabled_tests",
                  std::wstring(L"--gtest_filter=ChildProcess.") + helperName}),
          listener(Listener()) {}

    ChildProcess helper;
    const OwnedHandle listener;

private:
    OwnedHandle Listener() {
        const std::string said = "listener process ";
        if (!helper.WaitForOutput(said, 60000)) {
            ADD_FAILURE() << "the helper started no listener: " << helper.describe();
            return OwnedHandle(nullptr, &CloseHandle);
        }
        const std::string output = helper.Output();
        const DWORD id = std::stoul(output.substr(output.find(said) + said.size()));
        OwnedHandle opened(OpenProcess(SYNCHRONIZE, FALSE, id), &CloseHandle);
        if (!opened) {
            ADD_FAILURE() << "cannot open the listener, process " << id;
        }
        return opened;
    }
};

TEST(ChildProcess, Ended_EverythingItStartedEndsWithIt) {
    HelperWithListener started(L"DISABLED_StartsABareListenerAndStays");
    ASSERT_TRUE(started.listener);
    EXPECT_TRUE(started.helper.End(10000));
    EXPECT_EQ(WaitForSingleObject(started.listener.get(), 0), WAIT_OBJECT_0)
        << "the listener goes on";
}

// What a test program killed at its time limit leaves: the children of its
// child runners are ended by the system, not by any code of the test.
TEST(ChildProcess, OwnerKilled_WhatItsRunnerStartedEnds) {
    HelperWithListener started(L"DISABLED_StartsAListenerAndStays");
    ASSERT_TRUE(started.listener);
    const OwnedHandle helper(
        OpenProcess(PROCESS_TERMINATE, FALSE, started.helper.process_id()), &CloseHandle);
    ASSERT_TRUE(helper);
    ASSERT_TRUE(TerminateProcess(helper.get(), 1));
    EXPECT_EQ(WaitForSingleObject(started.listener.get(), 10000), WAIT_OBJECT_0)
        << "the listener goes on";
}

// The helper of the test below, started on a desktop that no program has
// used yet: its child needs the desktop before it does.
TEST(ChildProcess, DISABLED_FirstOnAFreshDesktopStartsAListener) {
    ChildProcess listener(PeerExe(), {L"listen", L"--seconds", L"300"});
    ASSERT_TRUE(listener.WaitForOutput("ready hwnd=", 60000)) << listener.describe();
    // The desktop's process: started by this process or by the listener.
    DWORD desktopProcess = 0;
    const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), &CloseHandle);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, L"explorer.exe") == 0 &&
            (entry.th32ParentProcessID == GetCurrentProcessId() ||
             entry.th32ParentProcessID == listener.process_id())) {
            desktopProcess = entry.th32ProcessID;
        }
    }
    const OwnedHandle desktop(OpenProcess(SYNCHRONIZE, FALSE, desktopProcess), &CloseHandle);
    ASSERT_TRUE(desktop) << "no desktop process started by this process or the listener";
    ASSERT_TRUE(listener.End(10000));
    // This process still uses the desktop, so its process has no reason to go.
    EXPECT_EQ(WaitForSingleObject(desktop.get(), 3000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the desktop's process ended with the listener";
}

// Under Wine the first program to need a desktop starts the desktop's own
// process as its child; a runner's child must not take it into its job, or
// ending the child would end the desktop under every program on it.
TEST(ChildProcess, FirstOnItsDesktop_TheDesktopOutlivesIt) {
    // A desktop of this test, which no program has used yet. Wine shows it
    // as a window of its own on the screen while it is in use, so this test
    // program holds the lock of the tests that read the screen.
    std::wstring desktopName = L"NollardChildTest" + std::to_wstring(GetCurrentProcessId());
    const HDESK desktop =
        CreateDesktopW(desktopName.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(desktop, nullptr) << GetLastError();

    std::wstring line = L"\"" + nollard::testing::ProgramPath(SELF_EXE_PATH) +
                        L"\" --gtest_also_run_disabled_tests "
                        L"--gtest_filter=ChildProcess.DISABLED_FirstOnAFreshDesktopStartsAListener";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = &desktopName[0];
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info))
        << GetLastError();
    const OwnedHandle helper(info.hProcess, &CloseHandle);
    CloseHandle(info.hThread);
    const bool ended = WaitForSingleObject(helper.get(), 120000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(helper.get(), 1);
    }
    DWORD code = 99;
    GetExitCodeProcess(helper.get(), &code);
    EXPECT_TRUE(ended) << "the helper did not end within 120 s";
    EXPECT_EQ(code, 0u) << "the helper failed: its output is above";
    CloseDesktop(desktop);
}

}  // namespace
