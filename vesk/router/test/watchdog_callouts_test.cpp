#include <vesk/router/watchdog_callouts.h>

#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vesk/sentry/crash_report_wrapper.h>
#include <vesk/sentry_sdk/event_record.h>

namespace {

using namespace vesk::crash_reporting::sentry;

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

    const auto events = vesk::sentry_sdk::captured_events();
    g_crashReportWrapper.reset();
    vesk::sentry_sdk::reset_record();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json event = nlohmann::json::parse(events[0].json);
    EXPECT_EQ(event["transaction"], "purple_screen");
    EXPECT_EQ(event["message"]["formatted"],
              "Found hanged action which is in progress more than 60, action name "
              "nollard::InitInstance");
}

}  // namespace
