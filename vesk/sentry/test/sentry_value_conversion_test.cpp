/*
 * Tests to_sentry_value, which turns nlohmann JSON into Sentry values. Integers wrap to signed 32
 * bits, while floats, booleans and UTF-8 strings pass through unchanged. Nested objects and arrays
 * round trip. Null, binary and discarded values become a string naming their type and dump. The
 * fixture compares the SDK's live object count before and after each test, so converted_json must
 * release everything it creates.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sentry.h>
#include <vesk/sentry/sentry_value_conversion.h>
#include <vesk/sentry_sdk/event_record.h>

namespace {

using vesk::crash_reporting::sentry::to_sentry_value;

// Serialises the converted value and copies the text, then frees the text and drops the value's
// reference; a null text gives "<null>".
std::string converted_json(const nlohmann::json& value) {
    sentry_value_t converted = to_sentry_value(value);
    char* text = sentry_value_to_json(converted);
    std::string copy = text != nullptr ? text : "<null>";
    sentry_free(text);
    sentry_value_decref(converted);
    return copy;
}

class ToSentryValue : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = vesk::sentry_sdk::live_objects(); }
    void TearDown() override { EXPECT_EQ(vesk::sentry_sdk::live_objects(), baseline_); }

private:
    std::size_t baseline_ = 0;
};

TEST_F(ToSentryValue, Table_ScalarsAndUnsupportedTypes) {
    struct row {
        nlohmann::json input;
        const char* expected;
    };
    const row rows[] = {
        {nlohmann::json(5000000000LL), "705032704"},
        {nlohmann::json(-1), "-1"},
        {nlohmann::json(4294967295ULL), "-1"},
        {nlohmann::json(2147483648ULL), "-2147483648"},
        {nlohmann::json(-5000000000LL), "-705032704"},
        {nlohmann::json(2.5), "2.5"},
        {nlohmann::json(true), "true"},
        {nlohmann::json("caf\xc3\xa9"), "\"caf\xc3\xa9\""},
        {nlohmann::json(nullptr), R"("unsupported type 'null': null")"},
        {nlohmann::json::binary({1, 2}),
         R"("unsupported type 'binary': {\"bytes\":[1,2],\"subtype\":null}")"},
        {nlohmann::json(nlohmann::json::value_t::discarded),
         R"("unsupported type 'discarded': <discarded>")"},
    };
    for (const row& r : rows) {
        // The type name labels a failing row.
        EXPECT_EQ(converted_json(r.input), r.expected) << r.input.type_name();
    }
}

TEST_F(ToSentryValue, NestedObjectsAndArrays_RoundTrip) {
    const nlohmann::json value = nlohmann::json::parse(
        R"({"a":[1,[2,{"b":"c"}],[],{}],"d":{"e":false,"f":-0.25,"g":{"h":[true]}}})");

    // Comparing parsed JSON means key order and spacing in the SDK's text do not matter.
    EXPECT_EQ(nlohmann::json::parse(converted_json(value)), value);
}

}  // namespace
