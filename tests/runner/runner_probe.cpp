// A small GoogleTest program that the test runner's own test runs: its first
// test passes, and its second ends as the mode named by --probe= asks, the
// ways a test program can end without finishing (a crash under Wine can still
// give exit code 0). With --say=<line> it only prints the line and exits with
// the code given by --exit=<code>, as a program that is not a GoogleTest
// program does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string probeMode = "pass";

// Each call keeps a frame of its own (the volatile block and the addition
// after the call), so the recursion is neither a loop nor a tail call.
int deepen(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) {
        return frame[0];
    }
    return deepen(depth + 1) + frame[0];
}

TEST(RunnerProbe, FirstTest_Passes) {
    EXPECT_EQ(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()),
              "FirstTest_Passes");
}

TEST(RunnerProbe, SecondTest_EndsAsAsked) {
    if (probeMode == "overflow") {
        std::printf("%d\n", deepen(0));
    } else if (probeMode == "abort") {
        std::abort();
    } else if (probeMode == "access-violation") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (probeMode == "exit0") {
        std::exit(0);
    } else if (probeMode == "fail") {
        ADD_FAILURE() << "failing as asked";
    } else if (probeMode == "skip") {
        GTEST_SKIP() << "skipping as asked";
    } else {
        EXPECT_EQ(probeMode, "pass");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* say = nullptr;
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--probe=", 8) == 0) {
            probeMode = argv[i] + 8;
        } else if (std::strncmp(argv[i], "--say=", 6) == 0) {
            say = argv[i] + 6;
        } else if (std::strncmp(argv[i], "--exit=", 7) == 0) {
            exitCode = std::atoi(argv[i] + 7);
        }
    }
    if (say != nullptr) {
        std::printf("%s\n", say);
        return exitCode;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
