/*
 * Tests write_process_dump_via_child, which starts a child process to dump the current one. Each
 * test swaps in a fixed executable and deadline through scoped_dump_child_launch. stub_child sets
 * the NOLLARD_DUMP_STUB variable, which picks the child's behaviour, and each test checks the
 * return value, whether the dump file is left and the log lines built by line(). Failures that
 * come before any child runs are checked with executables that never start.
 */
#include <vesk/util/sentry_dump.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

#include "dump_test_support.h"

namespace {

namespace platform = vesk::util::platform;
using namespace vesk::util::testing;
using nollard::testing::log_capture;
using nollard::testing::scoped_environment;
using nollard::testing::temp_folder;

const char* const function = "vesk::util::platform::write_process_dump_via_child";

// Builds one expected log line: level, the qualified function name and the text, joined by bars
// and ended with a line feed.
std::string line(const char* level, const std::string& text) {
    return std::string(level) + "|" + function + "|" + text + "\n";
}

std::string own_id() {
    return std::to_string(GetCurrentProcessId());
}

// The stand-in dump writer with a short deadline.
class stub_child {
public:
    // Members are constructed in declaration order and destroyed in reverse, so the launch
    // override goes away before the executable and the environment variable it relies on.
    explicit stub_child(const wchar_t* mode,
                        std::chrono::milliseconds deadline = std::chrono::seconds(15))
        : mode_(L"NOLLARD_DUMP_STUB", mode),
          executable_(dump_writer_stub()),
          launch_(executable_, deadline) {}

private:
    scoped_environment mode_;
    fixed_executable executable_;
    platform::scoped_dump_child_launch launch_;
};

TEST(WriteProcessDumpViaChild, ChildWritesFile_TrueWithItsArgumentsWhole) {
    const temp_folder temp;
    // A space in the path: the child must still get it as one argument.
    CreateDirectoryW((temp / L"dump folder").c_str(), nullptr);
    const std::wstring dump = temp / L"dump folder\\a b.dmp";
    const std::string dump_utf8 = vesk::filesystem::path(dump).string();
    const stub_child child(L"write");
    const log_capture log;

    EXPECT_TRUE(platform::write_process_dump_via_child(dump_utf8));

    // The expected file content is the child's arguments, one per line: the flag, this process's
    // id and the full path with its spaces intact. The logged size is the byte length of that
    // text.
    const std::string expected = "--dump-parent\n" + own_id() + "\n" + dump_utf8 + "\n";
    EXPECT_EQ(read_file(dump).value_or("<missing>"), expected);
    EXPECT_EQ(log.text(),
              line("info", "write_process_dump_via_child: spawning child to dump PID " + own_id()) +
                  line("info", "write_process_dump_via_child: dump created successfully (" +
                                   std::to_string(expected.size()) + " bytes)"));
}

TEST(WriteProcessDumpViaChild, ChildOutcomes_Table) {
    // Each stub mode is paired with the warning it must cause and whether the dump file should
    // remain. An empty file stays (ec=0), a missing file reports ec=2, and a failing child's exit
    // code 7 is logged.
    const struct {
        const wchar_t* mode;
        std::string warning;
        bool file_left;
    } cases[] = {
        {L"empty", "write_process_dump_via_child: dump file missing or empty (ec=0)", true},
        {L"missing", "write_process_dump_via_child: dump file missing or empty (ec=2)", false},
        {L"fail", "write_process_dump_via_child: child exited with code 7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::wide_to_utf8(c.mode));
        const temp_folder temp;
        const std::wstring dump = temp / L"x.dmp";
        const stub_child child(c.mode);
        const log_capture log;

        EXPECT_FALSE(platform::write_process_dump_via_child(platform::wide_to_utf8(dump)));

        EXPECT_EQ(file_exists(dump), c.file_left);
        EXPECT_NE(log.text().find(line("warning", c.warning)), std::string::npos) << log.text();
    }
}

TEST(WriteProcessDumpViaChild, HungChild_EndedAtTheDeadlineAndItsFileRemoved) {
    const temp_folder temp;
    const std::wstring dump = temp / L"x.dmp";
    const stub_child child(L"hang", std::chrono::milliseconds(1500));
    const log_capture log;

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::write_process_dump_via_child(platform::wide_to_utf8(dump)));
    const auto took = std::chrono::steady_clock::now() - begin;

    // The call must wait out the whole 1500 ms deadline, yet return long before the hung child
    // would exit by itself.
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(20)) << "the child sleeps 60 s unless it is ended";
    EXPECT_FALSE(file_exists(dump)) << "the partial dump is removed";
    EXPECT_NE(log.text().find(line(
                  "error", "write_process_dump_via_child: timed out after 1500 ms, killing child")),
              std::string::npos)
        << log.text();
}

TEST(WriteProcessDumpViaChild, ChildCannotStart_StatusZeroAndOldFileRemoved) {
    const temp_folder temp;
    const std::wstring dump = temp / L"x.dmp";
    // The stale file must be removed even though no child ever runs.
    nollard::testing::write_bytes(dump, "stale");
    const fixed_executable missing(temp / L"no such program.exe");
    const platform::scoped_dump_child_launch launch(missing, std::chrono::seconds(15));
    const log_capture log;

    EXPECT_FALSE(platform::write_process_dump_via_child(platform::wide_to_utf8(dump)));

    EXPECT_FALSE(file_exists(dump));
    EXPECT_NE(log.text().find(line(
                  "warning", "write_process_dump_via_child: child process failed with status 0")),
              std::string::npos)
        << log.text();
}

TEST(WriteProcessDumpViaChild, EmptyPath_RefusedBeforeAnyChild) {
    // This executable would fail to start, but the empty dump path must be refused first, so only
    // one warning is logged.
    const fixed_executable never(L"C:\\never started.exe");
    const platform::scoped_dump_child_launch launch(never, std::chrono::seconds(15));
    const log_capture log;
    EXPECT_FALSE(platform::write_process_dump_via_child(""));
    EXPECT_EQ(log.text(), line("warning", "write_process_dump_via_child: empty dump path"));
}

TEST(WriteProcessDumpViaChild, NoExecutablePath_LoggedWithTheLastError) {
    // An empty executable path with a set last error models a failed module lookup. The log shows
    // ERROR_ACCESS_DENIED in hex.
    const fixed_executable unknown(L"", ERROR_ACCESS_DENIED);
    const platform::scoped_dump_child_launch launch(unknown, std::chrono::seconds(15));
    const log_capture log;
    EXPECT_FALSE(platform::write_process_dump_via_child("C:\\x.dmp"));
    EXPECT_EQ(log.text(),
              line("error", "write_process_dump_via_child: GetModuleFileName failed: 0x00000005"));
}

TEST(WriteProcessDumpViaChild, PathNotUtf8_LauncherErrorReachesTheCaller) {
    const stub_child child(L"write");
    // 0xFF is never valid in UTF-8, so converting the path throws std::range_error, which reaches
    // the caller uncaught.
    EXPECT_THROW(platform::write_process_dump_via_child("C:\\x\xFF.dmp"), std::range_error);
}

}  // namespace
