#pragma once

#include <memory>

#include <vesk/filesystem/path.h>

namespace vesk::filesystem {

namespace detail {
struct entry_data;
}

// One entry of a directory enumeration: the full path of a file or folder and
// the attributes the enumeration read with it.
class directory_entry {
public:
    directory_entry();
    explicit directory_entry(const detail::entry_data& data);
    directory_entry(const directory_entry& other);
    directory_entry& operator=(const directory_entry& other);
    ~directory_entry();

    // The entry's full path: the enumerated folder joined with its name.
    filesystem::path path() const;

private:
    std::unique_ptr<detail::entry_data> data_;
};

}  // namespace vesk::filesystem
