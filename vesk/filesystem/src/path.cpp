/*
 * Wraps a heap-held std::filesystem::path that stores native wide text. The constructors widen
 * UTF-8 or code-page bytes through the code converters, and string() turns the stored text back
 * into UTF-8. The lexical queries pass the native text to the grammar functions instead of using
 * the stored path's own parsing, so server and device root names are understood. Each path owns
 * its storage, and copying duplicates the stored value.
 */
#include <vesk/filesystem/path.h>

#include <cstring>

#include <vesk/filesystem/code_converter.h>

#include "path_grammar.h"

namespace vesk::filesystem {
namespace {

// Null or zero-length input gives empty text without calling a converter. code_page is used only
// when utf8 is false.
std::wstring widen(const char* text, std::size_t length, bool utf8, std::uint32_t code_page) {
    if (text == nullptr || length == 0) {
        return {};
    }
    if (utf8) {
        return CodeConverterUtf().from_bytes(text, length);
    }
    return CodeConverterAcpToUtf(code_page).from_bytes(text, length);
}

}  // namespace

path::path() : path_(std::make_unique<std::filesystem::path>()) {}

path::path(const std::string& utf8)
    : path_(std::make_unique<std::filesystem::path>(widen(utf8.data(), utf8.size(), true, 0))) {}

// A null pointer gives an empty path, here and in the code-page form.
path::path(const char* utf8)
    : path_(std::make_unique<std::filesystem::path>(
          widen(utf8, utf8 != nullptr ? std::strlen(utf8) : 0, true, 0))) {}

path::path(const std::string& text, bool utf8, std::uint32_t code_page)
    : path_(std::make_unique<std::filesystem::path>(
          widen(text.data(), text.size(), utf8, code_page))) {}

path::path(const char* text, bool utf8, std::uint32_t code_page)
    : path_(std::make_unique<std::filesystem::path>(
          widen(text, text != nullptr ? std::strlen(text) : 0, utf8, code_page))) {}

path::path(const wchar_t* native)
    : path_(std::make_unique<std::filesystem::path>(native != nullptr ? native : L"")) {}

path::path(const std::wstring& native) : path_(std::make_unique<std::filesystem::path>(native)) {}

path::path(const path& other) : path_(std::make_unique<std::filesystem::path>(*other.path_)) {}

path& path::operator=(const path& other) {
    // The copy is skipped when both sides hold the same storage; otherwise the value is copied
    // into this path's own storage object, which is kept.
    if (this != &other && path_.get() != other.path_.get()) {
        *path_ = *other.path_;
    }
    return *this;
}

path::~path() = default;

std::string path::string() const {
    const std::wstring& text = path_->native();
    return CodeConverterUtf().to_bytes(text.data(), text.size());
}

std::filesystem::path path::native() const {
    // Returns a copy, so the caller cannot change this path through it.
    return *path_;
}

bool path::empty() const noexcept {
    return path_->empty();
}

path& path::make_preferred() {
    // Only '/' is rewritten, so "a/b\c" becomes "a\b\c".
    std::wstring text = path_->native();
    for (wchar_t& c : text) {
        if (c == L'/') {
            c = grammar::preferred_separator;
        }
    }
    *path_ = std::move(text);
    return *this;
}

path path::parent_path() const {
    const std::wstring& text = path_->native();
    // For example, "C:\a\b" gives "C:\a", "a\b\" gives "a\b" and "C:\" stays whole.
    return path(text.substr(0, grammar::parent_path_length(text)));
}

path path::root_path() const {
    const std::wstring& text = path_->native();
    return path(text.substr(0, grammar::relative_part_start(text)));
}

bool path::is_absolute() const {
    return grammar::is_absolute(path_->native());
}

path path::lexically_relative(const path& base) const {
    return path(grammar::lexically_relative(path_->native(), base.path_->native()));
}

bool path::operator!=(const path& other) const {
    // Goes by the grammar's equality, so "a/b" and "a\\b" are equal.
    return !grammar::equal(path_->native(), other.path_->native());
}

path operator/(const path& left, const path& right) {
    // For example, "C:\a" / "b" gives "C:\a\b", and an absolute right side replaces the left.
    return path(grammar::join(left.native().native(), right.native().native()));
}

}  // namespace vesk::filesystem
