#pragma once

// Packs listed files into one ZIP archive on disk. Windows only.

#include <string>
#include <vector>

#include <windows.h>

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
// archive_path (UTF-8; missing folders are created). An existing file there
// is replaced only by a complete archive: the new one is written beside it
// as archive_path + ".tmp", flushed to the disk and then moved in its place.
// Members are named by their path relative to `base` (UTF-8) or, when `base`
// is empty, by their whole path, with '/' as separator. A file that is not a
// regular file is left out silently; one that cannot be read (also one of
// 2 GiB or more), whose name cannot be made relative to `base`, or that the
// writer refuses (a name already packed, a format limit) is left out with a
// warning. An archive that could not be built or written is logged, leaves
// no partial file behind and leaves an earlier archive of the same name as
// it was.
// Throws vesk::filesystem::filesystem_error when a file's type cannot be
// queried.
zip_archive_result write_zip_archive(const std::vector<vesk::filesystem::path>& files,
                                     const std::string& archive_path, const std::string& base);

// Writes an archive's bytes to a file; true when every byte reached it.
using archive_file_write = bool (*)(const vesk::filesystem::path& file, const std::string& bytes);

// The calls that put an archive's bytes in place, replaceable by tests: a disk
// that fills up during the write or fails the flush cannot be made to order,
// nor can the order of the flush and the move be seen from outside. Besides
// `write`, each member has the signature of the system call it is named after.
struct archive_file_calls {
    archive_file_write write;
    BOOL(WINAPI* flush_file_buffers)(HANDLE file);
    BOOL(WINAPI* move_file_ex)(LPCWSTR existing, LPCWSTR replacement, DWORD flags);
};

// The real calls (the write through the filesystem wrapper).
archive_file_calls platform_archive_file_calls();

// For tests: installs calls for the life of the object. Not for use while
// archives are written on other threads.
class scoped_archive_file_calls {
public:
    explicit scoped_archive_file_calls(const archive_file_calls& calls);
    scoped_archive_file_calls(const scoped_archive_file_calls&) = delete;
    scoped_archive_file_calls& operator=(const scoped_archive_file_calls&) = delete;
    ~scoped_archive_file_calls();

private:
    archive_file_calls previous_;
};

}  // namespace vesk::util::platform
