#include <vesk/filesystem/file_contents.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include <vesk/filesystem/code_converter.h>
#include <vesk/filesystem/filesystem_error.h>
#include <vesk/filesystem/operations.h>

namespace vesk::filesystem {
namespace {

// Closes the file when the reader is done with it, on every path.
class file_closer {
public:
    explicit file_closer(std::FILE* file) noexcept : file_(file) {}
    file_closer(const file_closer&) = delete;
    file_closer& operator=(const file_closer&) = delete;
    ~file_closer() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }

private:
    std::FILE* file_;
};

// errno after a failed C run-time call; a call that failed without setting it
// still reports an I/O error rather than success.
std::error_code errno_code() {
    const int error = errno != 0 ? errno : EIO;
    return std::error_code(error, std::generic_category());
}

}  // namespace

std::FILE* open_file(const path& p, const std::string& mode) {
    std::wstring wide_mode;
    try {
        wide_mode = CodeConverterUtf().from_bytes(mode.data(), mode.size());
    } catch (const filesystem_error&) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = nullptr;
    const std::wstring text = p.native().native();
    const errno_t error = _wfopen_s(&file, text.c_str(), wide_mode.c_str());
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    return file;
}

std::optional<std::string> read_file_contents(const path& p, std::uint64_t max_size,
                                              std::uint64_t& size, std::error_code& ec) {
    ec.clear();
    size = 0;
    errno = 0;
    std::FILE* file = open_file(p, "rb");
    if (file == nullptr) {
        ec = errno_code();
        return std::nullopt;
    }
    const file_closer closer(file);
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        ec = errno_code();
        return std::nullopt;
    }
    const std::int64_t end = _ftelli64(file);
    if (end < 0) {
        ec = errno_code();
        return std::nullopt;
    }
    size = static_cast<std::uint64_t>(end);
    // One read of the whole file into one string: files of 2 GiB or more are
    // refused outright instead of being misread.
    if (size > std::min<std::uint64_t>(max_size, std::numeric_limits<std::int32_t>::max())) {
        ec = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    if (_fseeki64(file, 0, SEEK_SET) != 0) {
        ec = errno_code();
        return std::nullopt;
    }
    std::string contents;
    try {
        contents.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        ec = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    }
    if (size != 0 && std::fread(contents.data(), 1, contents.size(), file) != contents.size()) {
        ec = errno_code();
        return std::nullopt;
    }
    return contents;
}

std::optional<std::string> read_file_contents(const path& p, std::error_code& ec) {
    std::uint64_t size = 0;
    return read_file_contents(p, std::numeric_limits<std::uint64_t>::max(), size, ec);
}

std::optional<std::string> read_file_contents(const path& p) {
    std::error_code ignored;
    return read_file_contents(p, ignored);
}

bool write_file_contents(const path& p, const std::string& data) {
    std::error_code ec;
    // A bare file name has an empty parent, which fails here: it is not written.
    create_directories(p.parent_path(), ec);
    if (ec) {
        return false;
    }
    std::FILE* file = open_file(p, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // The data may still sit in the stream's buffer: a full disk shows up only
    // when it is flushed, so the flush and the close count as well.
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

}  // namespace vesk::filesystem
