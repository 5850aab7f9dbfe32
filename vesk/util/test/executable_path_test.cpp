/*
 * Tests executable_directory and WinExecutablePathProvider. A counting fake provider checks that
 * the directory comes from a single call and is returned in UTF-8. The real provider is checked
 * against this test program's own name. A replaced module-file-name function checks that paths of
 * any length up to the platform limit come back whole, while longer ones give an empty string.
 */
#include <vesk/util/executable_path.h>

#include <cwchar>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using vesk::util::process::executable_directory;
using vesk::util::process::IExecutablePathProvider;
using vesk::util::process::WinExecutablePathProvider;

// Counts get() calls in a mutable field, so a const provider can still show how often it was
// asked.
class fake_provider : public IExecutablePathProvider {
public:
    explicit fake_provider(std::wstring path) : path_(std::move(path)) {}
    std::wstring get() const override {
        ++calls;
        return path_;
    }
    mutable int calls = 0;

private:
    std::wstring path_;
};

TEST(ExecutableDirectory, FakeProvider_Table) {
    const std::wstring long_folder =
        L"C:\\" + std::wstring(150, L'x') + L"\\" + std::wstring(150, L'y');
    const std::string long_folder_utf8 =
        "C:\\" + std::string(150, 'x') + "\\" + std::string(150, 'y');
    const struct {
        std::wstring executable;
        std::string folder;
    } cases[] = {
        {L"", ""},
        {L"C:\\a\\b\\app.exe", "C:\\a\\b"},
        {L"C:\\app.exe", "C:\\"},
        {L"\\\\server\\share\\app.exe", "\\\\server\\share"},
        {L"C:\\d\u00e9j\u00e0\\app.exe", "C:\\d\xC3\xA9j\xC3\xA0"},
        {long_folder + L"\\app.exe", long_folder_utf8},
    };
    for (const auto& c : cases) {
        const fake_provider provider(c.executable);
        EXPECT_EQ(executable_directory(provider), c.folder);
        EXPECT_EQ(provider.calls, 1) << "the provider is asked once";
    }
}

TEST(ExecutablePath, RealProvider_NamesThisTestProgram) {
    const std::wstring path = WinExecutablePathProvider().get();
    ASSERT_GT(path.size(), 4u);
    const std::wstring name = L"vesk_util_platform_tests.exe";
    ASSERT_GE(path.size(), name.size());
    // Compared without case, as Windows file names are.
    EXPECT_EQ(_wcsicmp(path.substr(path.size() - name.size()).c_str(), name.c_str()), 0);
    EXPECT_FALSE(executable_directory(WinExecutablePathProvider()).empty());
}

// Stands in for GetModuleFileNameW with a path of chosen length, truncating
// as the platform does when the buffer is too small.
std::wstring g_module_path;
int g_module_calls = 0;
// Truncates as the platform does. When the path does not fit, it copies size - 1 characters,
// terminates them, sets ERROR_INSUFFICIENT_BUFFER and returns size. For example, a 300-character
// path into a buffer of 260 copies 259 characters and returns 260.
unsigned long fake_module_file_name(wchar_t* buffer, unsigned long size) {
    ++g_module_calls;
    if (g_module_path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (g_module_path.size() >= size) {
        std::wmemcpy(buffer, g_module_path.data(), size - 1);
        buffer[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(buffer, g_module_path.c_str(), g_module_path.size() + 1);
    return static_cast<unsigned long>(g_module_path.size());
}

// Lengths up to 32767 must come back whole from buffers that grow, within at most 8 calls. At
// 32768 and beyond the path cannot be named and an empty string is expected. An empty path makes
// the fake fail with ERROR_MOD_NOT_FOUND, which must also give an empty string.
TEST(ExecutablePath, PathsOfEveryLength_ComeBackWholeOrNotAtAll) {
    const vesk::util::process::scoped_module_file_name_call fake(&fake_module_file_name);
    const struct {
        std::size_t length;
        bool whole;
    } cases[] = {{10, true},   {259, true},   {260, true},    {300, true},
                 {5000, true}, {32767, true}, {32768, false}, {40000, false}};
    for (const auto& c : cases) {
        g_module_path = L"C:\\" + std::wstring(c.length - 3, L'p');
        g_module_calls = 0;
        const std::wstring got = WinExecutablePathProvider().get();
        if (c.whole) {
            EXPECT_EQ(got, g_module_path) << "length " << c.length;
        } else {
            EXPECT_EQ(got, L"") << "length " << c.length << " cannot be named";
        }
        EXPECT_LE(g_module_calls, 8) << "length " << c.length;
    }
    g_module_path.clear();
    EXPECT_EQ(WinExecutablePathProvider().get(), L"");
}

TEST(ProcessId, IsThePlatformsAnswer) {
    EXPECT_EQ(vesk::util::process::current_process_id(), GetCurrentProcessId());
}

}  // namespace
