/*
 * Enumerates one folder through the Win32 find calls. An enumeration owns the search handle and
 * the latest find record, and it skips "." and "..". Iterators share it through a shared_ptr, and
 * an iterator drops its pointer at the end or on a failure, so a null pointer means the end
 * iterator. Dereferencing copies the current record into a directory_entry that owns its data.
 */
#include <vesk/filesystem/directory_iterator.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include <vesk/filesystem/filesystem_error.h>

#include "path_grammar.h"
#include "win_file.h"

namespace vesk::filesystem {

namespace detail {

// A copy of one find record, so an entry outlives later advances of the search.
struct entry_data {
    std::wstring full_path;
    DWORD attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t last_write = 0;
};

// An open directory search, shared by an iterator and its copies.
class enumeration {
public:
    // Opens the search; at_end() is true at once for an empty folder.
    explicit enumeration(const path& folder) : folder_(folder.native().native()) {
        // The pattern of an empty path would be "*" alone, which searches the
        // current folder: an empty path names no folder at all.
        if (folder_.empty()) {
            // The folder is passed so the thrown error carries the path.
            win::throw_error("directory_iterator::directory_iterator",
                             win::system_error_code(ERROR_PATH_NOT_FOUND), folder);
        }
        const std::wstring pattern = grammar::join(folder_, L"*");
        handle_ = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch,
                                   nullptr, 0);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // Only a drive root can hold no entry at all, not even "." and "..".
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
                // The handle stays invalid here, so at_end() is true and the iterator becomes the
                // end iterator.
                return;
            }
            win::throw_error("directory_iterator::directory_iterator",
                             win::system_error_code(error), folder);
        }
        // The first record a search returns may be "." or "..", so it is skipped through the same
        // loop as later ones.
        if (is_dot_or_dot_dot()) {
            advance();
        }
    }
    enumeration(const enumeration&) = delete;
    enumeration& operator=(const enumeration&) = delete;
    ~enumeration() { close(); }

    bool at_end() const noexcept { return handle_ == INVALID_HANDLE_VALUE; }

    // Moves to the next entry other than "." and ".."; throws on a failure.
    void advance() {
        do {
            if (!FindNextFileW(handle_, &data_)) {
                const DWORD error = GetLastError();
                // Closing before the throw leaves at_end() true on every path out of a failed
                // step, whether the listing ended or failed.
                close();
                if (error != ERROR_NO_MORE_FILES) {
                    win::throw_error("directory_iterator::operator++",
                                     win::system_error_code(error));
                }
                return;
            }
        } while (is_dot_or_dot_dot());
    }

    entry_data current() const {
        entry_data entry;
        entry.full_path = grammar::join(folder_, data_.cFileName);
        entry.attributes = data_.dwFileAttributes;
        // Two 32-bit halves joined into one value: a high half of 1 and a low half of 5 give
        // 4294967301.
        entry.size = (static_cast<std::uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow;
        entry.last_write =
            (static_cast<std::uint64_t>(data_.ftLastWriteTime.dwHighDateTime) << 32) |
            data_.ftLastWriteTime.dwLowDateTime;
        return entry;
    }

private:
    bool is_dot_or_dot_dot() const noexcept {
        return std::wcscmp(data_.cFileName, L".") == 0 || std::wcscmp(data_.cFileName, L"..") == 0;
    }
    void close() noexcept {
        if (handle_ != INVALID_HANDLE_VALUE) {
            FindClose(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

    std::wstring folder_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data_{};
};

}  // namespace detail

// A default entry still owns data, so path() and copies never reach a null pointer.
directory_entry::directory_entry() : data_(std::make_unique<detail::entry_data>()) {}

directory_entry::directory_entry(const detail::entry_data& data)
    : data_(std::make_unique<detail::entry_data>(data)) {}

directory_entry::directory_entry(const directory_entry& other)
    : data_(std::make_unique<detail::entry_data>(*other.data_)) {}

// Copies the contents into the existing allocation instead of sharing it.
directory_entry& directory_entry::operator=(const directory_entry& other) {
    if (this != &other) {
        *data_ = *other.data_;
    }
    return *this;
}

directory_entry::~directory_entry() = default;

path directory_entry::path() const {
    return filesystem::path(data_->full_path);
}

directory_iterator::directory_iterator() = default;

directory_iterator::directory_iterator(const path& folder) {
    auto state = std::make_shared<detail::enumeration>(folder);
    // An empty folder leaves state_ null, so the iterator compares equal to end() at once and the
    // search is released here.
    if (!state->at_end()) {
        state_ = std::move(state);
    }
}

directory_iterator::directory_iterator(const directory_iterator& other) : state_(other.state_) {}

directory_iterator& directory_iterator::operator=(const directory_iterator& other) {
    state_ = other.state_;
    return *this;
}

directory_iterator::~directory_iterator() = default;

directory_iterator& directory_iterator::operator++() {
    // Advancing the end iterator does nothing.
    if (state_ == nullptr) {
        return *this;
    }
    try {
        state_->advance();
    } catch (...) {
        // Dropping the shared state first turns this iterator into the end iterator before the
        // error propagates. Copies keep the closed enumeration.
        state_.reset();
        throw;
    }
    if (state_->at_end()) {
        state_.reset();
    }
    return *this;
}

const directory_entry& directory_iterator::operator*() const {
    // Re-reads the record on each call, so the returned reference changes at the next dereference
    // of this iterator, and each copy has its own entry.
    entry_ = directory_entry(state_->current());
    return entry_;
}

bool directory_iterator::operator!=(const directory_iterator& other) const noexcept {
    // Compares enumeration identity only, so two iterators opened separately on the same folder
    // are never equal.
    return state_ != other.state_;
}

}  // namespace vesk::filesystem
