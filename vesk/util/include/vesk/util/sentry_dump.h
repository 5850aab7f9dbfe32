#pragma once

// Dumps of this process for crash reports, written by a child process and
// packed with their metadata and logs into one archive in the suite's dump
// folder. Windows only.

#include <chrono>
#include <string>

#include <vesk/util/executable_path.h>

namespace vesk::util::platform {

// Has a child write a dump of this process and packs it, with the dump's
// metadata file, the high-CPU logs archive (only for the id "high_cpu") and
// the in-memory log, into the dump archive for `id`; the files that went into
// the archive are removed, the others stay.
//
// origin names the dump's file family: "backend", "updater" or "voice",
// compared exactly; any other origin is refused (false) before anything is
// touched, unless write_dump is clear, when it is not looked at. delete_old
// first removes the dump folder's files an hour old or older. True whenever
// the origin was accepted, also when nothing could be packed.
//
// Throws what the child launcher throws, and
// vesk::filesystem::filesystem_error when the temporary folder can be
// neither resolved nor created.
bool create_sentry_dump(const std::string& origin, const std::string& id, bool delete_old,
                        bool write_dump);

// Removes the files directly in the dump folder (never its subfolders): all
// of them, or with only_old those last written an hour ago or earlier. The
// first failure ends the walk, with a line in the log.
void delete_sentry_dump(bool only_old);

// Starts this executable as a child with "--dump-parent", this process's id
// and dump_path (UTF-8), and waits up to 15 seconds for it to write a dump of
// this process there. True when the child exited with code 0 and left a
// non-empty file. A child that fails or overruns (it is then ended) has its
// file removed; a missing or empty file is left as it is.
//
// Throws what the child launcher throws (std::range_error for a path that is
// not UTF-8).
bool write_process_dump_via_child(const std::string& dump_path);

// Test seam: the program that write_process_dump_via_child starts and how
// long it waits for it, instead of this executable and 15 seconds, for the
// life of the object (tests only; not thread-safe). The provider must outlive
// the object.
class scoped_dump_child_launch {
public:
    scoped_dump_child_launch(const process::IExecutablePathProvider& executable,
                             std::chrono::milliseconds deadline);
    scoped_dump_child_launch(const scoped_dump_child_launch&) = delete;
    scoped_dump_child_launch& operator=(const scoped_dump_child_launch&) = delete;
    ~scoped_dump_child_launch();

private:
    const process::IExecutablePathProvider* previous_executable_;
    std::chrono::milliseconds previous_deadline_;
};

}  // namespace vesk::util::platform
