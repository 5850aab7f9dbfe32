// A small GoogleTest program that the test runner's own test runs: its first
// test passes, its second ends as the mode named by --probe= asks (the ways a
// test program can end without finishing: a crash under Wine can still give
// exit code 0), and its third prints what --tail= (that many bytes of lines)
// and --nul (a line holding a NUL byte) ask for. With --at-exit=<fault> the
// fault strikes while exit destroys the statics, in the place that
// --at-exit-in= names (a static of this unit by default). With --exit=<code>
// main returns that code whatever the tests gave. With --say=<line> it only
// prints the line (then the tail) and exits, as a program that is not a
// GoogleTest program does (--probe=thread-overflow still applies). With
// --partial=<text> the text goes out without a line end just before a worker
// overflows its stack, so that what Wine reports of it lands mid-line.
// --probe=quiet-after-child runs the probe again as a child that passes its
// first test and ends as a test program should, then leaves quietly.
//
// It links the shared test support, so it prints the end-of-exit line as
// every test program does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include "probe_exit_fault.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

using nollard::runner_probe::deepen;
using nollard::runner_probe::ExitFault;

std::string probeMode = "pass";
long tailBytes = 0;
bool printNul = false;
const char* partialLine = "";

// A static of this unit, built at the default priority.
ExitFault globalFault("global");

// One of the main thread's thread_local objects.
thread_local ExitFault threadLocalFault("thread-local");

// A sink of the default logger: destroyed with the logging library's
// registry, a function-local static.
class FaultingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    ~FaultingSink() override { ExitFault fault("logger"); }

protected:
    void sink_it_(const spdlog::details::log_msg&) override {}
    void flush_() override {}
};

void faultInAtexitHandler() {
    ExitFault fault("atexit");
}

// A worker dies of a stack overflow; under Wine only that thread ends, and
// the program goes on to its end.
void overflowInWorker() {
    std::fputs(partialLine, stdout);
    std::fflush(stdout);
    std::thread worker([] { std::printf("%d\n", deepen(0)); });
    worker.join();
}

// Runs this program again as a child that passes its first test, sharing
// this one's output and environment, and waits for it to end.
void runPassingChild() {
    // What this one printed goes out before the child's lines.
    std::fflush(stdout);
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path, length) +
                               L"\" --probe=pass --gtest_filter=RunnerProbe.FirstTest_Passes";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(path, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &info));
    const std::unique_ptr<void, decltype(&CloseHandle)> process(info.hProcess, &CloseHandle);
    const std::unique_ptr<void, decltype(&CloseHandle)> thread(info.hThread, &CloseHandle);
    ASSERT_EQ(WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
#else
    char program[] = "/proc/self/exe";
    char probe[] = "--probe=pass";
    char filter[] = "--gtest_filter=RunnerProbe.FirstTest_Passes";
    char* childArgs[] = {program, probe, filter, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, childArgs, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
#endif
}

void printTail() {
    if (printNul) {
        static const char line[] = "a NUL byte: \0 in a line\n";
        std::fwrite(line, 1, sizeof line - 1, stdout);
    }
    const std::string line(99, 't');
    for (long printed = 0; printed < tailBytes; printed += 100) {
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

TEST(RunnerProbe, FirstTest_Passes) {
    EXPECT_EQ(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()),
              "FirstTest_Passes");
}

TEST(RunnerProbe, SecondTest_EndsAsAsked) {
    // A function-local static built during a test, as a test's cache would be.
    static ExitFault localStaticFault("local-static");
    if (probeMode == "overflow") {
        std::printf("%d\n", deepen(0));
    } else if (probeMode == "abort") {
        std::abort();
    } else if (probeMode == "access-violation") {
        nollard::runner_probe::fault("access-violation");
    } else if (probeMode == "exit0") {
        std::exit(0);
    } else if (probeMode == "fake-summary") {
        // What the end of a run looks like, then a quiet exit mid-run.
        std::printf("[==========] 1 test from 1 test suite ran. (0 ms total)\n");
        std::printf("[  PASSED  ] 1 test.\n");
        std::fflush(stdout);
        std::exit(0);
    } else if (probeMode == "thread-overflow") {
        overflowInWorker();
    } else if (probeMode == "quiet-after-child") {
        runPassingChild();
        nollard::runner_probe::fault("quiet");
    } else if (probeMode == "child-end-line") {
        // What a test program run by this test prints last.
        std::printf("[nollard] exit ran to its end\n");
    } else if (probeMode == "fail") {
        ADD_FAILURE() << "failing as asked";
    } else if (probeMode == "skip") {
        GTEST_SKIP() << "skipping as asked";
    } else {
        EXPECT_EQ(probeMode, "pass");
    }
}

TEST(RunnerProbe, ThirdTest_PrintsAsAsked) {
    printTail();
}

}  // namespace

int main(int argc, char** argv) {
    const char* say = nullptr;
    const char* exitCode = nullptr;
    const char* atExit = "";
    const char* atExitIn = "global";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--probe=", 8) == 0) {
            probeMode = argv[i] + 8;
        } else if (std::strncmp(argv[i], "--say=", 6) == 0) {
            say = argv[i] + 6;
        } else if (std::strncmp(argv[i], "--exit=", 7) == 0) {
            exitCode = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--at-exit=", 10) == 0) {
            atExit = argv[i] + 10;
        } else if (std::strncmp(argv[i], "--at-exit-in=", 13) == 0) {
            atExitIn = argv[i] + 13;
        } else if (std::strncmp(argv[i], "--tail=", 7) == 0) {
            tailBytes = std::atol(argv[i] + 7);
        } else if (std::strncmp(argv[i], "--partial=", 10) == 0) {
            partialLine = argv[i] + 10;
        } else if (std::strcmp(argv[i], "--nul") == 0) {
            printNul = true;
        }
    }
    nollard::runner_probe::armExitFault(atExit, atExitIn);
    // Touched here, so that the main thread has one to destroy.
    (void)&threadLocalFault;
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("probe", std::make_shared<FaultingSink>()));
    std::atexit(&faultInAtexitHandler);
    if (say != nullptr) {
        std::printf("%s\n", say);
        if (probeMode == "thread-overflow") {
            overflowInWorker();
        }
        printTail();
        return exitCode != nullptr ? std::atoi(exitCode) : 0;
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    return exitCode != nullptr ? std::atoi(exitCode) : result;
}
