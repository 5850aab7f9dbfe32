#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vesk::filesystem {

// A file-system path whose text crosses the interface as UTF-8. It holds the
// native UTF-16 text in a standard path on the heap; never null.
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

private:
    std::unique_ptr<std::filesystem::path> path_;
};

}  // namespace vesk::filesystem
