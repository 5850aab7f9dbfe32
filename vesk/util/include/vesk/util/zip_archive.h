#pragma once

// Packs listed files into one ZIP archive on disk. Windows only.

#include <string>
#include <vector>

#include <vesk/filesystem/path.h>

namespace vesk::util::platform {

// What write_zip_archive did. A caller that removes the loose files after
// packing removes only those in `packed`: a file left out of the archive, or
// an archive that never reached the disk, must not cost the file.
struct zip_archive_result {
    // The listed files whose content is in the written archive, in list
    // order; empty unless `written`.
    std::vector<vesk::filesystem::path> packed;
    // True when the archive's bytes reached archive_path in full.
    bool written = false;
};

// Packs the regular files of `files`, in list order, into a ZIP archive at
// archive_path (UTF-8; missing folders are created, an existing file is
// replaced). Members are named by their path relative to `base` (UTF-8) or,
// when `base` is empty, by their whole path, with '/' as separator. A file
// that is not a regular file is left out silently; one that cannot be read
// (also one of 2 GiB or more), whose name cannot be made relative to `base`,
// or that the writer refuses (a name already packed, a format limit) is left
// out with a warning. An archive that could not be built or written is logged
// and leaves no partial file behind.
// Throws vesk::filesystem::filesystem_error when a file's type cannot be
// queried.
zip_archive_result write_zip_archive(const std::vector<vesk::filesystem::path>& files,
                                     const std::string& archive_path, const std::string& base);

}  // namespace vesk::util::platform
