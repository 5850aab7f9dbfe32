/*
 * Writes a dump of the current process by running another copy of its own executable with
 * --dump-parent, its process id and the dump path, and waits for that child on an async task. The
 * executable path and the time limit are process-wide settings that scoped_dump_child_launch swaps
 * for its lifetime and then restores. After a timeout, a failed run or a nonzero exit code,
 * whatever file is at the dump path is removed. Success needs the child to finish with code 0 and
 * a file of nonzero size at the path.
 */
#include <vesk/util/sentry_dump.h>

#include <future>
#include <memory>
#include <system_error>

#include <windows.h>

#include <utils/string_format.h>
#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
#include <vesk/platform/process.h>
#include <vesk/util/platform_win.h>

#include "log_line.h"

namespace vesk::util::platform {
namespace {

const char* const function_name = "vesk::util::platform::write_process_dump_via_child";

const process::WinExecutablePathProvider own_executable;
const process::IExecutablePathProvider* g_executable = &own_executable;
std::chrono::milliseconds g_deadline{15000};

// How often an overrunning child is ended again while its run task goes on:
// the task may still be starting it when the deadline passes.
constexpr std::chrono::seconds terminate_retry{1};

void log(spdlog::level::level_enum level, const std::string& text) {
    VESK_UTIL_LOG(level, function_name, text);
}

void remove_partial_dump(const vesk::filesystem::path& dump) {
    std::error_code ec;
    // A failed existence check counts as a missing file: nothing is removed and nothing is logged.
    if (!vesk::filesystem::exists(dump, ec) || ec) {
        return;
    }
    vesk::filesystem::remove(dump, ec);
    if (ec) {
        log(spdlog::level::warn,
            utils::string::format(
                "write_process_dump_via_child: failed to clean up partial dump: %s",
                ec.message().c_str()));
    }
}

}  // namespace

bool write_process_dump_via_child(const std::string& dump_path) {
    if (dump_path.empty()) {
        log(spdlog::level::warn, "write_process_dump_via_child: empty dump path");
        return false;
    }
    const DWORD own_id = GetCurrentProcessId();
    const std::wstring executable = g_executable->get();
    // The last error is read right after the provider call, before logging can change it.
    if (executable.empty()) {
        const DWORD error = GetLastError();
        log(spdlog::level::err,
            utils::string::format("write_process_dump_via_child: GetModuleFileName failed: 0x%08lX",
                                  error));
        return false;
    }

    // Shared with the run task, which may outlive this frame's wait when the
    // child has to be ended.
    const auto child = std::make_shared<vesk::platform::Process>(wide_to_utf8(executable));
    child->addArgument("--dump-parent");
    child->addArgument(std::to_string(own_id));
    child->addArgument(dump_path);

    log(spdlog::level::info,
        utils::string::format("write_process_dump_via_child: spawning child to dump PID %lu",
                              own_id));
    const vesk::filesystem::path dump(dump_path);
    // Read once, so the wait and the timeout message use the same value.
    const std::chrono::milliseconds deadline = g_deadline;
    std::future<vesk::platform::Process::Status> run =
        std::async(std::launch::async, [child] { return child->run(); });

    if (run.wait_until(std::chrono::steady_clock::now() + deadline) != std::future_status::ready) {
        log(spdlog::level::err,
            utils::string::format("write_process_dump_via_child: timed out after %lld ms, "
                                  "killing child",
                                  static_cast<long long>(deadline.count())));
        child->terminate();
        // The function does not return until run() has returned, so with a child that keeps
        // running the wait can last well past the deadline.
        while (run.wait_for(terminate_retry) != std::future_status::ready) {
            child->terminate();
        }
        remove_partial_dump(dump);
        return false;
    }

    // An exception of the launcher comes out here, to the caller.
    const vesk::platform::Process::Status status = run.get();
    if (status != vesk::platform::Process::Status::finished) {
        log(spdlog::level::warn,
            utils::string::format("write_process_dump_via_child: child process failed with "
                                  "status %d",
                                  static_cast<int>(status)));
        remove_partial_dump(dump);
        return false;
    }
    // A finished child with a nonzero exit code fails with the same cleanup as a failed run.
    if (child->exitCode() != 0) {
        log(spdlog::level::warn,
            utils::string::format("write_process_dump_via_child: child exited with code %d",
                                  static_cast<int>(child->exitCode())));
        remove_partial_dump(dump);
        return false;
    }

    std::error_code ec;
    const std::uint64_t size = vesk::filesystem::file_size(dump, ec);
    // Unlike the earlier failures, this one does not remove the file, so an empty file stays at
    // the path; ec is 0 in the log when the file exists but is empty.
    if (ec || size == 0) {
        log(spdlog::level::warn,
            utils::string::format("write_process_dump_via_child: dump file missing or empty "
                                  "(ec=%d)",
                                  ec.value()));
        return false;
    }
    log(spdlog::level::info,
        utils::string::format("write_process_dump_via_child: dump created successfully (%llu "
                              "bytes)",
                              static_cast<unsigned long long>(size)));
    return true;
}

// Saves the current provider and deadline, then installs the given ones. The provider is kept by
// pointer, so it must outlive the scope.
scoped_dump_child_launch::scoped_dump_child_launch(
    const process::IExecutablePathProvider& executable, std::chrono::milliseconds deadline)
    : previous_executable_(g_executable), previous_deadline_(g_deadline) {
    g_executable = &executable;
    g_deadline = deadline;
}

// Restores the saved settings, so nested scopes must be destroyed in reverse order of creation.
scoped_dump_child_launch::~scoped_dump_child_launch() {
    g_executable = previous_executable_;
    g_deadline = previous_deadline_;
}

}  // namespace vesk::util::platform
