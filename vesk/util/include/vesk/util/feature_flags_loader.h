#pragma once

// The two loaders that fill the feature-flag set once at start: the list
// files "vesk_features.cfg" in the executable's folder and every folder above
// it, then the cached JSON document, which can only switch flags on. Every
// write goes through features::set, so a later write wins.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <vesk/util/feature_flags.h>

#ifdef _WIN32
#include <vesk/util/executable_path.h>
#endif

namespace vesk::util::feature_flags {

// The name of the list files.
const std::string list_file_name = "vesk_features.cfg";

// The largest list file or cached document that is read. Real ones are
// small: one that names each of the suite's 164 flag keys (none longer than
// 50 bytes) once holds at most about 9 KB, and even pretty-printed stays under
// 16 KiB. A larger file is no flag document, and reading and parsing one
// costs start-up time and memory in proportion to its size (a hundred
// megabytes cost minutes and gigabytes), so it is refused before it is read.
// 1 MiB is more than 60 times the largest real document, and a document of
// that size, whatever its shape, parses in under a second (bench/flags).
constexpr std::size_t max_flag_document_size = 1024 * 1024;

// The grammar of one list-file line, as an ECMAScript expression matched
// case-insensitively against the whole line: group 1 is the key (kept in its
// own letter case), group 2 the value. The loader matches this grammar by hand
// in one pass, so that no line, however long, can exhaust the stack of a
// backtracking matcher.
const std::string list_line_format =
    R"(([a-z0-9]+[a-z0-9 ._]*[a-z0-9]+)\s*=\s*(0|1|false|true|off|on|yes|no)\s*)";

// One matching list-file line.
struct list_line {
    std::string key;
    bool value = false;
};

// Reads list files: one "key = value" per line; other lines are skipped.
class list_loader {
public:
    // Whether the file (UTF-8 path) exists; an error other than "not found"
    // is left in ec.
    using existence_query = bool (*)(const std::string& file, std::error_code& ec);

    list_loader(features& target, std::string file_name);
    // For tests: asks `exists` instead of the file system whether a folder's
    // list file exists (a failing query cannot be made to order).
    list_loader(features& target, std::string file_name, existence_query exists);

#ifdef _WIN32
    // Reads the list files from the executable's folder up to the root.
    void load();
    void load(const process::IExecutablePathProvider& provider);
    // Reads the list file in folder (UTF-8) and, when recursive, those in
    // the folders above it, ending with the root's; each once. A folder that
    // is not an absolute path reads nothing. A list file larger than
    // max_flag_document_size is logged with its size and read as empty; no
    // error of writing that line leaves this call.
    void load_path(const std::string& folder, bool recursive);
#endif

    // Sets a flag for every matching line of the stream, in order.
    void load_stream(std::istream& stream);

    // "true", "1", "yes" and "on" in any letter case are true; all else false.
    static bool parse_bool(const std::string& value);
    // The key and value of a line that matches the line grammar as a whole.
    static std::optional<list_line> match_line(std::string_view line);

private:
    features& target_;
    std::string file_name_;
    // Read by the Windows loader only.
    [[maybe_unused]] existence_query exists_ = nullptr;  // null: the file system's own query
};

// Reads the cached flag document: every string of its "featureFlags" array
// switches that flag on.
class json_loader {
public:
    explicit json_loader(features& target);

#ifdef _WIN32
    // The document at path (UTF-8). A missing document, or one larger than
    // max_flag_document_size (not read at all), is logged and sets nothing;
    // no error of writing the line of one too large leaves this call.
    void load(const std::string& path);
#endif

    // The document's text. Text that cannot be read as JSON (a syntax error,
    // a number beyond the range of a double, ...) is logged with the start of
    // the text and sets nothing; no error leaves this call, not even one of
    // writing that line. Elements of "featureFlags" that are not strings are
    // skipped and counted in one log line, which describes the first.
    void load_text(const std::string& text);

private:
    features& target_;
};

#ifdef _WIN32
// The whole file (UTF-8 path) as bytes; empty when it cannot be read.
std::string read_file_to_string(const std::string& path);
#endif

}  // namespace vesk::util::feature_flags
