// GoogleTest's premature-exit file belongs to the program that the test runner
// (scripts/run-test) started. GoogleTest makes the file named by the
// environment variable TEST_PREMATURE_EXIT_FILE when its tests begin and
// removes it when they have all run; the runner fails a program that leaves
// the file behind, as one that left in the middle of its tests. A test
// program that a test starts would inherit the variable, make and remove the
// same file and print a summary and end line of its own, so a parent that
// then left quietly would pass. So once GoogleTest has read the variable
// (UnitTest::Run keeps a copy of the path before the program's start reaches
// the listeners), it is cleared for the programs this one starts: both in the
// C runtime's copy and, on Windows, in the process's environment block, which
// is what CreateProcess hands on (the C runtime's _putenv changes both).
//
// The listener is appended while the statics are built, so that every program
// that links GoogleTest gets it without referring to it (see
// tests/support/CMakeLists.txt).

#include <cstdlib>

#include <gtest/gtest.h>

namespace nollard::testing {
namespace {

class premature_exit_file_of_own : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv("TEST_PREMATURE_EXIT_FILE=");
#else
        unsetenv("TEST_PREMATURE_EXIT_FILE");
#endif
    }
};

// GoogleTest owns the listener from here on.
const bool appended = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new premature_exit_file_of_own);
    return true;
}();

}  // namespace
}  // namespace nollard::testing
