#include <vesk/util/executable_path.h>

#include <algorithm>
#include <vector>

#include <windows.h>

#include <vesk/filesystem/path.h>

namespace vesk::util::process {
namespace {

// The longest path the platform can name (in UTF-16 units, NUL included).
constexpr DWORD longest_path = 32768;

unsigned long real_module_file_name(wchar_t* buffer, unsigned long size) {
    return GetModuleFileNameW(nullptr, buffer, size);
}

module_file_name_call current_call = &real_module_file_name;

}  // namespace

std::wstring WinExecutablePathProvider::get() const {
    // A path longer than the buffer comes back truncated, filling the whole
    // buffer, so the buffer grows until the answer leaves room for its NUL.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const unsigned long length =
            current_call(buffer.data(), static_cast<unsigned long>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        if (buffer.size() >= longest_path) {
            return {};
        }
        buffer.resize(std::min<std::size_t>(buffer.size() * 2, longest_path));
    }
}

std::string executable_directory(const IExecutablePathProvider& provider) {
    const std::wstring executable = provider.get();
    if (executable.empty()) {
        return {};
    }
    return vesk::filesystem::path(executable).parent_path().string();
}

std::uint32_t current_process_id() {
    return GetCurrentProcessId();
}

scoped_module_file_name_call::scoped_module_file_name_call(module_file_name_call call)
    : previous_(current_call) {
    current_call = call;
}

scoped_module_file_name_call::~scoped_module_file_name_call() {
    current_call = previous_;
}

}  // namespace vesk::util::process
