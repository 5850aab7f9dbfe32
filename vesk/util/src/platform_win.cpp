/*
 * Looks up shell known folders through a swappable lookup and converts text between UTF-16 and
 * UTF-8. get_known_folder_path calls whatever current_lookup holds, which starts as
 * SHGetKnownFolderPath. scoped_known_folder_lookup installs another lookup for its lifetime and
 * then restores the one it replaced, so nested scopes must end in reverse order.
 */
#include <vesk/util/platform_win.h>

#include <stdexcept>

#include <objbase.h>
#include <shlobj.h>

#include <utils/code_converter.h>
#include <utils/string_format.h>
#include <vesk/filesystem/path.h>

#include "log_line.h"

namespace vesk::util::platform {
namespace {

HRESULT real_known_folder_lookup(const GUID& folder_id, DWORD flags, HANDLE token, PWSTR* path) {
    return SHGetKnownFolderPath(folder_id, flags, token, path);
}

known_folder_lookup current_lookup = &real_known_folder_lookup;

// Frees the shell's buffer on every path out: the shell may hand one back
// even when it fails.
class shell_text {
public:
    shell_text() = default;
    shell_text(const shell_text&) = delete;
    shell_text& operator=(const shell_text&) = delete;
    ~shell_text() { CoTaskMemFree(text_); }
    PWSTR* out() noexcept { return &text_; }
    PCWSTR get() const noexcept { return text_; }

private:
    PWSTR text_ = nullptr;
};

}  // namespace

std::string get_known_folder_path(const GUID& folder_id, HANDLE token) {
    shell_text folder;
    const HRESULT result = current_lookup(folder_id, 0, token, folder.out());
    // Only S_OK counts as success; any other HRESULT, even another success code, gives an empty
    // string after the warning.
    if (result != S_OK) {
        VESK_UTIL_LOG(spdlog::level::warn, "vesk::util::platform::get_known_folder_path",
                      utils::string::format("SHGetKnownFolderPath failed (hr=0x%x)\n",
                                            static_cast<unsigned>(result)));
        return {};
    }
    // A lookup may report S_OK yet leave the buffer null, and that also gives the empty string.
    if (folder.get() == nullptr) {
        return {};
    }
    vesk::filesystem::path path(folder.get());
    path.make_preferred();
    return path.string();
}

std::string wide_to_utf8(const std::wstring& text) {
    // A failed conversion throws std::range_error, which comes out as an empty result that cannot
    // be told apart from empty input.
    try {
        return utils::string::CodeConverterUtf().convert_out(text.data(), text.size());
    } catch (const std::range_error&) {
        return {};
    }
}

std::wstring utf8_to_wide(const std::string& text) {
    try {
        return utils::string::CodeConverterUtf().convert_in(text.data(), text.size());
    } catch (const std::range_error&) {
        return {};
    }
}

scoped_known_folder_lookup::scoped_known_folder_lookup(known_folder_lookup lookup)
    : previous_(current_lookup) {
    current_lookup = lookup;
}

scoped_known_folder_lookup::~scoped_known_folder_lookup() {
    current_lookup = previous_;
}

}  // namespace vesk::util::platform
