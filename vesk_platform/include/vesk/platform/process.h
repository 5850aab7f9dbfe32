#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <windows.h>

#include <vesk/platform/channel.h>

namespace vesk::platform {

// One child program: an executable path, its arguments, and optionally a
// working directory, extra environment variables and redirected standard
// streams, each through a Channel. Texts are UTF-8; invalid UTF-8 makes
// start throw std::range_error("bad conversion") before anything is created.
//
// A Process is started once. Destroying it closes its handles only: the child,
// detached or not, goes on running. One thread at a time, except terminate,
// which another thread may call while start or wait runs (run on a task of
// its own): start hands the child over to it under a lock when the child has
// been created, and terminate sees no child before that.
class Process : public std::enable_shared_from_this<Process> {
public:
    // The result of run.
    enum class Status : std::uint8_t {
        failed = 0,    // the start or the wait failed
        finished = 1,  // started and waited for until it ended
    };

    using Environment = std::unordered_map<std::string, std::string>;

    explicit Process(std::string executable);
    ~Process();

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void addArgument(std::string argument);
    // A variable for the child; the child then gets this process's variables
    // plus these, which win over an inherited variable of the same name.
    // Names are matched without regard to case, as Windows does: a name set
    // again in another case replaces the earlier setting, and "path" replaces
    // an inherited "Path" (the child sees the configured spelling).
    void setEnvironmentVariable(std::string name, std::string value);
    // Empty: the parent's current directory.
    void setWorkingDirectory(std::string directory);

    // Creates the child. A non-empty list of stream ids (Channel::standard*)
    // redirects those streams through new channels and gives the child no
    // handle at all for the others; the child inherits only its own pipe
    // ends. False, with the platform's last error, when the child was not
    // created, also for a second start of the same object.
    bool start(bool detached, std::initializer_list<std::uint8_t> streams);
    // Waits for the child without a time limit and stores its exit code.
    // False (exit code -1) when there is no child or the wait failed.
    bool wait();
    // start(false, {}) and then wait().
    Status run();
    // The stored exit code; -1 until a wait has read one.
    std::int32_t exitCode() const noexcept { return exitCode_; }
    // Ends the child with exit code 0; false when there is none (also while
    // start is still creating it) or it failed.
    bool terminate();

    // The child's process id; 0 before a successful start.
    std::uint32_t processId() const noexcept { return processInformation_.dwProcessId; }
    // The channel of a redirected stream (the parent's end stays open), or
    // null when that stream was not redirected.
    std::shared_ptr<Channel> channel(std::uint8_t streamId) const;

    // The command line that start passes: the executable in quotes, then each
    // argument after one space, quoted only when it is empty or holds white
    // space or a quote, so that the child's CommandLineToArgvW gives it back.
    std::wstring commandLine() const;

    // The environment block for the child: with a user token that user's
    // variables, without one (null) this process's, either merged with the
    // configured variables. Empty when no token is given and nothing is
    // configured: the child then simply inherits this process's environment.
    std::wstring buildEnvironment(HANDLE token) const;
    // The name=value entries of a UTF-16 environment block whose names begin
    // with prefix (empty: all), as UTF-8. Entries without "=" and the hidden
    // per-drive entries ("=C:=C:\...") are skipped with a warning; when a
    // name comes twice the first entry stays.
    static Environment parseEnvironment(const wchar_t* block, std::string_view prefix);
    // This process's variables. Throws std::system_error when the platform
    // cannot hand them over.
    static Environment getEnvironmentVariables();

private:
    void clearChannels() noexcept;

    Environment environment_;
    std::vector<std::string> arguments_;
    std::string workingDirectory_;
    std::string executable_;
    std::shared_ptr<Channel> channels_[3];
    // Guards the hand-over of processInformation_ from start to terminate.
    std::mutex handOver_;
    PROCESS_INFORMATION processInformation_{};
    std::int32_t exitCode_ = -1;
};

// Test seam: the CreateProcessW call behind Process::start, so that tests can
// see the exact arguments (flags, start-up structures) or make it fail.
using CreateProcessCall = BOOL(WINAPI*)(LPCWSTR applicationName, LPWSTR commandLine,
                                        LPSECURITY_ATTRIBUTES processAttributes,
                                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                        DWORD creationFlags, LPVOID environment,
                                        LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                        LPPROCESS_INFORMATION processInformation);

// Installs a call for the life of the object (tests only; not thread-safe).
class ScopedCreateProcessCall {
public:
    explicit ScopedCreateProcessCall(CreateProcessCall call);
    ScopedCreateProcessCall(const ScopedCreateProcessCall&) = delete;
    ScopedCreateProcessCall& operator=(const ScopedCreateProcessCall&) = delete;
    ~ScopedCreateProcessCall();

private:
    CreateProcessCall previous_;
};

}  // namespace vesk::platform
