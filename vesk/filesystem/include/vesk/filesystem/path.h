#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vesk::filesystem {

// A file-system path whose text crosses the interface as UTF-8. It holds the
// native UTF-16 text in a standard path on the heap; never null.
//
// The lexical operations follow the Windows path grammar: '/' and '\' both
// separate; a root name is a drive ("C:"), a server ("\\server") or a device
// prefix ("\\?", "\\.", "\??"); the root directory is the run of separators
// after it.
class path {
public:
    path();
    // UTF-8 text; text that is not valid UTF-8 gives an empty path. Throws
    // filesystem_error when the conversion yields an unpaired surrogate.
    path(const std::string& utf8);  // NOLINT(google-explicit-constructor)
    path(const char* utf8);         // NOLINT(google-explicit-constructor)
    // Narrow text in an explicit encoding: UTF-8 when utf8 is true, otherwise
    // the code page (0: the code page of the file functions).
    path(const std::string& text, bool utf8, std::uint32_t code_page);
    path(const char* text, bool utf8, std::uint32_t code_page);
    // Native text, copied unchanged.
    path(const wchar_t* native);       // NOLINT(google-explicit-constructor)
    path(const std::wstring& native);  // NOLINT(google-explicit-constructor)
    path(const path& other);
    path& operator=(const path& other);
    ~path();

    // The text as UTF-8; empty when it cannot be converted. Never throws.
    std::string string() const;
    // The native (UTF-16) path.
    std::filesystem::path native() const;
    bool empty() const noexcept;

    // Turns every '/' into '\' in place.
    path& make_preferred();
    // The text up to the last separator of the relative part, trailing
    // separators removed; a root stays whole ("C:\" is its own parent).
    path parent_path() const;
    // The root name followed by the separators right after it.
    path root_path() const;
    // A drive counts as absolute only with a root directory ("C:dir" is
    // relative to the drive's current folder); server and device roots always.
    bool is_absolute() const;
    // The lexical path from base to this path; empty when there is none.
    path lexically_relative(const path& base) const;
    // Root names compare character by character, then the presence of a root
    // directory, then the rest, where a run of separators counts as one.
    bool operator!=(const path& other) const;

private:
    std::unique_ptr<std::filesystem::path> path_;
};

// left with right appended: an absolute right, or one with another root name,
// replaces left; a rooted right keeps only left's root name; otherwise the two
// are joined with one '\'.
path operator/(const path& left, const path& right);

}  // namespace vesk::filesystem
