#pragma once

// Shared pieces of the dump tests: a dump folder of the test's own (the
// temporary folder is pointed into a scratch folder, and child processes
// inherit that), the stand-in dump writer and the host program, and small
// file helpers.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <nollard/testing/process_runner.h>
#include <nollard/testing/win_test_support.h>
#include <vesk/filesystem/file_contents.h>
#include <vesk/filesystem/path.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>
#include <vesk/util/suite_files.h>

namespace vesk::util::testing {

// How long the tests wait for what Wine may deliver late. Wine's
// MiniDumpWriteDump of another process parses the debug information of the
// Wine libraries loaded in it: a dump of the host took 8 to 13 s on 2 quiet
// cores, 8 to 30 s on 2 cores shared with 2 busy processes, and 64 to 139 s
// on 2 cores shared with several other Wine test runs. The host's dump child
// gets dump_deadline instead of the product's 15 s, and a host run, which
// may hold such a dump, host_run_bound; both stay well below the test
// program's ctest TIMEOUT even when both dumps of the program use all of
// theirs.
constexpr std::chrono::seconds dump_deadline{150};
constexpr std::chrono::seconds host_run_bound{210};

// The temporary folder of this process, and so of its children, inside a
// scratch folder; the dump folder under it is not created. The host program
// started meanwhile gives its dump child dump_deadline.
class scratch_dump_folder {
public:
    scratch_dump_folder()
        : tmp_(L"TMP", temp_.wide()),
          temp_env_(L"TEMP", temp_.wide()),
          deadline_(L"NOLLARD_DUMP_DEADLINE_MS",
                    std::to_wstring(std::chrono::milliseconds(dump_deadline).count())) {
        folder_ = platform::dump_directory_path();
        wide_folder_ = platform::utf8_to_wide(folder_);
    }
    scratch_dump_folder(const scratch_dump_folder&) = delete;
    scratch_dump_folder& operator=(const scratch_dump_folder&) = delete;

    // The dump folder, UTF-8 and UTF-16.
    const std::string& folder() const { return folder_; }
    const std::wstring& wide() const { return wide_folder_; }
    std::wstring operator/(const std::wstring& name) const { return wide_folder_ + L"\\" + name; }
    const nollard::testing::temp_folder& scratch() const { return temp_; }
    void create() const { CreateDirectoryW(wide_folder_.c_str(), nullptr); }

private:
    nollard::testing::temp_folder temp_;
    nollard::testing::scoped_environment tmp_;
    nollard::testing::scoped_environment temp_env_;
    nollard::testing::scoped_environment deadline_;
    std::string folder_;
    std::wstring wide_folder_;
};

// An executable path that a test chooses, with the last error it leaves.
class fixed_executable : public process::IExecutablePathProvider {
public:
    explicit fixed_executable(std::wstring path, DWORD error = ERROR_SUCCESS)
        : path_(std::move(path)), error_(error) {}
    std::wstring get() const override {
        SetLastError(error_);
        return path_;
    }

private:
    std::wstring path_;
    DWORD error_;
};

inline std::wstring dump_writer_stub() {
    return nollard::testing::ProgramPath(NOLLARD_DUMP_WRITER_STUB_PATH);
}

inline std::wstring dump_child_host() {
    return nollard::testing::ProgramPath(NOLLARD_DUMP_CHILD_HOST_PATH);
}

inline std::wstring wide(const std::string& utf8) {
    return platform::utf8_to_wide(utf8);
}

inline bool file_exists(const std::wstring& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::optional<std::string> read_file(const std::wstring& file) {
    return vesk::filesystem::read_file_contents(vesk::filesystem::path(file));
}

using nollard::testing::names_in;

// Sets a file's last write time to `seconds` before now.
inline bool set_age(const std::wstring& file, long long seconds) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= static_cast<unsigned long long>(seconds) * 10'000'000ull;
    FILETIME written{};
    written.dwLowDateTime = time.LowPart;
    written.dwHighDateTime = time.HighPart;
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const BOOL ok = SetFileTime(handle, nullptr, nullptr, &written);
    CloseHandle(handle);
    return ok != FALSE;
}

// What a run of a program came to.
struct program_run {
    // The exit code; nothing when it did not start or end in time.
    std::optional<DWORD> code;
    std::string output;
    // For failure messages: could not start, did not end, or how it ended.
    std::string description;
};

// Runs a program with arguments and waits up to host_run_bound for its end.
// A run given up on is ended with every process it started (the host starts
// its own copy as the dump child) before this returns, so that none of them
// writes into what the test looks at next.
inline program_run run_program(const std::wstring& program, const std::vector<std::wstring>& args) {
    nollard::testing::ChildProcess child(program, args);
    program_run run;
    DWORD code = 0;
    if (child.Wait(static_cast<DWORD>(std::chrono::milliseconds(host_run_bound).count()), code)) {
        run.code = code;
    }
    run.output = child.Output();
    run.description = child.describe();
    return run;
}

}  // namespace vesk::util::testing
