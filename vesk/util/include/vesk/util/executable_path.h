#pragma once

// The running executable's path and folder. Windows only.

#include <cstdint>
#include <string>

namespace vesk::util::process {

// Where the running executable lies. Users pass a provider by reference, so
// that another provider can stand in for the platform's.
class IExecutablePathProvider {
public:
    virtual ~IExecutablePathProvider() = default;
    // The executable's full path; empty when it cannot be determined.
    virtual std::wstring get() const = 0;
};

// The platform's answer for this process (GetModuleFileNameW).
class WinExecutablePathProvider : public IExecutablePathProvider {
public:
    ~WinExecutablePathProvider() override = default;
    // The whole path, however long; empty on failure.
    std::wstring get() const override;
};

// The folder that holds the executable, as UTF-8; empty when the provider
// gives an empty path. A drive root keeps its separator ("C:\").
std::string executable_directory(const IExecutablePathProvider& provider);

// The id of the calling process.
std::uint32_t current_process_id();

// The platform call behind WinExecutablePathProvider::get: the file name of
// the process's own module into a buffer of `size` units, with
// GetModuleFileNameW's result. Replaceable by tests, because Wine cannot start
// a program from a path long enough to need a larger buffer.
using module_file_name_call = unsigned long (*)(wchar_t* buffer, unsigned long size);

// Installs a call for the life of the object (tests only; not thread-safe).
class scoped_module_file_name_call {
public:
    explicit scoped_module_file_name_call(module_file_name_call call);
    scoped_module_file_name_call(const scoped_module_file_name_call&) = delete;
    scoped_module_file_name_call& operator=(const scoped_module_file_name_call&) = delete;
    ~scoped_module_file_name_call();

private:
    module_file_name_call previous_;
};

}  // namespace vesk::util::process
