// The child-process runner's account of a child, for failure messages: one
// that could not start, one that has not ended, one that ended. suite_peer
// serves as a child that lives as long as it is told, or ends at once.

#include <windows.h>

#include <chrono>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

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

}  // namespace
