#pragma once

// Platform helpers: the shell's known folders and the UTF-16/UTF-8 boundary.
// Windows only.

#include <string>

#include <windows.h>

namespace vesk::util::platform {

// The path of a known folder (FOLDERID_...) for the user of the access token
// (null: the current user), with '\' separators; empty on failure, with a
// warning in the log.
std::string get_known_folder_path(const GUID& folder_id, HANDLE token);

// UTF-16 to UTF-8 and back; empty when the text cannot be converted.
std::string wide_to_utf8(const std::wstring& text);
std::wstring utf8_to_wide(const std::string& text);

// The shell call behind get_known_folder_path, replaceable by tests that must
// show a failing or unusual shell (SHGetKnownFolderPath's signature; the
// result is freed with CoTaskMemFree).
using known_folder_lookup = HRESULT (*)(const GUID& folder_id, DWORD flags, HANDLE token,
                                        PWSTR* path);

// Installs a lookup for the life of the object (tests only; not thread-safe).
class scoped_known_folder_lookup {
public:
    explicit scoped_known_folder_lookup(known_folder_lookup lookup);
    scoped_known_folder_lookup(const scoped_known_folder_lookup&) = delete;
    scoped_known_folder_lookup& operator=(const scoped_known_folder_lookup&) = delete;
    ~scoped_known_folder_lookup();

private:
    known_folder_lookup previous_;
};

}  // namespace vesk::util::platform
