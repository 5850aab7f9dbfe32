/*
 * Tests the free function simple_eventf against the global g_crashReportWrapper. With no wrapper
 * installed, the function neither logs nor captures anything. With a wrapper installed, it formats
 * printf-style text, anonymises paths in that text and hands one event to the recording SDK, whose
 * captured events the tests parse as JSON. Each test starts and ends with reset_record. TearDown
 * also clears the global wrapper, so the next test again begins without one.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vesk/sentry/crash_report_wrapper.h>
#include <vesk/sentry_sdk/event_record.h>

#include <nollard/testing/log_capture.h>

namespace {

using namespace vesk::crash_reporting::sentry;

// Only its address is used, as a non-null client for the wrapper.
int g_client = 0;

class SimpleEventf : public ::testing::Test {
protected:
    void SetUp() override { vesk::sentry_sdk::reset_record(); }
    void TearDown() override {
        g_crashReportWrapper.reset();
        vesk::sentry_sdk::reset_record();
    }

    // Bounds of 0.0 and 0.0 make every roll zero, so a non-debug event is never sampled out.
    static void install_wrapper() {
        auto implementation = std::make_unique<impl>();
        implementation->set_client(&g_client);
        implementation->set_initialized(true);
        implementation->set_opted_in(true);
        ASSERT_TRUE(implementation->set_sampling_bounds(0.0, 0.0));
        g_crashReportWrapper = std::make_unique<crash_report_wrapper>(std::move(implementation));
    }

    nollard::testing::log_capture log_;
};

TEST_F(SimpleEventf, WithoutWrapper_DoesNothing) {
    // This holds only because TearDown resets the global after each test.
    ASSERT_EQ(g_crashReportWrapper, nullptr);
    simple_eventf(3, "t", "%s", "text");

    EXPECT_EQ(log_.text(), "");
    EXPECT_TRUE(vesk::sentry_sdk::captured_events().empty());
}

TEST_F(SimpleEventf, WithWrapper_FormatsAnonymisesAndSends) {
    install_wrapper();
    const long long timeout = 60;
    simple_eventf(2, "purple_screen",
                  "Found hanged action which is in progress more than %d, action name %s",
                  static_cast<int>(timeout), "C:\\Users\\bob\\app.exe");

    const auto events = vesk::sentry_sdk::captured_events();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json event = nlohmann::json::parse(events[0].json);
    EXPECT_EQ(event["message"]["formatted"],
              "Found hanged action which is in progress more than 60, action name "
              "path#6ab68b6cc326ea9a");
    EXPECT_EQ(event["transaction"], "purple_screen");
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["logger"], "sentry_singleton");
    // The release stays empty because install_wrapper never sets one.
    EXPECT_EQ(event["release"], "");
    EXPECT_FALSE(events[0].with_scope);
    EXPECT_TRUE(vesk::sentry_sdk::global_tags().empty());
}

TEST_F(SimpleEventf, NullTransactionOrFormat_StillSends) {
    install_wrapper();
    // A null transaction becomes an empty string, and a null format gives the fixed error text;
    // neither stops the event from being sent.
    simple_eventf(3, nullptr, nullptr);

    const auto events = vesk::sentry_sdk::captured_events();
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json event = nlohmann::json::parse(events[0].json);
    EXPECT_EQ(event["transaction"], "");
    EXPECT_EQ(event["message"]["formatted"], "Error occurred during format string!");
}

}  // namespace
