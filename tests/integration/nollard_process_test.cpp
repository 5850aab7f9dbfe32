#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include <nollard/testing/process_runner.h>

namespace {

using nollard::testing::ChildProcess;
using nollard::testing::ProgramPath;

TEST(NollardProcess, StartsAndEnds) {
    ChildProcess nollard(ProgramPath(NOLLARD_EXE_PATH), {});
    ASSERT_TRUE(nollard.Started()) << "CreateProcessW failed: " << GetLastError();
    DWORD exit_code = 1;
    ASSERT_TRUE(nollard.Wait(30000, exit_code));
    EXPECT_EQ(exit_code, 0u);
}

// The embedded manifest asks for UI access and per-monitor DPI awareness.
TEST(NollardProcess, Manifest_AsksForUiAccessAndPerMonitorDpi) {
    const std::wstring path = ProgramPath(NOLLARD_EXE_PATH);
    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << "LoadLibraryExW failed: " << GetLastError();
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr) << "no application manifest";
    const DWORD size = SizeofResource(image, resource);
    const char* data = static_cast<const char*>(LockResource(LoadResource(image, resource)));
    ASSERT_NE(data, nullptr);
    const std::string manifest(data, size);
    FreeLibrary(image);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(R"(uiAccess="true")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("true/pm"), std::string::npos) << manifest;
}

}  // namespace
