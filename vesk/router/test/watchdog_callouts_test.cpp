/*
 * Checks that the default call-outs reach their real targets. The hang event goes through
 * crash_report_wrapper into the sentry_sdk test record, where it is read back as JSON. On Windows,
 * the dump request is run against a temporary TMP folder and its log and the dump folder's
 * contents are checked. Elsewhere it is checked to return false. The global g_crashReportWrapper
 * and the event record are reset after use.
 */
#include <vesk/router/watchdog_callouts.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nollard/testing/log_capture.h>
#include <vesk/sentry/crash_report_wrapper.h>
#include <vesk/sentry_sdk/event_record.h>

#ifdef _WIN32
#include <windows.h>

#include <nollard/testing/win_test_support.h>
#include <vesk/util/platform_win.h>
#include <vesk/util/suite_files.h>
#endif

namespace {

using namespace vesk::crash_reporting::sentry;

// Only this variable's address is used, as the client handle.
int g_client = 0;

TEST(WatchdogCallouts, DefaultHangEventReport_ReachesTheCrashReportWrapper) {
    vesk::sentry_sdk::reset_record();
    auto implementation = std::make_unique<impl>();
    implementation->set_client(&g_client);
    implementation->set_initialized(true);
    implementation->set_opted_in(true);
    ASSERT_TRUE(implementation->set_sampling_bounds(0.0, 0.0));
    g_crashReportWrapper = std::make_unique<crash_report_wrapper>(std::move(implementation));

    vesk::router::default_hang_event_report()(
        2, "purple_screen", "Found hanged action which is in progress more than %d, action name %s",
        60, "nollard::InitInstance");

    // The events are read before the wrapper is reset. The record is cleared afterwards so that
    // later tests start empty.
    const auto events = vesk::sentry_sdk::captured_events();
    g_crashReportWrapper.reset();
    vesk::sentry_sdk::reset_record();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json event = nlohmann::json::parse(events[0].json);
    EXPECT_EQ(event["transaction"], "purple_screen");
    // The formatted message shows that the timeout and action name were passed through as the
    // format's arguments.
    EXPECT_EQ(event["message"]["formatted"],
              "Found hanged action which is in progress more than 60, action name "
              "nollard::InitInstance");
}

#ifdef _WIN32

// Sets the file's last-write time two hours back: 7200 seconds times 10,000,000 hundred-nanosecond
// units is 72,000,000,000 units earlier.
void make_two_hours_old(const std::wstring& file) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 7200ull * 10'000'000ull;
    const FILETIME written{time.LowPart, time.HighPart};
    const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    SetFileTime(handle, nullptr, nullptr, &written);
    CloseHandle(handle);
}

// The watchdog passes its own name, "nollard" in this program, as the dump
// origin; the dump code knows only the suite's origins and refuses it before
// it deletes or writes anything.
TEST(WatchdogCallouts, DefaultDumpRequest_WatchdogNameRefusedNothingTouched) {
    const nollard::testing::temp_folder temp;
    const nollard::testing::scoped_environment tmp(L"TMP", temp.wide());
    const std::wstring folder =
        vesk::util::platform::utf8_to_wide(vesk::util::platform::dump_directory_path());
    CreateDirectoryW(folder.c_str(), nullptr);
    nollard::testing::write_bytes(folder + L"\\old.dmp", "old");
    // An old dump is present so that a run with delete_old set would have something to delete.
    make_two_hours_old(folder + L"\\old.dmp");
    const nollard::testing::log_capture log;

    EXPECT_FALSE(vesk::router::default_dump_request()("nollard", "purple_screen", true, true));

    EXPECT_EQ(log.text(),
              "warning|vesk::util::platform::create_sentry_dump|Unsupported origin has been "
              "provided: nollard\n\n");
    // Only old.dmp remains: nothing was deleted and no dump was written.
    EXPECT_EQ(nollard::testing::names_in(folder), std::vector<std::wstring>{L"old.dmp"});
}

TEST(WatchdogCallouts, DefaultDumpRequest_ReachesTheDumpCode) {
    const nollard::testing::temp_folder temp;
    const nollard::testing::scoped_environment tmp(L"TMP", temp.wide());
    const nollard::testing::log_capture log;
    // Without a dump to write the origin is not looked at, and with nothing
    // to pack the dump code answers true.
    EXPECT_TRUE(vesk::router::default_dump_request()("nollard", "purple_screen", false, false));
    EXPECT_NE(log.text().find("Nothing to add to the dump archive\n"), std::string::npos)
        << log.text();
}

#else

// Off Windows, the default request answers false whatever it is given.
TEST(WatchdogCallouts, DefaultDumpRequest_NothingToDoOffWindows) {
    EXPECT_FALSE(vesk::router::default_dump_request()("backend", "purple_screen", true, true));
}

#endif

}  // namespace
