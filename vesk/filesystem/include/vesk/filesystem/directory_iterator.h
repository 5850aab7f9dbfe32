#pragma once

#include <memory>

#include <vesk/filesystem/directory_entry.h>
#include <vesk/filesystem/path.h>

namespace vesk::filesystem {

namespace detail {
class enumeration;
}

// Enumerates the entries of one folder, without "." and "..". Copies share
// one enumeration: advancing one copy advances all of them. The enumeration
// is released when the last copy goes or when advancing reaches the end. An
// iterator and its copies belong to one thread at a time.
class directory_iterator {
public:
    // The end iterator.
    directory_iterator();
    // Opens the enumeration; an empty folder gives the end iterator. Throws
    // filesystem_error when the folder cannot be read, and for an empty path
    // (path not found), which names no folder.
    explicit directory_iterator(const path& folder);
    // Shares the enumeration; the copy's current entry starts empty.
    directory_iterator(const directory_iterator& other);
    directory_iterator& operator=(const directory_iterator& other);
    ~directory_iterator();

    // Advances; throws filesystem_error when the next entry cannot be read.
    directory_iterator& operator++();
    // The current entry; not allowed on the end iterator.
    const directory_entry& operator*() const;
    // True when the two hold different enumerations (all end iterators are equal).
    bool operator!=(const directory_iterator& other) const noexcept;

private:
    std::shared_ptr<detail::enumeration> state_;
    // Refilled from the enumeration by operator*.
    mutable directory_entry entry_;
};

// For range-based for: an iterator sharing the argument's enumeration, and the end.
inline directory_iterator begin(directory_iterator it) {
    return it;
}
inline directory_iterator end(const directory_iterator&) {
    return directory_iterator();
}

}  // namespace vesk::filesystem
