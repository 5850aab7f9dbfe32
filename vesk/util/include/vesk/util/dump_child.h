#pragma once

// The dump child: this executable started by write_process_dump_via_child
// with "--dump-parent <pid> <path>" writes a dump of its parent and does
// nothing else. Windows only.
//
// A dump holds process memory, and this process sees the user's keys, so the
// child serves no one but its own parent: the id must be the child's parent
// process, running this same executable, and the path a dump file of that
// process in the suite's dump folder. Anything else ends the child with a
// non-zero code before it opens a process or creates a file.

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::util::platform {

// Exit codes of the dump child.
namespace dump_child_exit {
constexpr int written = 0;
// "--dump-parent" without exactly a process id and a path, or an id that is
// not plain decimal.
constexpr int malformed_request = 2;
// The id is not the parent process, or the parent runs another executable.
constexpr int not_the_parent = 3;
// The path is no dump file of the parent in the dump folder.
constexpr int path_refused = 4;
// The parent could not be opened, or the dump could not be written.
constexpr int dump_failed = 5;
}  // namespace dump_child_exit

// To be called first thing by the entry function, with the process's
// arguments (for wWinMain: __argc and __wargv). When argument 1 is
// "--dump-parent" this is the dump child: it writes the dump and returns the
// exit code for the process; otherwise it returns nothing and does nothing.
// Never throws.
std::optional<int> run_dump_child_if_requested(int argc, wchar_t** argv);

// The checks of the request's form, exposed for tests.
//
// The process id of a request argument: one to ten decimal digits without
// sign, blanks or leading zeros, in range and not 0.
std::optional<std::uint32_t> parse_dump_parent_id(const std::wstring& text);
// Whether path names a dump file of process parent_id directly in
// dump_folder: "vesktessaro_<parent_id>_<agent|updater|voice>_<id>_sample.dmp",
// the id holding nothing that changes which file is meant (no separator,
// stream marker ':', wildcard or control character). The folder is compared
// without regard to case.
bool is_dump_file_of(const std::wstring& path, const std::wstring& dump_folder,
                     std::uint32_t parent_id);

}  // namespace vesk::util::platform
